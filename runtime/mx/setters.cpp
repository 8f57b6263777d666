// Changing an array in place: its shape, and the data blocks a plug-in
// hands over from its scratch memory or moves with mxRealloc.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "array.h"
#include "array_state.h"
#include "call_context.h"
#include "checked.h"
#include "mx.h"
#include "placement.h"
#include "sparse.h"

using mexhost::raise;

namespace {

// Shared entry check of the setters below. It raises before anything in the array is altered, and
// callers go on with the pointer it returns rather than with a.
mxArray* changeable(mxArray* a, const char* function) {
  mxArray* x = mexhost::checked(a, function);
  if (!mexhost::writable_in_call(x))
    raise(std::string(function) + " was given an array the call did not create; arguments are read-only.");
  return x;
}

// Notes a shape that needs more bytes than the block the plug-in installed
// holds: a real host would read and write past its end.
void check_installed_block(const mxArray* x, bool imaginary, size_t bytes, const char* function) {
  const bool installed = imaginary ? x->imag_from_scratch : x->real_from_scratch;
  const size_t capacity = imaginary ? x->imag_capacity : x->real_capacity;
  // Only a block the plug-in installed is noted. With an installed block of 48 bytes, a 2-by-4
  // double shape needs 64 and is noted, while a 2-by-2 shape needs 32 and passes.
  if (!installed || bytes <= capacity) return;
  mexhost::note_finding("gave an array a shape of " + std::to_string(bytes) + " bytes of data with " + function +
                        ", but the " + (imaginary ? "imaginary" : "real") + " data block it installed holds " +
                        std::to_string(capacity) + " bytes; the host grew the block.");
}

// A sparse array leaves at once for set_sparse_shape. For the others the byte count of the new
// shape drives each step, and dims and count are written last, once resize_data has returned.
void set_shape(mxArray* x, std::vector<size_t> dims, const char* function) {
  if (x->sparse) return mexhost::set_sparse_shape(x, dims, function);
  mexhost::make_separate(x);  // the shape changes in the host's layout; pointers are taken again after it
  dims = mexhost::normalized_dims(dims);
  if (x->class_id == mxFUNCTION_CLASS && dims != std::vector<size_t>{1, 1})
    raise(std::string(function) + " was given a function handle, which is 1-by-1.");
  const size_t bytes = mexhost::data_bytes(x->class_id, dims, x->fields.size());
  // Elements beyond the new shape are released while the old block still holds their handles.
  // Cutting a 1-by-5 cell to 1-by-2 gives 16 bytes with 8-byte pointers, so slots 2, 3 and 4 go;
  // when the array grows, the loop does not run.
  if (mexhost::holds_arrays(x)) {
    std::span<mxArray*> slots = mexhost::element_slots(x);
    for (size_t i = bytes / sizeof(mxArray*); i < slots.size(); ++i) {
      if (slots[i] != nullptr) mexhost::release_element(slots[i]);
      slots[i] = nullptr;
    }
  }
  // Compared before resize_data, while the capacities still describe the blocks as they were
  // installed.
  check_installed_block(x, false, bytes, function);
  if (x->complex) check_installed_block(x, true, bytes, function);
  mexhost::resize_data(x, bytes);
  size_t count = 1;
  for (size_t d : dims) count *= d;
  x->dims = std::move(dims);
  x->count = count;
}

// Puts a scratch block in place of one of x's data blocks; the array owns it from now on.
void install_block(mxArray* x, bool imaginary, void* block, const char* function) {
  mexhost::make_separate(x);
  void*& slot = imaginary ? x->imag : x->real;
  size_t& capacity = imaginary ? x->imag_capacity : x->real_capacity;
  bool& from_scratch = imaginary ? x->imag_from_scratch : x->real_from_scratch;
  // Installing a block takes it out of its scratch set, so without this return, setting the same
  // pointer again would find no holder and raise. A null block goes on, to clear the part.
  if (block == slot && block != nullptr) return;
  size_t size = 0;
  if (block != nullptr) {
    mexhost::ScratchBlocks* holder = mexhost::scratch_holding(block);
    if (holder == nullptr)
      raise(std::string(function) + " was given memory that mxMalloc, mxCalloc or mxRealloc did not hand out.");
    size = *holder->size_of(block);
    // The block must cover the shape the array has now: 40 bytes for a 3-by-2 double array (48
    // bytes) raise, 64 are accepted. This comes before take, so a refused block stays with its
    // holder.
    if (size < x->bytes)
      raise(std::string(function) + " was given a " + std::to_string(size) + "-byte block for data of " +
            std::to_string(x->bytes) + " bytes.");
    std::vector<std::string> findings;
    holder->take(block, findings);
    for (std::string& f : findings) mexhost::note_finding(std::move(f));
  }
  // Needs the old pointer and capacity, so it runs before both are overwritten below.
  mexhost::displace_block(slot, capacity);
  mexhost::note_replaced(x, imaginary);
  mexhost::note_part_installed(x, imaginary ? mexhost::ArrayPart::imag : mexhost::ArrayPart::real);
  slot = block;
  capacity = size;
  from_scratch = block != nullptr;
  // Null reaches this point only for the imaginary part, since mxSetPr and mxSetData refuse it;
  // the array then becomes real.
  if (imaginary) x->complex = block != nullptr;
}

}  // namespace

namespace mexhost {

// Matches only the start of a data block. Cells and structs are passed over, because their block
// holds element handles and not plug-in data.
mxArray* array_holding(const void* block) {
  for (const mxArray* a : array_state().live_arrays)
    if (!holds_arrays(a) && (a->real == block || a->imag == block)) return const_cast<mxArray*>(a);
  return nullptr;
}

// The array keeps its old block here. The plug-in gets a new scratch block with the data copied
// in, and the array takes it only when a setter passes it to install_block.
void* reallocate_array_data(void* block, std::size_t n) {
  mxArray* x = array_holding(block);
  if (x == nullptr)
    if (void* moved = reallocate_sparse_index(block, n)) return moved;
  if (x == nullptr) raise("mxRealloc was given a pointer that mxMalloc, mxCalloc or mxRealloc did not hand out.");
  if (!writable_in_call(x))
    raise("mxRealloc was given the data of an array the call did not create; arguments are read-only.");
  const bool imaginary = x->imag == block;
  if (awaits_replacement(x, imaginary))
    raise("mxRealloc was given an array's data block that an earlier mxRealloc already moved.");
  const size_t capacity = imaginary ? x->imag_capacity : x->real_capacity;
  void* moved = scratch_blocks().allocate(n, 1, "mxRealloc");
  // Growing from 48 to 80 bytes copies 48 and leaves the other 32 zero, as allocate fills the
  // block with zeros; shrinking to 16 copies just 16.
  if (n != 0 && capacity != 0) std::memcpy(moved, block, std::min(capacity, n));
  note_reallocated(x, imaginary);
  return moved;
}

}  // namespace mexhost

extern "C" {

void mxSetM_730(mxArray* a, size_t m) {
  mxArray* x = changeable(a, "mxSetM_730");
  // Only two dimensions are passed on, so an N-d array becomes a matrix: mxGetN multiplies the
  // dimensions after the first, and a 2-by-3-by-4 array set to 5 rows becomes 5-by-12.
  set_shape(x, {m, mxGetN(x)}, "mxSetM_730");
}

void mxSetN_730(mxArray* a, size_t n) {
  mxArray* x = changeable(a, "mxSetN_730");
  set_shape(x, {x->dims[0], n}, "mxSetN_730");
}

int mxSetDimensions_730(mxArray* a, const size_t* dims, size_t ndim) {
  const char* fn = "mxSetDimensions_730";
  mxArray* x = changeable(a, fn);
  // Null is accepted only with ndim 0, where the vector below is empty and normalized_dims settles
  // the shape.
  if (ndim != 0 && dims == nullptr) raise(std::string(fn) + " was given no dimension values.");
  set_shape(x, std::vector<size_t>(dims, dims + ndim), fn);
  return 0;
}

void mxSetPr(mxArray* a, double* pr) {
  mxArray* x = changeable(a, "mxSetPr");
  if (x->class_id != mxDOUBLE_CLASS) raise("mxSetPr was given an array that is not double.");
  if (pr == nullptr) raise("mxSetPr was given a null block.");
  install_block(x, false, pr, "mxSetPr");
}

void mxSetPi(mxArray* a, double* pi) {
  mxArray* x = changeable(a, "mxSetPi");
  if (x->class_id != mxDOUBLE_CLASS) raise("mxSetPi was given an array that is not double.");
  // Null is let through here, unlike in mxSetPr: it removes the imaginary part.
  install_block(x, true, pi, "mxSetPi");
}

void mxSetData(mxArray* a, void* data) {
  mxArray* x = changeable(a, "mxSetData");
  if (mexhost::holds_arrays(x) || mexhost::element_size(x->class_id) == 0)
    raise(std::string("mxSetData was given a ") + mexhost::class_name(x->class_id) +
          " array, which holds no data block.");
  if (data == nullptr) raise("mxSetData was given a null block.");
  install_block(x, false, data, "mxSetData");
}

void mxSetImagData(mxArray* a, void* data) {
  mxArray* x = changeable(a, "mxSetImagData");
  if (!mexhost::is_numeric_class(x->class_id))
    raise(std::string("mxSetImagData was given a ") + mexhost::class_name(x->class_id) +
          " array, which cannot be complex.");
  install_block(x, true, data, "mxSetImagData");
}

}  // extern "C"
