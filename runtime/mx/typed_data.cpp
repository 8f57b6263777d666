// The typed accessors of real data: each answers only for a real array of its own class.

#include <string>

#include "array.h"
#include "call_context.h"
#include "checked.h"
#include "mx.h"

namespace {

// The class alone is not enough: a complex array of the asked class fails here too, so
// mxGetDoubles refuses a complex double as it does an int8 array.
bool is_real_of(const mxArray* x, mxClassID id) { return x->class_id == id && !x->complex; }

// The null for another class is documented; strict mode notes it for an
// argument, and an answer tells the call the argument's class.
template <typename T>
T* typed_data(const mxArray* a, mxClassID id, const char* function) {
  mxArray* x = mexhost::checked(a, function);
  if (!is_real_of(x, id)) {
    // "real " goes before the class name only when the class did match, so the note shows that
    // complexity, not class, was the reason for the refusal.
    mexhost::note_read_as(x, function, std::string(x->class_id == id ? "real " : "") + mexhost::class_name(id), true);
    return nullptr;
  }
  // Both notes come before the pointer is handed out, because the reads made through it afterwards
  // do not pass through here.
  mexhost::note_class_asked(x);
  mexhost::note_values_read(x, function);
  // The cast checks nothing and is right only because id was matched above and T belongs to that
  // id. The caller gets the array's own storage, not a copy.
  return static_cast<T*>(x->real);
}

// mxSetData does the handing over and its checks; a wrong class changes nothing.
int set_typed_data(mxArray* a, mxClassID id, void* data, const char* function) {
  // On 0 the data pointer has not been passed on, so the buffer is still the caller's to deal
  // with.
  if (!is_real_of(mexhost::checked(a, function), id)) return 0;
  mxSetData(a, data);
  return 1;
}

}  // namespace

extern "C" {

// Element type, class id and name must agree in each of these lines; the compiler accepts a wrong
// pairing, which would read elements at the wrong width.
mxDouble* mxGetDoubles(const mxArray* a) { return typed_data<mxDouble>(a, mxDOUBLE_CLASS, "mxGetDoubles"); }
mxSingle* mxGetSingles(const mxArray* a) { return typed_data<mxSingle>(a, mxSINGLE_CLASS, "mxGetSingles"); }
mxInt8* mxGetInt8s(const mxArray* a) { return typed_data<mxInt8>(a, mxINT8_CLASS, "mxGetInt8s"); }
mxUint8* mxGetUint8s(const mxArray* a) { return typed_data<mxUint8>(a, mxUINT8_CLASS, "mxGetUint8s"); }
mxInt16* mxGetInt16s(const mxArray* a) { return typed_data<mxInt16>(a, mxINT16_CLASS, "mxGetInt16s"); }
mxUint16* mxGetUint16s(const mxArray* a) { return typed_data<mxUint16>(a, mxUINT16_CLASS, "mxGetUint16s"); }
mxInt32* mxGetInt32s(const mxArray* a) { return typed_data<mxInt32>(a, mxINT32_CLASS, "mxGetInt32s"); }
mxUint32* mxGetUint32s(const mxArray* a) { return typed_data<mxUint32>(a, mxUINT32_CLASS, "mxGetUint32s"); }
mxInt64* mxGetInt64s(const mxArray* a) { return typed_data<mxInt64>(a, mxINT64_CLASS, "mxGetInt64s"); }
mxUint64* mxGetUint64s(const mxArray* a) { return typed_data<mxUint64>(a, mxUINT64_CLASS, "mxGetUint64s"); }

// The parameter's type is the only check on the buffer's elements, since set_typed_data takes it
// as void* and compares just the array's class.
int mxSetDoubles(mxArray* a, mxDouble* data) { return set_typed_data(a, mxDOUBLE_CLASS, data, "mxSetDoubles"); }
int mxSetSingles(mxArray* a, mxSingle* data) { return set_typed_data(a, mxSINGLE_CLASS, data, "mxSetSingles"); }
int mxSetInt8s(mxArray* a, mxInt8* data) { return set_typed_data(a, mxINT8_CLASS, data, "mxSetInt8s"); }
int mxSetUint8s(mxArray* a, mxUint8* data) { return set_typed_data(a, mxUINT8_CLASS, data, "mxSetUint8s"); }
int mxSetInt16s(mxArray* a, mxInt16* data) { return set_typed_data(a, mxINT16_CLASS, data, "mxSetInt16s"); }
int mxSetUint16s(mxArray* a, mxUint16* data) { return set_typed_data(a, mxUINT16_CLASS, data, "mxSetUint16s"); }
int mxSetInt32s(mxArray* a, mxInt32* data) { return set_typed_data(a, mxINT32_CLASS, data, "mxSetInt32s"); }
int mxSetUint32s(mxArray* a, mxUint32* data) { return set_typed_data(a, mxUINT32_CLASS, data, "mxSetUint32s"); }
int mxSetInt64s(mxArray* a, mxInt64* data) { return set_typed_data(a, mxINT64_CLASS, data, "mxSetInt64s"); }
int mxSetUint64s(mxArray* a, mxUint64* data) { return set_typed_data(a, mxUINT64_CLASS, data, "mxSetUint64s"); }

}  // extern "C"
