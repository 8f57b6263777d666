/*
 * Converts values both ways between Python and the host's arrays. to_host tests the Python type in
 * a fixed order and passes the value to one builder per kind; containers call to_host again for
 * their elements, each call counted against Python's recursion limit. The const overload of
 * to_python switches on the host class and copies, while the owning overload tries to hand the
 * data block itself to NumPy. The host stores elements column by column and complex numbers as two
 * separate blocks, so the helpers in between mostly reorder, split or join data.
 */
#include "conversions.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "host_lock.h"
#include "plugin_path.h"
#include "value.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace mexhost::python {

namespace {

using Shape = std::vector<std::size_t>;

// Kept for the process's life: a static object would be released after
// Python has ended.
py::handle numpy() {
  // release() gives up the reference without dropping it, so the module stays alive. If the import
  // raises, the static stays uninitialised and the next call tries again.
  static py::handle module = py::module_::import("numpy").release();
  return module;
}

// A refusal of the array library (an invalid field name, a size too large)
// as Python's ValueError.
template <typename Make>
ArrayPtr made(Make make) {
  // make() may give a raw pointer or a released one, and it is wrapped at once. Only CallError is
  // translated; a Python exception raised inside passes through unchanged.
  try {
    return ArrayPtr(make());
  } catch (const CallError& error) {
    throw py::value_error(error.message());
  }
}

// ---- Python to the host ----

// Calls visit(k, element) for each element of a strided array in
// column-major order, k counting from 0: the first index varies fastest.
template <typename Visit>
void each_column_major(const char* base, std::span<const py::ssize_t> shape, std::span<const py::ssize_t> strides,
                       Visit visit) {
  // The count is taken first so that a zero extent in any dimension ends here; the loop below
  // would otherwise visit the first column before noticing. For no dimensions the product stays 1,
  // and the single element sits at base.
  std::size_t total = 1;
  for (py::ssize_t n : shape) total *= static_cast<std::size_t>(n);
  if (total == 0) return;
  if (shape.empty()) {
    visit(std::size_t{0}, base);
    return;
  }
  // Works like an odometer: the inner loop runs down dimension 0, then the next higher index
  // steps, and one that reaches its extent is rewound and carries into the following dimension.
  // For a 2-by-3 row-major array of doubles the strides are 24 and 8, so the byte offsets visited
  // are 0, 24, 8, 32, 16, 40. Strides may be negative, as in a reversed view, because only
  // additions are made.
  std::vector<py::ssize_t> index(shape.size(), 0);
  const char* column = base;
  for (std::size_t k = 0; k < total;) {
    const char* p = column;
    for (py::ssize_t i = 0; i < shape[0]; ++i, ++k, p += strides[0]) visit(k, p);
    for (std::size_t d = 1; d < shape.size(); ++d) {
      column += strides[d];
      if (++index[d] < shape[d]) break;
      column -= strides[d] * shape[d];
      index[d] = 0;
    }
  }
}

// The host shape of a NumPy array: a 0-d array is 1-by-1, a 1-d array of n
// elements the 1-by-n row.
Shape host_shape(const py::array& a) {
  // The host has no arrays of fewer than two dimensions, so these two cases are filled up with
  // ones. From two dimensions on the shape is kept as it is, empty extents included.
  if (a.ndim() == 0) return {1, 1};
  if (a.ndim() == 1) return {1, static_cast<std::size_t>(a.shape(0))};
  Shape dims;
  for (py::ssize_t d = 0; d < a.ndim(); ++d) dims.push_back(static_cast<std::size_t>(a.shape(d)));
  return dims;
}

// Both spans point into the array object, so it has to outlive them; the callers use them within
// one expression.
std::span<const py::ssize_t> shape_of(const py::array& a) { return {a.shape(), static_cast<std::size_t>(a.ndim())}; }
std::span<const py::ssize_t> strides_of(const py::array& a) {
  return {a.strides(), static_cast<std::size_t>(a.ndim())};
}

// One-dimensional contiguous arrays carry this flag too, as do those with a single column, so the
// block copy serves them as well.
bool fortran_contiguous(const py::array& a) { return (a.flags() & py::array::f_style) != 0; }

// Real data of element type T: one copy, a block copy when the array is
// column-major and contiguous already.
template <typename T>
void copy_real(const py::array& a, void* to) {
  // T only sets the element width, since bytes are moved and never interpreted: numeric_from_array
  // passes float64 data through as uint64. Copying by memcpy also makes elements at unaligned
  // addresses acceptable.
  auto* out = static_cast<T*>(to);
  const auto* base = static_cast<const char*>(a.data());
  if (fortran_contiguous(a)) {
    if (a.size() > 0) std::memcpy(out, base, static_cast<std::size_t>(a.size()) * sizeof(T));
    return;
  }
  each_column_major(base, shape_of(a), strides_of(a),
                    [out](std::size_t k, const char* p) { std::memcpy(out + k, p, sizeof(T)); });
}

// Complex data of element type std::complex<T>, split into the host's real
// and imaginary parts.
template <typename T>
void copy_complex(const py::array& a, void* re, void* im) {
  // There is no block copy here even for contiguous input, because NumPy stores the parts as re,
  // im, re, im while the host wants them in two blocks.
  auto* real = static_cast<T*>(re);
  auto* imag = static_cast<T*>(im);
  each_column_major(static_cast<const char*>(a.data()), shape_of(a), strides_of(a),
                    [real, imag](std::size_t k, const char* p) {
                      T parts[2];
                      std::memcpy(parts, p, sizeof parts);
                      real[k] = parts[0];
                      imag[k] = parts[1];
                    });
}

// Maps NumPy's kind letter and item size to a host class. For 'c' the size covers both parts, so
// 16 bytes means double and 8 means single. Whatever has no counterpart, such as float16, long
// double or dates, gives mxUNKNOWN_CLASS, which callers must test before they create an array.
mxClassID numeric_class(char kind, py::ssize_t size) {
  switch (kind) {
    case 'f': return size == 8 ? mxDOUBLE_CLASS : size == 4 ? mxSINGLE_CLASS : mxUNKNOWN_CLASS;
    case 'c': return size == 16 ? mxDOUBLE_CLASS : size == 8 ? mxSINGLE_CLASS : mxUNKNOWN_CLASS;
    case 'b': return size == 1 ? mxLOGICAL_CLASS : mxUNKNOWN_CLASS;
    case 'i':
      switch (size) {
        case 1: return mxINT8_CLASS;
        case 2: return mxINT16_CLASS;
        case 4: return mxINT32_CLASS;
        case 8: return mxINT64_CLASS;
      }
      break;
    case 'u':
      switch (size) {
        case 1: return mxUINT8_CLASS;
        case 2: return mxUINT16_CLASS;
        case 4: return mxUINT32_CLASS;
        case 8: return mxUINT64_CLASS;
      }
      break;
  }
  return mxUNKNOWN_CLASS;
}

std::string type_name(py::handle value) { return py::str(py::type::handle_of(value).attr("__name__")); }

ArrayPtr numeric_from_array(const py::array& a) {
  const char kind = a.dtype().kind();
  const py::ssize_t size = a.dtype().itemsize();
  const mxClassID class_id = numeric_class(kind, size);
  if (class_id == mxUNKNOWN_CLASS)
    throw py::type_error("A NumPy array of " + std::string(py::str(a.dtype())) +
                         " has no host class: use float64, float32, complex128, complex64, bool or an integer type "
                         "of 8 to 64 bits.");
  const bool complex = kind == 'c';
  const Shape dims = host_shape(a);
  ArrayPtr out = made([&] { return lang::make_array(class_id, dims, complex).release(); });
  if (complex) {
    if (class_id == mxDOUBLE_CLASS)
      copy_complex<double>(a, mxGetData(out.get()), imaginary_data(out.get()));
    else
      copy_complex<float>(a, mxGetData(out.get()), imaginary_data(out.get()));
    return out;
  }
  void* data = mxGetData(out.get());
  // Only real data arrives here, and numeric_class accepted it, so the size is 1, 2, 4 or 8 and
  // one case matches. An unsigned type of the same width stands in for each class, as the bits are
  // copied unchanged.
  switch (size) {
    case 1: copy_real<std::uint8_t>(a, data); break;
    case 2: copy_real<std::uint16_t>(a, data); break;
    case 4: copy_real<std::uint32_t>(a, data); break;
    case 8: copy_real<std::uint64_t>(a, data); break;
  }
  return out;
}

// The elements of a NumPy array in column-major order.
py::list column_major_items(const py::array& a) { return py::list(a.attr("ravel")("F")); }

// An object array becomes a cell array of the same shape. The items come in column-major order,
// which is the host's linear index k, and release() hands each converted element over to the cell
// array.
ArrayPtr cell_from_objects(const py::array& a) {
  const Shape dims = host_shape(a);
  ArrayPtr out = made([&] { return mxCreateCellArray_730(dims.size(), dims.data()); });
  std::size_t k = 0;
  for (py::handle item : column_major_items(a)) mxSetCell_730(out.get(), k++, to_host(item).release());
  return out;
}

// Takes any iterable of names: a dict's keys or the names of a record dtype. The check runs before
// a struct is created, so a key such as 1 or "a b" is refused with a message that names it. The
// order of the result fixes the field numbers that the callers then use.
std::vector<std::string> field_names(py::handle names) {
  std::vector<std::string> fields;
  for (py::handle name : names) {
    if (!py::isinstance<py::str>(name))
      throw py::type_error("A struct's field names are str, not " + type_name(name) + ".");
    fields.push_back(py::cast<std::string>(name));
    if (!is_module_name(fields.back()))
      throw py::value_error("\"" + fields.back() +
                            "\" is no field name: use a letter, then letters, digits or '_', at most 63 of them.");
  }
  return fields;
}

ArrayPtr struct_of(const Shape& dims, const std::vector<std::string>& fields) {
  // These pointers refer to the strings in fields, which must therefore stay unchanged until the
  // struct has been created.
  std::vector<const char*> names;
  for (const std::string& f : fields) names.push_back(f.c_str());
  return made(
      [&] { return mxCreateStructArray_730(dims.size(), dims.data(), static_cast<int>(names.size()), names.data()); });
}

// Each record of a structured array becomes one struct element. Field j of the struct is the j-th
// name of the dtype, and the values go through to_host, so nested records or subarrays turn into
// nested structs or arrays.
ArrayPtr struct_from_records(const py::array& a) {
  const std::vector<std::string> fields = field_names(a.dtype().attr("names"));
  ArrayPtr out = struct_of(host_shape(a), fields);
  std::size_t k = 0;
  for (py::handle record : column_major_items(a)) {
    for (std::size_t j = 0; j < fields.size(); ++j)
      mxSetFieldByNumber_730(out.get(), k, static_cast<int>(j), to_host(record[py::str(fields[j])]).release());
    ++k;
  }
  return out;
}

// Encodes a str as the host's 16-bit characters. "utf-16-le" writes no byte order mark, and
// "surrogatepass" lets a lone surrogate through instead of raising. A character beyond U+FFFF
// takes two codes, so lengths count codes, not Python characters.
std::vector<mxChar> codes_of(py::handle text) {
  py::object bytes =
      py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(text.ptr(), "utf-16-le", "surrogatepass"));
  if (!bytes) throw py::error_already_set();
  // The view borrows the memory of bytes, which has to live until the copy below is done.
  const std::string_view view = py::cast<std::string_view>(bytes);
  std::vector<mxChar> codes(view.size() / sizeof(mxChar));
  if (!codes.empty()) std::memcpy(codes.data(), view.data(), view.size());
  return codes;
}

// A NumPy array of str: one str is a char row, a 1-d array of them the
// rows of a char matrix, the shorter ones padded with spaces.
ArrayPtr char_from_texts(const py::array& a) {
  if (a.ndim() > 1)
    throw py::type_error("A NumPy array of str gives a char matrix from one dimension of rows, not " +
                         std::to_string(a.ndim()) + ".");
  std::vector<std::vector<mxChar>> rows;
  std::size_t width = 0;
  for (py::handle row : column_major_items(a)) {
    rows.push_back(codes_of(row));
    width = std::max(width, rows.back().size());
  }
  const std::size_t dims[2] = {rows.size(), width};
  ArrayPtr out = made([&] { return mxCreateCharArray_730(2, dims); });
  mxChar* codes = mxGetChars(out.get());
  // The rows are written into column-major storage, so the step along a row is the number of rows.
  // The texts "ab" and "c" give a 2-by-2 matrix stored as 'a', 'c', 'b', ' '.
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < width; ++j) codes[i + j * rows.size()] = j < rows[i].size() ? rows[i][j] : u' ';
  return out;
}

// The order of the tests matters. Byte order comes first because the later copies move raw bytes.
// Records, objects and texts go next, as numeric_class knows none of them and numeric_from_array
// would refuse them.
ArrayPtr from_array(py::array a) {
  // '>' on this little-endian machine: bytes swapped, once, into native order.
  if (a.dtype().byteorder() == '>') a = a.attr("astype")(a.dtype().attr("newbyteorder")("="));
  if (a.dtype().has_fields()) return struct_from_records(a);
  if (a.dtype().kind() == 'O') return cell_from_objects(a);
  if (a.dtype().kind() == 'U') return char_from_texts(a);
  return numeric_from_array(a);
}

// The first value of 64-bit integers that no double holds exactly, if any.
template <typename T>
std::optional<T> first_inexact(const py::array& data) {
  const auto values = py::array_t<T, py::array::c_style | py::array::forcecast>(data);
  // The largest int64 rounds up to 2^63 as a double, and casting that back would be undefined, so
  // the limit is tested before the cast. Otherwise the round trip decides: 9007199254740993 (2^53
  // + 1) becomes 9007199254740992 and is reported, while 2^60 comes back unchanged.
  constexpr double limit = std::is_signed_v<T> ? 0x1p63 : 0x1p64;
  for (py::ssize_t k = 0; k < values.size(); ++k) {
    const T v = values.data()[k];
    const double d = static_cast<double>(v);
    if (d >= limit || static_cast<T>(d) != v) return v;
  }
  return std::nullopt;
}

// A sparse matrix of int64 or uint64 becomes double as an int does: only
// when every value is one a double holds exactly.
void check_exact_in_double(const py::object& m) {
  const py::dtype type = py::dtype(m.attr("dtype"));
  // Integers of 32 bits or fewer always fit the 53-bit significand of a double, so only the 8-byte
  // types need their values looked at.
  if (type.itemsize() != 8 || (type.kind() != 'i' && type.kind() != 'u')) return;
  const py::array data = m.attr("data");
  std::string inexact;
  if (type.kind() == 'i') {
    if (auto v = first_inexact<std::int64_t>(data)) inexact = std::to_string(*v);
  } else if (auto v = first_inexact<std::uint64_t>(data)) {
    inexact = std::to_string(*v);
  }
  if (inexact.empty()) return;
  const std::string message = "The sparse matrix's " + std::string(py::str(type.attr("name"))) + " value " + inexact +
                              " does not fit a double exactly, and the host's sparse matrices are double or "
                              "logical; pass it dense (toarray()) to keep it as a 64-bit integer.";
  PyErr_SetString(PyExc_OverflowError, message.c_str());
  throw py::error_already_set();
}

// A SciPy sparse matrix: its compressed columns, copied. float64 and bool are
// the host's sparse classes; other numbers become float64, complex ones
// complex128.
ArrayPtr sparse_from_scipy(py::handle value) {
  py::object m = value.attr("tocsc")();
  // tocsc() gives back the same object when the matrix is in that format already, and
  // sum_duplicates() works in place. Without the copy the caller's own matrix would be changed.
  if (m.is(value)) m = m.attr("copy")();
  m.attr("sum_duplicates")();  // also sorts each column's row indices
  const char kind = py::dtype(m.attr("dtype")).kind();
  const bool logical = kind == 'b', complex = kind == 'c';
  // This has to come before astype, which would round large integers without a word.
  check_exact_in_double(m);
  if (!logical) m = m.attr("astype")(complex ? "complex128" : "float64");
  const py::tuple shape = m.attr("shape");
  const auto rows = shape[0].cast<std::size_t>(), columns = shape[1].cast<std::size_t>();
  // SciPy picks 32-bit or 64-bit indices by the size of the matrix; the cast brings both to one
  // type before they are widened to the host's size_t.
  const auto indices = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>(m.attr("indices"));
  const auto starts = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>(m.attr("indptr"));
  const auto count = static_cast<std::size_t>(indices.size());
  ArrayPtr out = made([&] {
    return logical ? mxCreateSparseLogicalMatrix_730(rows, columns, count)
                   : mxCreateSparse_730(rows, columns, count, complex ? mxCOMPLEX : mxREAL);
  });
  std::size_t* ir = mxGetIr_730(out.get());
  std::size_t* jc = mxGetJc_730(out.get());
  for (std::size_t k = 0; k < count; ++k) ir[k] = static_cast<std::size_t>(indices.data()[k]);
  // The column starts number one more than the columns: entries jc[j] up to but not including jc[j
  // + 1] belong to column j, and the last start is the number of entries in use.
  for (std::size_t j = 0; j <= columns; ++j) jc[j] = static_cast<std::size_t>(starts.data()[j]);
  const py::array data = m.attr("data");
  if (logical) {
    copy_real<std::uint8_t>(data, mxGetData(out.get()));
  } else if (complex) {
    copy_complex<double>(data, mxGetData(out.get()), imaginary_data(out.get()));
  } else {
    copy_real<double>(data, mxGetData(out.get()));
  }
  return out;
}

// Judges by the module name of the value's type, so SciPy is never imported here and values of
// other kinds can be tested where it is not installed.
bool is_scipy_sparse(py::handle value) {
  const std::string module = py::str(py::type::handle_of(value).attr("__module__"));
  return module.rfind("scipy.sparse", 0) == 0 && py::hasattr(value, "tocsc");
}

// Accepts an int only if it survives the trip to double and back. -1.0 is also the error value of
// PyLong_AsDouble, so PyErr_Occurred tells a plain -1 from an int too large for any double; in the
// latter case Python's error is cleared and replaced by the message below.
ArrayPtr from_int(py::handle value) {
  const double d = PyLong_AsDouble(value.ptr());
  if (d == -1.0 && PyErr_Occurred())
    PyErr_Clear();
  else if (py::int_(py::reinterpret_steal<py::object>(PyLong_FromDouble(d))).equal(value))
    return ArrayPtr(mxCreateDoubleScalar(d));
  const std::string message = "The int " + std::string(py::str(value)) +
                              " does not fit a double exactly; pass numpy.int64 or numpy.uint64 for a 64-bit integer.";
  PyErr_SetString(PyExc_OverflowError, message.c_str());
  throw py::error_already_set();
}

// The result is a 1-by-n char row, where n counts UTF-16 codes; the empty str gives 1-by-0.
ArrayPtr from_str(py::handle value) {
  const std::vector<mxChar> codes = codes_of(value);
  const std::size_t dims[2] = {1, codes.size()};
  ArrayPtr out = made([&] { return mxCreateCharArray_730(2, dims); });
  if (!codes.empty()) std::memcpy(mxGetChars(out.get()), codes.data(), codes.size() * sizeof(mxChar));
  return out;
}

// Lists and tuples become a 1-by-n cell row whatever they hold, so [1, 2] gives two cells and not
// a numeric row. A numeric array has to be passed as a NumPy array.
ArrayPtr cell_from_sequence(py::sequence items) {
  const std::size_t n = py::len(items);
  ArrayPtr out = made([&] { return mxCreateCellMatrix_730(1, n); });
  for (std::size_t k = 0; k < n; ++k) mxSetCell_730(out.get(), k, to_host(items[k]).release());
  return out;
}

ArrayPtr struct_from_dict(py::dict d) {
  // A dict yields its keys and its items in the same order, so the counter j below matches the
  // position of each name in fields.
  const std::vector<std::string> fields = field_names(d.attr("keys")());
  ArrayPtr out = struct_of({1, 1}, fields);
  int j = 0;
  for (auto item : d) mxSetFieldByNumber_730(out.get(), 0, j++, to_host(item.second).release());
  return out;
}

// ---- the host to Python ----

// An uninitialised NumPy array of the host's shape, column-major.
template <typename T>
py::array_t<T, py::array::f_style> column_major_array(const mxArray* a) {
  const std::vector<std::size_t> dims = dims_of(a);
  return py::array_t<T, py::array::f_style>(std::vector<py::ssize_t>(dims.begin(), dims.end()));
}

template <typename T>
py::object numeric_to_python(const mxArray* a) {
  // Real data is copied as one block, since the new array is column-major like the host's. A
  // complex array is joined element by element from its two blocks into NumPy's interleaved pairs.
  const std::size_t n = mxGetNumberOfElements(a);
  if (const void* imag = imaginary_data(a)) {
    // NumPy has no complex integers: those become complex128.
    using Part = std::conditional_t<std::is_floating_point_v<T>, T, double>;
    auto out = column_major_array<std::complex<Part>>(a);
    const T* re = static_cast<const T*>(mxGetData(a));
    const T* im = static_cast<const T*>(imag);
    std::complex<Part>* to = out.mutable_data();
    for (std::size_t k = 0; k < n; ++k) to[k] = {static_cast<Part>(re[k]), static_cast<Part>(im[k])};
    return out;
  }
  auto out = column_major_array<T>(a);
  if (n > 0) std::memcpy(out.mutable_data(), mxGetData(a), n * sizeof(T));
  return out;
}

py::str text_of_codes(const mxChar* codes, std::size_t count) {
  // A byte order of -1 fixes little endian. With 0 the decoder would take a leading U+FEFF for a
  // byte order mark and drop it; this way it stays in the text, and codes_of gives the same codes
  // back.
  int little_endian = -1;
  PyObject* text =
      PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(codes), static_cast<py::ssize_t>(count * sizeof(mxChar)),
                            "surrogatepass", &little_endian);
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// A sparse matrix: a SciPy csc_matrix of the same shape, class and values.
py::object sparse_to_python(const mxArray* a) {
  py::module_ scipy_sparse;
  try {
    scipy_sparse = py::module_::import("scipy.sparse");
  } catch (py::error_already_set&) {
    throw py::type_error("A sparse host array needs SciPy (python3-scipy) to become a Python value.");
  }
  const std::size_t columns = mxGetN(a);
  const std::size_t* jc = mxGetJc_730(a);
  // The last column start is the number of entries in use. The host may have reserved more room
  // than that, so the count is not taken from the allocated size.
  const std::size_t count = jc[columns];
  py::array_t<std::int64_t> indices(static_cast<py::ssize_t>(count));
  py::array_t<std::int64_t> starts(static_cast<py::ssize_t>(columns + 1));
  for (std::size_t k = 0; k < count; ++k) indices.mutable_data()[k] = static_cast<std::int64_t>(mxGetIr_730(a)[k]);
  for (std::size_t j = 0; j <= columns; ++j) starts.mutable_data()[j] = static_cast<std::int64_t>(jc[j]);
  py::object data;
  if (mxGetClassID(a) == mxLOGICAL_CLASS) {
    py::array_t<bool> values(static_cast<py::ssize_t>(count));
    if (count > 0) std::memcpy(values.mutable_data(), mxGetData(a), count);
    data = values;
  } else if (const auto* im = static_cast<const double*>(imaginary_data(a))) {
    py::array_t<std::complex<double>> values(static_cast<py::ssize_t>(count));
    const auto* re = static_cast<const double*>(mxGetData(a));
    for (std::size_t k = 0; k < count; ++k) values.mutable_data()[k] = {re[k], im[k]};
    data = values;
  } else {
    py::array_t<double> values(static_cast<py::ssize_t>(count));
    if (count > 0) std::memcpy(values.mutable_data(), mxGetData(a), count * sizeof(double));
    data = values;
  }
  // The shape is passed explicitly because SciPy would otherwise infer the row count from the
  // largest row index and lose empty rows at the bottom.
  return scipy_sparse.attr("csc_matrix")(py::make_tuple(data, indices, starts),
                                         "shape"_a = py::make_tuple(mxGetM(a), columns));
}

// One row: a str. Any other shape: the list of its rows (those of each page
// in turn for more than two dimensions).
py::object char_to_python(const mxArray* a) {
  const std::size_t rows = mxGetM(a), columns = mxGetN(a);
  const mxChar* codes = mxGetChars(a);
  // mxGetN multiplies all dimensions after the first, so a 1-by-3-by-2 array gives one str of six
  // codes.
  if (rows == 1) return text_of_codes(codes, columns);
  if (rows == 0 && columns == 0) return py::str("");
  const std::vector<std::size_t> dims = dims_of(a);
  // For a 2-by-3-by-4 array columns is 12, width 3 and pages 4. Row 0 of page 1 then starts at
  // code 1 * 2 * 3 = 6 and takes codes 6, 8 and 10. A width of 0 is replaced by 1 to avoid
  // dividing by zero, and the loop below then runs once, so a 2-by-0 array gives two empty strs.
  const std::size_t width = dims[1], pages = columns / (width == 0 ? 1 : width);
  py::list out;
  std::vector<mxChar> row(width);
  for (std::size_t page = 0; page < (width == 0 ? 1 : pages); ++page)
    for (std::size_t i = 0; i < rows; ++i) {
      for (std::size_t j = 0; j < width; ++j) row[j] = codes[page * rows * width + i + j * rows];
      out.append(text_of_codes(row.data(), width));
    }
  return out;
}

py::tuple shape_tuple(const std::vector<std::size_t>& dims) {
  py::tuple shape(dims.size());
  for (std::size_t d = 0; d < dims.size(); ++d) shape[d] = py::int_(dims[d]);
  return shape;
}

// The index tuple of column-major element k.
py::tuple index_of(std::size_t k, const std::vector<std::size_t>& dims) {
  py::tuple index(dims.size());
  for (std::size_t d = 0; d < dims.size(); ++d) {
    index[d] = py::int_(k % dims[d]);
    k /= dims[d];
  }
  return index;
}

py::object cell_to_python(const mxArray* a) {
  const std::vector<std::size_t> dims = dims_of(a);
  py::object out = numpy().attr("empty")(shape_tuple(dims), "dtype"_a = "object", "order"_a = "F");
  // A complete index tuple names exactly one slot, so an element that is itself an array is stored
  // there as an object and not spread over the cells.
  for (std::size_t k = 0; k < mxGetNumberOfElements(a); ++k) out[index_of(k, dims)] = to_python(mxGetCell_730(a, k));
  return out;
}

// A 1-by-1 struct is a dict; any other struct array a record array of its
// shape with one object field per field, which keeps the shape that a list
// of dicts would lose and gives each field's values as one array.
py::object struct_to_python(const mxArray* a) {
  const int fields = mxGetNumberOfFields(a);
  if (mxGetM(a) == 1 && mxGetN(a) == 1) {
    py::dict out;
    for (int j = 0; j < fields; ++j)
      out[py::str(mxGetFieldNameByNumber(a, j))] = to_python(mxGetFieldByNumber_730(a, 0, j));
    return out;
  }
  py::list layout;
  for (int j = 0; j < fields; ++j) layout.append(py::make_tuple(py::str(mxGetFieldNameByNumber(a, j)), "O"));
  const std::vector<std::size_t> dims = dims_of(a);
  py::object out = numpy().attr("empty")(shape_tuple(dims), "dtype"_a = numpy().attr("dtype")(layout), "order"_a = "F");
  for (std::size_t k = 0; k < mxGetNumberOfElements(a); ++k) {
    // Indexing a structured array at one position gives a record that views the array's memory, so
    // the assignments below write into out itself.
    py::object record = out[index_of(k, dims)];
    for (int j = 0; j < fields; ++j)
      record[py::str(mxGetFieldNameByNumber(a, j))] = to_python(mxGetFieldByNumber_730(a, k, j));
  }
  return out;
}

// The host has no mask: the masked elements of a masked array would pass as
// the values under them, which mean nothing.
void refuse_masked(py::handle value) {
  if (py::isinstance(value, numpy().attr("ma").attr("MaskedArray")) &&
      numpy().attr("ma").attr("is_masked")(value).cast<bool>())
    throw py::type_error(
        "A masked array with masked elements has no host value: the host has no mask, so they would pass as the "
        "values under them; pass a.filled(value), such as a.filled(numpy.nan).");
}

// Holds one level of Python's recursion count while a value is converted: a
// container that holds itself, or nesting deeper than Python's recursion
// limit, raises RecursionError instead of overflowing the stack.
class NestingLevel {
 public:
  NestingLevel() {
    // If this raises, the constructor has not finished and the destructor does not run, so each
    // successful entry is matched by exactly one leave.
    if (Py_EnterRecursiveCall(" while converting a nested value for the host") != 0) throw py::error_already_set();
  }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
  ~NestingLevel() { Py_LeaveRecursiveCall(); }
};

}  // namespace

ArrayPtr to_host(py::handle value) {
  // Lives until the return, so the nested to_host calls made for elements add up on Python's
  // count.
  const NestingLevel level;
  if (py::isinstance<py::array>(value)) {
    refuse_masked(value);
    return from_array(py::reinterpret_borrow<py::array>(value));
  }
  // NumPy scalars must be caught before the Python types: numpy.float64 derives from float and
  // numpy.str_ from str. As 0-d arrays they keep their own class, so numpy.int8(5) becomes a
  // 1-by-1 int8 array and not a double.
  if (py::isinstance(value, numpy().attr("generic"))) return from_array(numpy().attr("asarray")(value));
  // bool is a subclass of int, so the test for int would accept True and turn it into a double.
  if (PyBool_Check(value.ptr())) return ArrayPtr(mxCreateLogicalScalar(value.ptr() == Py_True));
  if (PyLong_Check(value.ptr())) return from_int(value);
  if (PyFloat_Check(value.ptr())) return ArrayPtr(mxCreateDoubleScalar(PyFloat_AS_DOUBLE(value.ptr())));
  if (PyComplex_Check(value.ptr())) {
    ArrayPtr out(mxCreateDoubleMatrix_730(1, 1, mxCOMPLEX));
    *mxGetPr(out.get()) = PyComplex_RealAsDouble(value.ptr());
    *mxGetPi(out.get()) = PyComplex_ImagAsDouble(value.ptr());
    return out;
  }
  if (PyUnicode_Check(value.ptr())) return from_str(value);
  if (PyList_Check(value.ptr()) || PyTuple_Check(value.ptr()))
    return cell_from_sequence(py::reinterpret_borrow<py::sequence>(value));
  if (PyDict_Check(value.ptr())) return struct_from_dict(py::reinterpret_borrow<py::dict>(value));
  if (value.is_none()) return ArrayPtr(mxCreateDoubleMatrix_730(0, 0, mxREAL));
  if (is_scipy_sparse(value)) return sparse_from_scipy(value);
  throw py::type_error("A " + type_name(value) +
                       " has no host class: pass a NumPy array, a number, a str, a list, a tuple, a dict or None.");
}

// Like to_host, but for a suitable array it passes on the array's own data pointer instead of
// copying. No reference to the Python array is kept here, so the caller has to keep it alive as
// long as the host array uses that memory.
ArrayPtr to_host_lent(py::handle value) {
  if (!py::isinstance<py::array>(value) || py::isinstance(value, numpy().attr("ma").attr("MaskedArray")))
    return to_host(value);
  const auto a = py::reinterpret_borrow<py::array>(value);
  const char kind = a.dtype().kind();
  const mxClassID class_id = numeric_class(kind, a.dtype().itemsize());
  constexpr int kAligned = 0x0100;  // NPY_ARRAY_ALIGNED
  // Lending needs memory that already looks like the host's: a known class, native byte order,
  // column-major, contiguous and aligned. Complex data is stored differently and must be split,
  // and an empty array has nothing to lend. Everything else takes the copying route, which also
  // reports classes that cannot be converted.
  if (class_id == mxUNKNOWN_CLASS || kind == 'c' || a.dtype().byteorder() == '>' || a.size() == 0 ||
      !fortran_contiguous(a) || (a.flags() & kAligned) == 0)
    return to_host(value);
  const Shape dims = host_shape(a);
  return made([&] { return lend_data(class_id, dims, const_cast<void*>(a.data())).release(); });
}

// Takes ownership of the array so that its data block can move into NumPy without a copy. Sparse,
// complex, char, cell and struct arrays need rebuilding and go to the copying overload, as does
// null.
py::object to_python(ArrayPtr a) {
  if (a == nullptr || mxIsSparse(a.get()) || mxIsComplex(a.get()))
    return to_python(static_cast<const mxArray*>(a.get()));
  const mxClassID class_id = mxGetClassID(a.get());
  py::dtype type;
  switch (class_id) {
    case mxDOUBLE_CLASS: type = py::dtype::of<double>(); break;
    case mxSINGLE_CLASS: type = py::dtype::of<float>(); break;
    case mxINT8_CLASS: type = py::dtype::of<std::int8_t>(); break;
    case mxUINT8_CLASS: type = py::dtype::of<std::uint8_t>(); break;
    case mxINT16_CLASS: type = py::dtype::of<std::int16_t>(); break;
    case mxUINT16_CLASS: type = py::dtype::of<std::uint16_t>(); break;
    case mxINT32_CLASS: type = py::dtype::of<std::int32_t>(); break;
    case mxUINT32_CLASS: type = py::dtype::of<std::uint32_t>(); break;
    case mxINT64_CLASS: type = py::dtype::of<std::int64_t>(); break;
    case mxUINT64_CLASS: type = py::dtype::of<std::uint64_t>(); break;
    case mxLOGICAL_CLASS: type = py::dtype::of<bool>(); break;
    default: return to_python(static_cast<const mxArray*>(a.get()));
  }
  // Read the shape before the block is taken and the array released, since both are needed to
  // describe the result. A null block means there is nothing to hand over, and the array is then
  // converted by copying.
  const std::vector<std::size_t> dims = dims_of(a.get());
  auto taken = std::make_unique<TakenData>(take_data(a.get()));
  if (taken->block == nullptr) return to_python(static_cast<const mxArray*>(a.get()));
  a.reset();
  std::vector<py::ssize_t> shape(dims.begin(), dims.end()), strides(dims.size());
  py::ssize_t stride = type.itemsize();
  // Strides for column-major order, in bytes: a 2-by-3 double array gets 8 and 16.
  for (std::size_t d = 0; d < dims.size(); ++d) {
    strides[d] = stride;
    stride *= shape[d];
  }
  void* block = taken->block;
  // taken keeps ownership until the capsule exists, so a failure to create it still frees the
  // record. After release() the capsule is the sole owner. NumPy holds it as the base of the new
  // array, so the block is given back once the last array or view using it is gone.
  py::capsule owner(taken.get(),
                    [](void* data) { release_host_block(std::unique_ptr<TakenData>(static_cast<TakenData*>(data))); });
  taken.release();
  return py::array(type, shape, strides, block, owner);
}

py::object to_python(const mxArray* a) {
  // A cell or field that was never set reads as null and becomes an empty 0-by-0 double array, the
  // counterpart of what to_host makes from None.
  if (a == nullptr) return py::array_t<double, py::array::f_style>(std::vector<py::ssize_t>{0, 0});
  // A sparse array also reports double or logical as its class, so this test must come before the
  // switch, which would read its data as a full matrix.
  if (mxIsSparse(a)) return sparse_to_python(a);
  switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: return numeric_to_python<double>(a);
    case mxSINGLE_CLASS: return numeric_to_python<float>(a);
    case mxINT8_CLASS: return numeric_to_python<std::int8_t>(a);
    case mxUINT8_CLASS: return numeric_to_python<std::uint8_t>(a);
    case mxINT16_CLASS: return numeric_to_python<std::int16_t>(a);
    case mxUINT16_CLASS: return numeric_to_python<std::uint16_t>(a);
    case mxINT32_CLASS: return numeric_to_python<std::int32_t>(a);
    case mxUINT32_CLASS: return numeric_to_python<std::uint32_t>(a);
    case mxINT64_CLASS: return numeric_to_python<std::int64_t>(a);
    case mxUINT64_CLASS: return numeric_to_python<std::uint64_t>(a);
    case mxLOGICAL_CLASS: return numeric_to_python<bool>(a);
    case mxCHAR_CLASS: return char_to_python(a);
    case mxCELL_CLASS: return cell_to_python(a);
    case mxSTRUCT_CLASS: return struct_to_python(a);
    default: break;
  }
  throw py::type_error(std::string("A host array of class ") + class_name_of(a) + " has no Python value.");
}

}  // namespace mexhost::python
