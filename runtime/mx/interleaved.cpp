// The interleaved complex layout, for plug-ins written for it: a complex
// array's parts side by side in one block (real, imaginary, for each
// element). The host keeps the separate layout and converts at the
// boundary: an array the call may change becomes interleaved in place when
// the plug-in asks for its complex data, and separate again when the call
// ends (a persistent one stays as its plug-in keeps it); an argument is read
// through an interleaved copy that lives for the call; an array handed to
// mexCallMATLAB goes as a copy in the host's layout (calls.cpp).
#include <cstring>
#include <string>
#include <vector>

#include "array.h"
#include "array_state.h"
#include "call_context.h"
#include "checked.h"
#include "mx.h"
#include "mx_host.h"
#include "storage.h"

using mexhost::raise;

namespace mexhost {

namespace {

void* allocate_or_raise(std::size_t bytes, const char* function) {
  void* block = allocate_zeroed(bytes);
  if (block == nullptr && bytes != 0)
    raise("Out of memory: " + std::string(function) + " cannot allocate " + std::to_string(bytes) + " bytes.");
  return block;
}

// The parts of count elements of size bytes each, from two blocks into one, or back.
void interleave(const void* re, const void* im, void* out, std::size_t count, std::size_t size) {
  auto* to = static_cast<unsigned char*>(out);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(to + 2 * i * size, static_cast<const unsigned char*>(re) + i * size, size);
    std::memcpy(to + (2 * i + 1) * size, static_cast<const unsigned char*>(im) + i * size, size);
  }
}

void separate(const void* in, void* re, void* im, std::size_t count, std::size_t size) {
  const auto* from = static_cast<const unsigned char*>(in);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(static_cast<unsigned char*>(re) + i * size, from + 2 * i * size, size);
    std::memcpy(static_cast<unsigned char*>(im) + i * size, from + (2 * i + 1) * size, size);
  }
}

// a, complex and separate, made interleaved in place.
void make_interleaved(mxArray* a) {
  const std::size_t size = element_size(a->class_id);
  void* block = allocate_or_raise(2 * a->bytes, "mxGetComplexDoubles");
  interleave(a->real, a->imag, block, a->count, size);
  release_zeroed(a->real, a->real_capacity);
  release_zeroed(a->imag, a->imag_capacity);
  a->real = block;
  a->real_capacity = 2 * a->bytes;
  a->imag = nullptr;
  a->imag_capacity = 0;
  a->real_from_scratch = a->imag_from_scratch = false;
  a->interleaved = true;
}

bool listed(const std::vector<mxArray*>& list, const mxArray* a) {
  for (const mxArray* x : list)
    if (x == a) return true;
  return false;
}

}  // namespace

void make_separate(mxArray* a) {
  if (!a->interleaved) return;
  const std::size_t size = element_size(a->class_id);
  void* re = allocate_or_raise(a->bytes, "the host");
  void* im = allocate_or_raise(a->bytes, "the host");
  separate(a->real, re, im, a->count, size);
  release_zeroed(a->real, a->real_capacity);
  a->real = re;
  a->real_capacity = a->bytes;
  a->imag = im;
  a->imag_capacity = a->bytes;
  a->interleaved = false;
}

void copy_separated(const mxArray* from, mxArray* to) {
  separate(from->real, to->real, to->imag, from->count, element_size(from->class_id));
}

bool is_interleaved(const mxArray* a) { return a != nullptr && a->interleaved; }

// The complex data of x in the interleaved layout, for the open call.
void* interleaved_data(mxArray* x) {
  if (x->interleaved) return x->real;
  CallContext* c = open_call();
  if (writable_in_call(x)) {
    make_interleaved(x);
    if (c != nullptr && !x->persistent && !listed(c->interleaved, x)) c->interleaved.push_back(x);
    return x->real;
  }
  // An argument, or an array the host holds: read through a copy of the call.
  for (const InterleavedCopy& copy : c->interleaved_copies)
    if (copy.array == x) return copy.block;
  void* block = allocate_or_raise(2 * x->bytes, "mxGetComplexDoubles");
  interleave(x->real, x->imag, block, x->count, element_size(x->class_id));
  c->interleaved_copies.push_back({x, block, 2 * x->bytes});
  return block;
}

void settle_interleaved(CallContext& c) {
  for (mxArray* a : c.interleaved)
    if (is_live_array(a) && !a->persistent) make_separate(a);
  c.interleaved.clear();
  for (const InterleavedCopy& copy : c.interleaved_copies) {
    // A write into a copy would have changed the array itself on a host of that layout.
    const mxArray* a = copy.array;
    if (is_live_array(a) && a->complex && !a->interleaved && 2 * a->bytes == copy.bytes) {
      void* now = allocate_or_raise(copy.bytes, "the host");
      interleave(a->real, a->imag, now, a->count, element_size(a->class_id));
      if (std::memcmp(now, copy.block, copy.bytes) != 0)
        c.findings.push_back(
            "wrote into the complex data of an array it may only read (an argument, or one the host holds), "
            "through the interleaved copy the host handed out; the array keeps its values.");
      release_zeroed(now, copy.bytes);
    }
    release_zeroed(copy.block, copy.bytes);
  }
  c.interleaved_copies.clear();
}

}  // namespace mexhost

namespace {

bool complex_of(const mxArray* x, mxClassID id) { return x->class_id == id && x->complex && !x->sparse; }

template <typename T>
T* complex_data(const mxArray* a, mxClassID id, const char* function) {
  mxArray* x = mexhost::checked(a, function);
  if (!complex_of(x, id)) {
    mexhost::note_read_as(x, function, std::string("complex ") + mexhost::class_name(id), true);
    return nullptr;
  }
  mexhost::note_class_asked(x);
  if (x->count == 0) return nullptr;
  return static_cast<T*>(mexhost::interleaved_data(x));
}

// Hands a block of two parts per element to x, as mxSetData does one part.
int set_complex_data(mxArray* a, mxClassID id, void* data, const char* function) {
  mxArray* x = mexhost::checked(a, function);
  if (!complex_of(x, id)) return 0;
  if (!mexhost::writable_in_call(x))
    raise(std::string(function) + " was given an array the call did not create; arguments are read-only.");
  mexhost::ScratchBlocks* holder = data != nullptr ? mexhost::scratch_holding(data) : nullptr;
  if (holder == nullptr)
    raise(std::string(function) + " was given memory that mxMalloc, mxCalloc or mxRealloc did not hand out.");
  const std::size_t size = *holder->size_of(data);
  if (size < 2 * x->bytes)
    raise(std::string(function) + " was given a " + std::to_string(size) + "-byte block for complex data of " +
          std::to_string(2 * x->bytes) + " bytes.");
  std::vector<std::string> findings;
  holder->take(data, findings);
  for (std::string& f : findings) mexhost::note_finding(std::move(f));
  mexhost::displace_block(x->real, x->real_capacity);
  mexhost::displace_block(x->imag, x->imag_capacity);
  x->real = data;
  x->real_capacity = size;
  x->imag = nullptr;
  x->imag_capacity = 0;
  x->interleaved = true;
  mexhost::CallContext* c = mexhost::open_call();
  if (c != nullptr && !x->persistent) c->interleaved.push_back(x);
  return 1;
}

mxArray* changeable_numeric(mxArray* a, const char* function) {
  mxArray* x = mexhost::checked(a, function);
  if (!mexhost::writable_in_call(x))
    raise(std::string(function) + " was given an array the call did not create; arguments are read-only.");
  return x;
}

}  // namespace

extern "C" {

#define MEXHOST_COMPLEX_ACCESSORS(Name, Type, id)                      \
  mxComplex##Type* mxGetComplex##Name(const mxArray* a) {              \
    return complex_data<mxComplex##Type>(a, id, "mxGetComplex" #Name); \
  }                                                                    \
  int mxSetComplex##Name(mxArray* a, mxComplex##Type* data) {          \
    return set_complex_data(a, id, data, "mxSetComplex" #Name);        \
  }
MEXHOST_COMPLEX_ACCESSORS(Doubles, Double, mxDOUBLE_CLASS)
MEXHOST_COMPLEX_ACCESSORS(Singles, Single, mxSINGLE_CLASS)
MEXHOST_COMPLEX_ACCESSORS(Int8s, Int8, mxINT8_CLASS)
MEXHOST_COMPLEX_ACCESSORS(Uint8s, Uint8, mxUINT8_CLASS)
MEXHOST_COMPLEX_ACCESSORS(Int16s, Int16, mxINT16_CLASS)
MEXHOST_COMPLEX_ACCESSORS(Uint16s, Uint16, mxUINT16_CLASS)
MEXHOST_COMPLEX_ACCESSORS(Int32s, Int32, mxINT32_CLASS)
MEXHOST_COMPLEX_ACCESSORS(Uint32s, Uint32, mxUINT32_CLASS)
MEXHOST_COMPLEX_ACCESSORS(Int64s, Int64, mxINT64_CLASS)
MEXHOST_COMPLEX_ACCESSORS(Uint64s, Uint64, mxUINT64_CLASS)
#undef MEXHOST_COMPLEX_ACCESSORS

int mxMakeArrayComplex(mxArray* a) {
  mxArray* x = changeable_numeric(a, "mxMakeArrayComplex");
  if (!mexhost::is_numeric_class(x->class_id) || x->sparse) return 0;
  if (x->complex) return 1;
  x->imag = mexhost::allocate_or_raise(x->bytes, "mxMakeArrayComplex");
  x->imag_capacity = x->bytes;
  x->imag_from_scratch = false;
  x->complex = true;
  return 1;
}

int mxMakeArrayReal(mxArray* a) {
  mxArray* x = changeable_numeric(a, "mxMakeArrayReal");
  if (!mexhost::is_numeric_class(x->class_id) || x->sparse) return 0;
  if (!x->complex) return 1;
  mexhost::make_separate(x);
  mexhost::displace_block(x->imag, x->imag_capacity);
  x->imag = nullptr;
  x->imag_capacity = 0;
  x->complex = false;
  return 1;
}

double* mxGetInterleavedPr(const mxArray* a) {
  const mxArray* x = mexhost::checked(a, "mxGetPr");
  if (x->complex)
    raise("mxGetPr cannot read a complex array in the interleaved complex layout; use mxGetComplexDoubles.");
  return mxGetPr(a);
}

void* mxGetInterleavedData(const mxArray* a) {
  mxArray* x = mexhost::checked(a, "mxGetData");
  if (!x->complex || x->sparse || x->count == 0) return mxGetData(a);
  mexhost::note_values_read(x, "mxGetData");
  return mexhost::interleaved_data(x);
}

}  // extern "C"
