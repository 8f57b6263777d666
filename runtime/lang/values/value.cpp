#include "value.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "errors.h"

namespace mexhost::lang {

namespace {

template <typename T>
T saturated(long double v) {
  if (std::isnan(v)) return 0;
  long double r = std::round(v);
  if (r <= static_cast<long double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (r >= static_cast<long double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}

template <typename T>
long double load(const void* data, std::size_t i) {
  return static_cast<long double>(static_cast<const T*>(data)[i]);
}

long double load_any(mxClassID c, const void* data, std::size_t i) {
  switch (c) {
    case mxDOUBLE_CLASS: return load<double>(data, i);
    case mxSINGLE_CLASS: return load<float>(data, i);
    case mxINT8_CLASS: return load<std::int8_t>(data, i);
    case mxUINT8_CLASS: return load<std::uint8_t>(data, i);
    case mxINT16_CLASS: return load<std::int16_t>(data, i);
    case mxUINT16_CLASS: return load<std::uint16_t>(data, i);
    case mxINT32_CLASS: return load<std::int32_t>(data, i);
    case mxUINT32_CLASS: return load<std::uint32_t>(data, i);
    case mxINT64_CLASS: return load<std::int64_t>(data, i);
    case mxUINT64_CLASS: return load<std::uint64_t>(data, i);
    case mxLOGICAL_CLASS: return static_cast<const mxLogical*>(data)[i] ? 1 : 0;
    case mxCHAR_CLASS: return load<mxChar>(data, i);
    default: throw RunError("A " + std::string(class_name(c)) + " value is not a number.");
  }
}

template <typename T>
void store(void* data, std::size_t i, T v) {
  static_cast<T*>(data)[i] = v;
}

void store_any(mxClassID c, void* data, std::size_t i, long double v) {
  switch (c) {
    case mxDOUBLE_CLASS: return store(data, i, static_cast<double>(v));
    case mxSINGLE_CLASS: return store(data, i, static_cast<float>(v));
    case mxINT8_CLASS: return store(data, i, saturated<std::int8_t>(v));
    case mxUINT8_CLASS: return store(data, i, saturated<std::uint8_t>(v));
    case mxINT16_CLASS: return store(data, i, saturated<std::int16_t>(v));
    case mxUINT16_CLASS: return store(data, i, saturated<std::uint16_t>(v));
    case mxINT32_CLASS: return store(data, i, saturated<std::int32_t>(v));
    case mxUINT32_CLASS: return store(data, i, saturated<std::uint32_t>(v));
    case mxINT64_CLASS: return store(data, i, saturated<std::int64_t>(v));
    case mxUINT64_CLASS: return store(data, i, saturated<std::uint64_t>(v));
    case mxLOGICAL_CLASS: return store(data, i, static_cast<mxLogical>(v != 0));
    case mxCHAR_CLASS: return store(data, i, saturated<mxChar>(v));
    default: throw RunError("A " + std::string(class_name(c)) + " value cannot hold a number.");
  }
}

bool can_be_complex(mxClassID c) { return c >= mxDOUBLE_CLASS && c <= mxUINT64_CLASS; }

}  // namespace

Value share(ArrayPtr array) { return Value(array.release(), ArrayDeleter()); }

ArrayPtr make_array(mxClassID class_id, std::span<const std::size_t> dims, bool complex) {
  switch (class_id) {
    case mxCHAR_CLASS: return ArrayPtr(mxCreateCharArray_730(dims.size(), dims.data()));
    case mxCELL_CLASS: return ArrayPtr(mxCreateCellArray_730(dims.size(), dims.data()));
    case mxFUNCTION_CLASS: throw RunError("Function handles do not form arrays; a cell holds several.");
    default:
      return ArrayPtr(mxCreateNumericArray_730(dims.size(), dims.data(), class_id,
                                               complex && can_be_complex(class_id) ? mxCOMPLEX : mxREAL));
  }
}

ArrayPtr make_like(const mxArray* model, std::span<const std::size_t> dims, bool complex) {
  if (mxGetClassID(model) != mxSTRUCT_CLASS) return make_array(mxGetClassID(model), dims, complex);
  const int count = mxGetNumberOfFields(model);
  std::vector<const char*> names;
  for (int f = 0; f < count; ++f) names.push_back(mxGetFieldNameByNumber(model, f));
  return ArrayPtr(mxCreateStructArray_730(dims.size(), dims.data(), count, names.data()));
}

Value double_scalar(double re, double im) {
  ArrayPtr a(mxCreateDoubleMatrix_730(1, 1, im != 0 ? mxCOMPLEX : mxREAL));
  set_element(a.get(), 0, re, im);
  return share(std::move(a));
}

Value logical_scalar(bool truth) {
  const std::size_t one[2] = {1, 1};
  ArrayPtr a = make_array(mxLOGICAL_CLASS, one);
  set_element(a.get(), 0, truth ? 1 : 0);
  return share(std::move(a));
}

// The host decodes zero-terminated UTF-8; a zero byte inside the text is kept
// as the code 0 between the pieces it separates.
Value text_row(std::string_view utf8) {
  if (utf8.find('\0') == std::string_view::npos) return share(ArrayPtr(mxCreateString(std::string(utf8).c_str())));
  std::vector<mxChar> codes;
  for (std::size_t start = 0;;) {
    const std::size_t zero = utf8.find('\0', start);
    const std::string piece(utf8.substr(start, zero == std::string_view::npos ? std::string_view::npos : zero - start));
    ArrayPtr decoded(mxCreateString(piece.c_str()));
    const mxChar* piece_codes = mxGetChars(decoded.get());
    codes.insert(codes.end(), piece_codes, piece_codes + mxGetNumberOfElements(decoded.get()));
    if (zero == std::string_view::npos) break;
    codes.push_back(0);
    start = zero + 1;
  }
  const std::size_t dims[2] = {1, codes.size()};
  ArrayPtr out = make_array(mxCHAR_CLASS, dims);
  std::copy(codes.begin(), codes.end(), mxGetChars(out.get()));
  return share(std::move(out));
}

Value empty_double() { return share(ArrayPtr(mxCreateDoubleMatrix_730(0, 0, mxREAL))); }

mxLogical* logical_data(mxArray* a) { return static_cast<mxLogical*>(mxGetData(a)); }

bool is_integer_class(mxClassID c) { return c >= mxINT8_CLASS && c <= mxUINT64_CLASS; }

bool is_numeric_like(mxClassID c) {
  return (c >= mxDOUBLE_CLASS && c <= mxUINT64_CLASS) || c == mxLOGICAL_CLASS || c == mxCHAR_CLASS;
}

bool is_scalar(const mxArray* a) { return mxGetNumberOfElements(a) == 1; }

bool is_vector(const mxArray* a) { return mxGetNumberOfDimensions_730(a) == 2 && (mxGetM(a) == 1 || mxGetN(a) == 1); }

namespace {

constexpr std::size_t kZero = static_cast<std::size_t>(-1);

// Where element i of the sparse array a sits among its values; kZero when it is not among them.
std::size_t sparse_slot(const mxArray* a, std::size_t i) {
  const std::size_t m = mxGetM(a);
  const std::size_t* ir = mxGetIr_730(a);
  const std::size_t* jc = mxGetJc_730(a);
  const std::size_t* first = ir + jc[i / m];
  const std::size_t* last = ir + jc[i / m + 1];
  const std::size_t* found = std::lower_bound(first, last, i % m);
  return found != last && *found == i % m ? static_cast<std::size_t>(found - ir) : kZero;
}

// Element i of a data block of a: a sparse array's by its indices.
long double load_element(const mxArray* a, const void* data, std::size_t i) {
  if (!mxIsSparse(a)) return load_any(mxGetClassID(a), data, i);
  const std::size_t slot = sparse_slot(a, i);
  return slot == kZero ? 0 : load_any(mxGetClassID(a), data, slot);
}

}  // namespace

long double real_at(const mxArray* a, std::size_t i) { return load_element(a, mxGetData(a), i); }

long double imag_at(const mxArray* a, std::size_t i) {
  const void* imag = imaginary_data(a);
  return imag == nullptr ? 0 : load_element(a, imag, i);
}

void set_element(mxArray* a, std::size_t i, long double re, long double im) {
  store_any(mxGetClassID(a), mxGetData(a), i, re);
  if (void* imag = imaginary_data(a)) store_any(mxGetClassID(a), imag, i, im);
}

void copy_element(const mxArray* from, std::size_t i, mxArray* to, std::size_t j) {
  if (mxGetClassID(from) == mxCELL_CLASS) {
    mxArray* old = mxGetCell_730(to, j);
    mxSetCell_730(to, j, mxDuplicateArray(mxGetCell_730(from, i)));
    destroy_host_array(old);
    return;
  }
  if (mxIsSparse(from)) {
    set_element(to, j, real_at(from, i), imag_at(from, i));
    return;
  }
  if (mxGetClassID(from) == mxSTRUCT_CLASS) {
    const int count = mxGetNumberOfFields(from);
    for (int f = 0; f < count; ++f) {
      const char* name = mxGetFieldNameByNumber(from, f);
      mxArray* old = mxGetField_730(to, j, name);
      mxSetField_730(to, j, name, mxDuplicateArray(mxGetFieldByNumber_730(from, i, f)));
      destroy_host_array(old);
    }
    return;
  }
  const std::size_t size = mxGetElementSize(from);
  std::memcpy(static_cast<char*>(mxGetData(to)) + j * size, static_cast<const char*>(mxGetData(from)) + i * size, size);
  if (void* imag = imaginary_data(to)) {
    const void* source = imaginary_data(from);
    if (source != nullptr)
      std::memcpy(static_cast<char*>(imag) + j * size, static_cast<const char*>(source) + i * size, size);
  }
}

Value converted(const Value& a, mxClassID class_id) {
  if (mxGetClassID(a.get()) == class_id) return a;
  bool complex = mxIsComplex(a.get());
  Dims dims = dims_of(a.get());
  ArrayPtr out = make_array(class_id, dims, complex);
  const std::size_t n = mxGetNumberOfElements(a.get());
  for (std::size_t i = 0; i < n; ++i) set_element(out.get(), i, real_at(a.get(), i), imag_at(a.get(), i));
  return share(std::move(out));
}

Value without_zero_imaginary(Value a) {
  if (!mxIsComplex(a.get()) || mxIsSparse(a.get())) return a;
  const std::size_t n = mxGetNumberOfElements(a.get());
  for (std::size_t i = 0; i < n; ++i)
    if (imag_at(a.get(), i) != 0) return a;
  Dims dims = dims_of(a.get());
  ArrayPtr out = make_array(mxGetClassID(a.get()), dims, false);
  if (n != 0) std::memcpy(mxGetData(out.get()), mxGetData(a.get()), n * mxGetElementSize(a.get()));
  return share(std::move(out));
}

double real_scalar_of(const mxArray* a, const std::string& what) {
  if (!is_numeric_like(mxGetClassID(a)) || !is_scalar(a) || mxIsComplex(a))
    throw RunError(what + " must be a real number.");
  return static_cast<double>(real_at(a, 0));
}

std::string text_of(const mxArray* a) { return utf8_from_codes(mxGetChars(a), mxGetNumberOfElements(a)); }

}  // namespace mexhost::lang
