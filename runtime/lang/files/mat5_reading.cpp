/*
 * Reads the variables of a MAT-file of level 5 from bytes in memory into host arrays. read_mat5
 * walks the top-level elements, inflates the compressed ones, and passes each array through
 * read_header to read_array, which picks a reader by class; cells and structs come back through
 * read_nested for their contents. The readers share a position that next_element moves forward, so
 * parts must be read in the order the file stores them. Sizes and types are checked before data is
 * copied, and a refusal is a RunError that names the file or the variable.
 */
#include "mat5_reading.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#include "errors.h"
#include "plugin_path.h"
#include "value.h"

namespace mexhost::lang {

namespace {

// The data types of the file's elements.
enum : std::uint32_t {
  // These say how values are stored, which need not be the array's class: a double array may be
  // stored as kUint8 and is widened when read.
  kInt8 = 1,
  kUint8 = 2,
  kInt16 = 3,
  kUint16 = 4,
  kInt32 = 5,
  kUint32 = 6,
  kSingle = 7,
  kDouble = 9,
  kInt64 = 12,
  kUint64 = 13,
  kMatrix = 14,
  kCompressed = 15,
  kUtf8 = 16,
  kUtf16 = 17,
  kUtf32 = 18,
};

// The array classes of the file, the low byte of an array's flags.
enum : std::uint8_t {
  // The numeric classes, 6 to 15, are missing here because numeric_class maps them by position.
  kCellClass = 1,
  kStructClass = 2,
  kObjectClass = 3,
  kCharClass = 4,
  kSparseClass = 5,
  kFunctionClass = 16,
  kOpaqueClass = 17,
};

constexpr std::size_t kHeaderBytes = 128;
// A tag is two 32-bit words, the data type and the length in bytes.
constexpr std::size_t kTagBytes = 8;
// deflate makes at most 1032 bytes of one, so a compressed variable that
// claims more than that is damaged.
constexpr std::size_t kMostInflatedPerByte = 1032;
// Enough of a compressed variable to hold its flags, size and name.
constexpr std::size_t kHeadBytes = 64 * 1024;
// Cells and structs nest at most this deep: deeper is a damaged file, and
// reading it would take the stack.
constexpr int kDeepestNesting = 200;

// A comma goes before each digit that has a multiple of three digits from itself to the end:
// 1234567 gets them at i = 1 and i = 4 and becomes 1,234,567.
std::string with_commas(std::size_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Copies the bytes out first, since a value in the file need not be aligned for T, and reverses
// them when the file's byte order is not the machine's.
template <class T>
T load_value(const std::uint8_t* p, bool swapped) {
  std::uint8_t b[sizeof(T)];
  std::memcpy(b, p, sizeof(T));
  if (swapped) std::reverse(b, b + sizeof(T));
  T v;
  std::memcpy(&v, b, sizeof(T));
  return v;
}

// Gives 0 for a type without fixed-size values, such as kMatrix or an unknown code. Callers must
// rule that out before dividing by the result.
std::size_t type_size(std::uint32_t type) {
  switch (type) {
    case kInt8:
    case kUint8:
    case kUtf8: return 1;
    case kInt16:
    case kUint16:
    case kUtf16: return 2;
    case kInt32:
    case kUint32:
    case kSingle:
    case kUtf32: return 4;
    case kDouble:
    case kInt64:
    case kUint64: return 8;
    default: return 0;
  }
}

bool is_number_type(std::uint32_t type) {
  return type_size(type) != 0 && type != kUtf8 && type != kUtf16 && type != kUtf32;
}

// A view, not a copy: data points into the file's bytes or an inflated buffer, which must outlive
// the element.
struct Element {
  std::uint32_t type = 0;
  std::span<const std::uint8_t> data;
};

// What a refusal names: the file, and the variable being read.
struct Context {
  // Held by reference, so the file name must live as long as the context.
  const std::string& file;
  bool swapped;
  std::string unnamed;  // the variable being read, before its name is known

  [[noreturn]] void refuse(const std::string& what) const { throw RunError("Cannot read " + file + ": " + what + "."); }
  // An empty path means that the header is still being read, when the variable can be told only by
  // its place in the file.
  std::string variable(const std::string& path) const { return path.empty() ? unnamed : "variable '" + path + "'"; }
  [[noreturn]] void damaged(const std::string& path, const std::string& what) const {
    refuse(variable(path) + " is damaged: " + what);
  }
};

// The element at pos of bytes, which must hold all of it; pos moves past it
// and its padding to 8 bytes (which the end of bytes may cut short).
Element next_element(const Context& cx, std::span<const std::uint8_t> bytes, std::size_t& pos, const std::string& path,
                     const std::string& part) {
  // Cannot wrap around as long as pos is within bytes, which the capped advance at the end of this
  // function maintains.
  const std::size_t left = bytes.size() - pos;
  if (left < kTagBytes)
    cx.damaged(path, "the tag of " + part + " is cut off after " + std::to_string(left) + " of its 8 bytes");
  const auto first = load_value<std::uint32_t>(bytes.data() + pos, cx.swapped);
  Element e;
  // A normal type code fits in the low 16 bits, so a nonzero upper half marks the small form.
  // 0x00020004 is type 4 with 2 bytes of data, which start right after this word.
  if ((first >> 16) != 0) {  // a small element: type, length and up to 4 bytes of data in 8
    e.type = first & 0xffff;
    const std::size_t n = first >> 16;
    if (n > 4) cx.damaged(path, part + " would take " + std::to_string(n) + " bytes of a small element, which holds 4");
    e.data = bytes.subspan(pos + 4, n);
    pos += kTagBytes;
    return e;
  }
  e.type = first;
  const std::size_t n = load_value<std::uint32_t>(bytes.data() + pos + 4, cx.swapped);
  if (n > left - kTagBytes)
    cx.damaged(path,
               part + " would need " + with_commas(n) + " bytes where " + with_commas(left - kTagBytes) + " remain");
  e.data = bytes.subspan(pos + kTagBytes, n);
  // The padding is not counted in the length: 5 bytes of data advance pos by 8 + 8. A last element
  // may lack its padding, hence the cap.
  pos += kTagBytes + std::min((n + 7) / 8 * 8, left - kTagBytes);
  return e;
}

// count is the product of dims, and 0 as soon as one of them is 0. Arrays inside cells and structs
// usually have an empty name.
struct MatrixHeader {
  std::uint8_t file_class = 0;
  bool complex = false;
  bool logical = false;
  Dims dims;
  std::size_t count = 0;  // elements
  std::string name;
};

// An array's flags, dimensions and name, from pos of its element's data.
MatrixHeader read_header(const Context& cx, std::span<const std::uint8_t> bytes, std::size_t& pos,
                         const std::string& path) {
  MatrixHeader h;
  const Element flags = next_element(cx, bytes, pos, path, "its array flags");
  if (flags.type != kUint32 || flags.data.size() != 8) cx.damaged(path, "its array flags are not two 32-bit words");
  // The low byte is the class and the bits above it are flags: 0x0806 is class 6, double, with the
  // complex bit 0x800 set. The second word is not used here.
  const auto word = load_value<std::uint32_t>(flags.data.data(), cx.swapped);
  h.file_class = static_cast<std::uint8_t>(word & 0xff);
  h.complex = (word & 0x800) != 0;
  h.logical = (word & 0x200) != 0;
  const Element dims = next_element(cx, bytes, pos, path, "its dimensions");
  if (dims.type != kInt32 || dims.data.size() % 4 != 0 || dims.data.size() < 8)
    cx.damaged(path, "its dimensions are not two or more 32-bit integers");
  // An overflow is noted rather than refused at once, because a later dimension of 0 makes the
  // array empty however large the others are.
  bool zero = false, overflow = false;
  h.count = 1;
  for (std::size_t k = 0; k < dims.data.size() / 4; ++k) {
    const auto d = load_value<std::int32_t>(dims.data.data() + 4 * k, cx.swapped);
    if (d < 0) cx.damaged(path, "its dimension " + std::to_string(k + 1) + " is negative (" + std::to_string(d) + ")");
    h.dims.push_back(static_cast<std::size_t>(d));
    zero = zero || d == 0;
    overflow = overflow || __builtin_mul_overflow(h.count, static_cast<std::size_t>(d), &h.count);
  }
  if (zero)
    h.count = 0;
  else if (overflow)
    cx.damaged(path, "its size has more elements than memory can address");
  const Element name = next_element(cx, bytes, pos, path, "its name");
  if (name.type != kInt8 && name.type != kUint8 && name.type != kUtf8) cx.damaged(path, "its name is not text");
  h.name.assign(name.data.begin(), name.data.end());
  return h;
}

std::string size_text(const Dims& dims) {
  std::string text;
  for (std::size_t d : dims) text += (text.empty() ? "" : "x") + std::to_string(d);
  return text;
}

// A value of the file converted to a host class: saturated where it does not
// fit (NaN to 0), as converting to an integer class does.
template <class To, class From>
To cast_value(From v) {
  // Comes before the integer cases so that any nonzero value becomes true; 0.5 does, and so does
  // NaN.
  if constexpr (std::is_same_v<To, mxLogical>) {
    return v != 0;
  } else if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>) {
    // NaN must go first: it fails both comparisons below and would reach a cast whose result is
    // undefined.
    if (std::isnan(v)) return 0;
    if (v <= static_cast<From>(std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
    // The test is >= because the largest 64-bit integers round up when made a floating-point
    // number. 2^63 equals the rounded limit of int64 and has to saturate, since casting it would
    // be undefined.
    if (v >= static_cast<From>(std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
    return static_cast<To>(v);
  } else if constexpr (std::is_same_v<To, float> && std::is_same_v<From, double>) {
    // Casting a finite double beyond the range of float is undefined, so the infinity is chosen by
    // hand. NaN and infinities go through the plain cast.
    if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
      return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
  } else {
    return static_cast<To>(v);
  }
}

// Writes as many values as the element holds, so to must have room for them all; number_part has
// matched that number with the array's size.
template <class To, class From>
void convert_from(std::span<const std::uint8_t> from, bool swapped, To* to) {
  const std::size_t n = from.size() / sizeof(From);
  for (std::size_t i = 0; i < n; ++i) to[i] = cast_value<To>(load_value<From>(from.data() + i * sizeof(From), swapped));
}

// The values of an element of a number type into to, converted to To.
template <class To>
void convert(const Element& e, bool swapped, To* to) {
  // First of the two choices a conversion needs: this one picks the stored type, after
  // convert_to_class has picked the type of the destination.
  switch (e.type) {
    case kInt8: return convert_from<To, std::int8_t>(e.data, swapped, to);
    case kUint8: return convert_from<To, std::uint8_t>(e.data, swapped, to);
    case kInt16: return convert_from<To, std::int16_t>(e.data, swapped, to);
    case kUint16: return convert_from<To, std::uint16_t>(e.data, swapped, to);
    case kInt32: return convert_from<To, std::int32_t>(e.data, swapped, to);
    case kUint32: return convert_from<To, std::uint32_t>(e.data, swapped, to);
    case kSingle: return convert_from<To, float>(e.data, swapped, to);
    case kDouble: return convert_from<To, double>(e.data, swapped, to);
    case kInt64: return convert_from<To, std::int64_t>(e.data, swapped, to);
    case kUint64: return convert_from<To, std::uint64_t>(e.data, swapped, to);
    default: return;
  }
}

// The storage behind to must be that of class c, because the pointer is cast without a check.
void convert_to_class(const Element& e, bool swapped, mxClassID c, void* to) {
  switch (c) {
    case mxDOUBLE_CLASS: return convert(e, swapped, static_cast<double*>(to));
    case mxSINGLE_CLASS: return convert(e, swapped, static_cast<float*>(to));
    case mxINT8_CLASS: return convert(e, swapped, static_cast<std::int8_t*>(to));
    case mxUINT8_CLASS: return convert(e, swapped, static_cast<std::uint8_t*>(to));
    case mxINT16_CLASS: return convert(e, swapped, static_cast<std::int16_t*>(to));
    case mxUINT16_CLASS: return convert(e, swapped, static_cast<std::uint16_t*>(to));
    case mxINT32_CLASS: return convert(e, swapped, static_cast<std::int32_t*>(to));
    case mxUINT32_CLASS: return convert(e, swapped, static_cast<std::uint32_t*>(to));
    case mxINT64_CLASS: return convert(e, swapped, static_cast<std::int64_t*>(to));
    case mxUINT64_CLASS: return convert(e, swapped, static_cast<std::uint64_t*>(to));
    case mxLOGICAL_CLASS: return convert(e, swapped, static_cast<mxLogical*>(to));
    default: return;
  }
}

// The host class of the file's numeric classes 6 (double) to 15 (uint64).
std::optional<mxClassID> numeric_class(std::uint8_t file_class) {
  // The order is the file's numbering: class 9 takes index 3, mxUINT8_CLASS. A change of order
  // would read arrays as the wrong class.
  constexpr mxClassID kNumeric[] = {mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS,   mxUINT8_CLASS, mxINT16_CLASS,
                                    mxUINT16_CLASS, mxINT32_CLASS,  mxUINT32_CLASS, mxINT64_CLASS, mxUINT64_CLASS};
  if (file_class < 6 || file_class > 15) return std::nullopt;
  return kNumeric[file_class - 6];
}

// The element at pos holding count numbers, or (for an empty array) nothing.
Element number_part(const Context& cx, std::span<const std::uint8_t> bytes, std::size_t& pos, const MatrixHeader& h,
                    const std::string& path, const std::string& part) {
  // An empty array may end without a data element. Where one is present, it is still read and
  // checked below.
  if (h.count == 0 && pos >= bytes.size()) return {kDouble, {}};
  const Element e = next_element(cx, bytes, pos, path, part);
  if (!is_number_type(e.type))
    cx.damaged(path, part + " has data type " + std::to_string(e.type) + ", which holds no numbers");
  // Not 0 here, since is_number_type has refused the types without a size; the divisions below
  // depend on that.
  const std::size_t size = type_size(e.type);
  if (e.data.size() % size != 0)
    cx.damaged(path, part + " holds " + std::to_string(e.data.size()) + " bytes, not a whole number of values");
  // The match must be exact. It is what keeps convert_to_class from writing past the array made
  // from these dimensions.
  if (e.data.size() / size != h.count)
    cx.damaged(path, "its size " + size_text(h.dims) + " needs " + with_commas(h.count) + " values, and " + part +
                         " holds " + with_commas(e.data.size() / size));
  return e;
}

ArrayPtr read_numeric(const Context& cx, std::span<const std::uint8_t> bytes, std::size_t pos, const MatrixHeader& h,
                      mxClassID c, const std::string& path) {
  // A logical array is stored under a numeric class with a flag set, so the flag overrides the
  // class. Its complex flag is ignored.
  if (h.logical) c = mxLOGICAL_CLASS;
  const bool complex = h.complex && c != mxLOGICAL_CLASS;
  // The real part has to be read first: the imaginary part is the next element, and pos moves past
  // each one.
  const Element re = number_part(cx, bytes, pos, h, path, "its real part");
  const Element im = complex ? number_part(cx, bytes, pos, h, path, "its imaginary part") : Element{};
  ArrayPtr out = make_array(c, h.dims, complex);
  if (h.count == 0) return out;
  convert_to_class(re, cx.swapped, c, mxGetData(out.get()));
  if (complex) convert_to_class(im, cx.swapped, c, mxGetImagData(out.get()));
  return out;
}

// Codes of UTF-8 text; nullopt for bytes that are not UTF-8 of 16-bit codes.
std::optional<std::u16string> codes_of_utf8(std::span<const std::uint8_t> bytes) {
  std::u16string codes;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t b = bytes[i];
    // A lead byte of a four-byte form gets length 0 and is refused, because its code would not fit
    // in 16 bits.
    const std::size_t length = b < 0x80 ? 1 : (b & 0xe0) == 0xc0 ? 2 : (b & 0xf0) == 0xe0 ? 3 : 0;
    if (length == 0 || i + length > bytes.size()) return std::nullopt;
    // The lead byte gives its low bits and each following byte six more: C3 A9 starts as 3 and
    // becomes 3 << 6 | 0x29 = 0xE9.
    std::uint32_t code = length == 1 ? b : b & (length == 2 ? 0x1f : 0x0f);
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xc0) != 0x80) return std::nullopt;
      code = code << 6 | (bytes[i + k] & 0x3f);
    }
    codes.push_back(static_cast<char16_t>(code));
    i += length;
  }
  return codes;
}

ArrayPtr read_char(const Context& cx, std::span<const std::uint8_t> bytes, std::size_t pos, const MatrixHeader& h,
                   const std::string& path) {
  ArrayPtr out = make_array(mxCHAR_CLASS, h.dims);
  if (h.count == 0 && pos >= bytes.size()) return out;
  const Element e = next_element(cx, bytes, pos, path, "its text");
  std::u16string codes;
  if (e.type == kUtf8) {
    // The number of characters is known only after decoding, so it is compared with the array's
    // size further down, before the copy.
    std::optional<std::u16string> decoded = codes_of_utf8(e.data);
    if (!decoded) cx.damaged(path, "its text is not UTF-8");
    codes = std::move(*decoded);
  } else {
    const std::size_t size = type_size(e.type);
    // What passes is an integer type of 1, 2 or 4 bytes, signed or not, or one of the wider UTF
    // types. Each value is then taken as one character code.
    if (size == 0 || size == 8 || e.type == kSingle)
      cx.damaged(path, "its text has data type " + std::to_string(e.type) + ", which holds no characters");
    if (e.data.size() % size != 0)
      cx.damaged(path, "its text holds " + std::to_string(e.data.size()) + " bytes, not a whole number of characters");
    if (e.data.size() / size != h.count)
      cx.damaged(path, "its size " + size_text(h.dims) + " needs " + with_commas(h.count) +
                           " characters, and its text holds " + with_commas(e.data.size() / size));
    for (std::size_t i = 0; i < h.count; ++i) {
      const std::uint8_t* p = e.data.data() + i * size;
      const std::uint32_t code = size == 1   ? *p
                                 : size == 2 ? load_value<std::uint16_t>(p, cx.swapped)
                                             : load_value<std::uint32_t>(p, cx.swapped);
      // The host's characters have 16 bits, and cutting a larger code down would give another
      // character.
      if (code > 0xffff) cx.damaged(path, "its text holds the code " + std::to_string(code) + ", beyond 16 bits");
      codes.push_back(static_cast<char16_t>(code));
    }
  }
  if (codes.size() != h.count)
    cx.damaged(path, "its size " + size_text(h.dims) + " needs " + with_commas(h.count) +
                         " characters, and its text holds " + with_commas(codes.size()));
  std::copy(codes.begin(), codes.end(), mxGetChars(out.get()));
  return out;
}

// A sparse part of 32-bit indices: row indices or column starts.
Element index_part(const Context& cx, std::span<const std::uint8_t> bytes, std::size_t& pos, const std::string& path,
                   const std::string& part) {
  // Accepts signed and unsigned indices alike; read_sparse loads both as unsigned, so a negative
  // one turns into a huge number and fails its range check.
  const Element e = next_element(cx, bytes, pos, path, part);
  if ((e.type != kInt32 && e.type != kUint32) || e.data.size() % 4 != 0)
    cx.damaged(path, part + " are not 32-bit integers");
  return e;
}

// Value k of a number element, as a double.
double number_at(const Element& e, std::size_t k, bool swapped) {
  // Makes no check of its own: e must be of a number type and hold more than k values. 64-bit
  // integers beyond 2^53 are rounded.
  const std::uint8_t* p = e.data.data() + k * type_size(e.type);
  switch (e.type) {
    case kInt8: return load_value<std::int8_t>(p, swapped);
    case kUint8: return load_value<std::uint8_t>(p, swapped);
    case kInt16: return load_value<std::int16_t>(p, swapped);
    case kUint16: return load_value<std::uint16_t>(p, swapped);
    case kInt32: return load_value<std::int32_t>(p, swapped);
    case kUint32: return load_value<std::uint32_t>(p, swapped);
    case kSingle: return load_value<float>(p, swapped);
    case kDouble: return load_value<double>(p, swapped);
    case kInt64: return static_cast<double>(load_value<std::int64_t>(p, swapped));
    case kUint64: return static_cast<double>(load_value<std::uint64_t>(p, swapped));
    default: return 0;
  }
}

// A sparse matrix, checked before it is made: column starts from 0 that do
// not decrease, as many values as the last says, row indices in range. Rows
// out of order within a column are put in order, and values at one place
// added (as sparse(i, j, v) does).
ArrayPtr read_sparse(const Context& cx, std::span<const std::uint8_t> bytes, std::size_t pos, const MatrixHeader& h,
                     const std::string& path) {
  if (h.dims.size() != 2) cx.damaged(path, "it is sparse with " + std::to_string(h.dims.size()) + " dimensions");
  const std::size_t m = h.dims[0], n = h.dims[1];
  const Element ir = index_part(cx, bytes, pos, path, "its row indices");
  const Element jc = index_part(cx, bytes, pos, path, "its column starts");
  // Reads the column starts without a bounds check. It is first called after the number of starts
  // has been compared with n + 1, so j may run from 0 to n.
  auto start = [&](std::size_t j) {
    return std::size_t{load_value<std::uint32_t>(jc.data.data() + 4 * j, cx.swapped)};
  };
  if (jc.data.size() / 4 != n + 1)
    cx.damaged(path, "it has " + with_commas(n) + " columns and " + with_commas(jc.data.size() / 4) +
                         " column starts, where it needs one more than columns");
  // The last start is the number of values in use. The index and value parts may hold more, which
  // is spare room and ignored, but not fewer.
  const std::size_t count = start(n);
  if (count > ir.data.size() / 4)
    cx.damaged(path, "its columns hold " + with_commas(count) + " values and it has " +
                         with_commas(ir.data.size() / 4) + " row indices");
  const bool logical = h.logical;
  const bool complex = h.complex && !logical;
  Element re, im;
  // A matrix without values may leave its value parts out altogether; re and im then stay empty
  // and are passed over by the check below.
  if (pos < bytes.size() || count != 0) {
    re = next_element(cx, bytes, pos, path, "its values");
    if (complex) im = next_element(cx, bytes, pos, path, "its imaginary parts");
  }
  // The type is tested before the division, so an element whose type has size 0 is refused without
  // dividing by it.
  for (const Element* e : {&re, complex ? &im : nullptr}) {
    if (e == nullptr || (count == 0 && e->data.empty())) continue;
    if (!is_number_type(e->type) || e->data.size() / type_size(e->type) < count)
      cx.damaged(path, "its columns hold " + with_commas(count) + " values, more than its values hold");
  }
  // Together with the next loop this places every column's range within 0 to count, so that the
  // later reads of row indices and values stay inside their parts.
  if (start(0) != 0) cx.damaged(path, "its first column starts at " + with_commas(start(0)) + ", not 0");
  for (std::size_t j = 0; j < n; ++j)
    if (start(j + 1) < start(j))
      cx.damaged(path, "its column " + with_commas(j + 2) + " starts before column " + with_commas(j + 1));
  for (std::size_t k = 0; k < count; ++k)
    if (load_value<std::uint32_t>(ir.data.data() + 4 * k, cx.swapped) >= m)
      cx.damaged(path, "its row index " + with_commas(load_value<std::uint32_t>(ir.data.data() + 4 * k, cx.swapped)) +
                           " is not below its " + with_commas(m) + " rows");
  // Room for at least one value is asked for even when the matrix has none.
  ArrayPtr out(logical ? mxCreateSparseLogicalMatrix_730(m, n, std::max<std::size_t>(count, 1))
                       : mxCreateSparse_730(m, n, std::max<std::size_t>(count, 1), complex ? mxCOMPLEX : mxREAL));
  std::size_t* rows = mxGetIr_730(out.get());
  std::size_t* starts = mxGetJc_730(out.get());
  struct Entry {
    std::size_t row, k;  // k: the value's place in the file
  };
  // One buffer serves all columns, cleared for each, so it is allocated again only when a column
  // is longer than those before.
  std::vector<Entry> column;
  std::size_t kept = 0;  // values placed so far
  for (std::size_t j = 0; j < n; ++j) {
    column.clear();
    for (std::size_t k = start(j); k < start(j + 1); ++k)
      column.push_back({load_value<std::uint32_t>(ir.data.data() + 4 * k, cx.swapped), k});
    // The sort is stable, so values at one place are added in the order of the file, which can
    // matter to the rounding of the sum.
    std::stable_sort(column.begin(), column.end(), [](const Entry& a, const Entry& b) { return a.row < b.row; });
    for (std::size_t c = 0; c < column.size(); ++c) {
      // A new place is taken only when the row changes. Rows 3, 1, 3 with values 5, 2, 4 sort to
      // 1, 3, 3 and are stored as row 1 with 2 and row 3 with 9. The additions rely on the new
      // array's values starting at 0.
      if (c == 0 || column[c].row != column[c - 1].row) rows[kept++] = column[c].row;
      const double value = number_at(re, column[c].k, cx.swapped);
      if (logical) {
        // Logical values at one place are joined with or, since a sum has no meaning for them.
        mxGetLogicals(out.get())[kept - 1] = mxGetLogicals(out.get())[kept - 1] || value != 0;
      } else {
        mxGetPr(out.get())[kept - 1] += value;
        if (complex) mxGetPi(out.get())[kept - 1] += number_at(im, column[c].k, cx.swapped);
      }
    }
    // Column j ends where the next one begins. The count is of places kept, which is less than the
    // file's own start when duplicates were merged. starts[0] is not written and relies on being 0
    // from the start.
    starts[j + 1] = kept;
  }
  return out;
}

// Declared early because the recursion goes around: read_nested calls read_array, which calls the
// cell and struct readers, which call read_nested.
ArrayPtr read_nested(const Context& cx, const Element& e, const std::string& path, int depth);

ArrayPtr read_cell(const Context& cx, std::span<const std::uint8_t> bytes, std::size_t pos, const MatrixHeader& h,
                   const std::string& path, int depth) {
  // Each cell takes at least a tag.
  if (h.count > (bytes.size() - pos) / kTagBytes)
    cx.damaged(path, "its size " + size_text(h.dims) + " needs " + with_commas(h.count) + " cells, more than its " +
                         with_commas(bytes.size() - pos) + " bytes can hold");
  // Made only after the count is known to fit the bytes left, so that a damaged size does not
  // cause a huge allocation.
  ArrayPtr out = make_array(mxCELL_CLASS, h.dims);
  for (std::size_t i = 0; i < h.count; ++i) {
    // The path grows with each level and counts from 1 as the language does, so a refusal can name
    // c{3}{1}.
    const std::string where = path + "{" + std::to_string(i + 1) + "}";
    const Element e = next_element(cx, bytes, pos, where, "its array");
    // release gives the element up to the cell, which owns it from here on.
    mxSetCell_730(out.get(), i, read_nested(cx, e, where, depth + 1).release());
  }
  return out;
}

ArrayPtr read_struct(const Context& cx, std::span<const std::uint8_t> bytes, std::size_t pos, const MatrixHeader& h,
                     const std::string& path, int depth) {
  const Element length = next_element(cx, bytes, pos, path, "its field name length");
  if (length.type != kInt32 || length.data.size() != 4)
    cx.damaged(path, "its field name length is not a 32-bit integer");
  // The width of one name slot. Every field name has a slot of this size: 64 bytes of names with a
  // width of 32 are two fields.
  const auto room = load_value<std::int32_t>(length.data.data(), cx.swapped);
  const Element names = next_element(cx, bytes, pos, path, "its field names");
  if (names.type != kInt8 && names.type != kUint8) cx.damaged(path, "its field names are not text");
  // A width of 0 or less is accepted only when there are no names. Testing it first also keeps the
  // remainder from dividing by 0.
  if (room <= 0 ? !names.data.empty() : names.data.size() % static_cast<std::size_t>(room) != 0)
    cx.damaged(path, "its field names do not fill whole slots of " + std::to_string(room) + " bytes");
  const std::size_t fields = room <= 0 ? 0 : names.data.size() / static_cast<std::size_t>(room);
  std::vector<std::string> field_names;
  for (std::size_t f = 0; f < fields; ++f) {
    const auto slot = names.data.subspan(f * static_cast<std::size_t>(room), static_cast<std::size_t>(room));
    // A name ends at its first zero byte, or fills the slot when there is none.
    const std::string name(slot.begin(), std::find(slot.begin(), slot.end(), 0));
    if (!is_module_name(name))
      cx.damaged(path, "its field '" + name + "' has no valid name (a letter, then letters, digits or _, at most 63)");
    if (std::find(field_names.begin(), field_names.end(), name) != field_names.end())
      cx.damaged(path, "it names the field '" + name + "' twice");
    field_names.push_back(name);
  }
  // Each field of each element takes at least a tag.
  if (fields != 0 && h.count > (bytes.size() - pos) / kTagBytes / fields)
    cx.damaged(path, "its size " + size_text(h.dims) + " with " + std::to_string(fields) +
                         " fields needs more than its " + with_commas(bytes.size() - pos) + " bytes can hold");
  // Filled after field_names is complete: while that vector still grew, its strings could move and
  // leave these pointers dangling.
  std::vector<const char*> pointers;
  for (const std::string& name : field_names) pointers.push_back(name.c_str());
  ArrayPtr out(mxCreateStructArray_730(h.dims.size(), h.dims.data(), static_cast<int>(fields), pointers.data()));
  // Without fields, any number of elements holds nothing to read.
  for (std::size_t i = 0; fields != 0 && i < h.count; ++i)
    for (std::size_t f = 0; f < fields; ++f) {
      // The element's number is left out for a single struct: s.f, but s(2).f in an array. All
      // fields of one element come before those of the next.
      const std::string where = path + (h.count == 1 ? "" : "(" + std::to_string(i + 1) + ")") + "." + field_names[f];
      const Element e = next_element(cx, bytes, pos, where, "its array");
      mxSetFieldByNumber_730(out.get(), i, static_cast<int>(f), read_nested(cx, e, where, depth + 1).release());
    }
  return out;
}

// The array whose header is read up to pos of its element's data.
ArrayPtr read_array(const Context& cx, std::span<const std::uint8_t> bytes, std::size_t pos, const MatrixHeader& h,
                    const std::string& path, int depth) {
  // Numeric classes go first; the switch handles the others. pos must stand just after the header,
  // where the parts of each class begin.
  if (const std::optional<mxClassID> c = numeric_class(h.file_class)) return read_numeric(cx, bytes, pos, h, *c, path);
  switch (h.file_class) {
    case kCellClass: return read_cell(cx, bytes, pos, h, path, depth);
    case kStructClass: return read_struct(cx, bytes, pos, h, path, depth);
    case kCharClass: return read_char(cx, bytes, pos, h, path);
    case kSparseClass: return read_sparse(cx, bytes, pos, h, path);
    case kObjectClass:
    case kOpaqueClass:
      // Refused as something the host does not support, not as damage, because the file itself may
      // be in order.
      throw RunError("The variable '" + path + "' is an object, which this host cannot read from a data file.");
    case kFunctionClass:
      throw RunError("The variable '" + path + "' is a function handle, which this host cannot read from a data file.");
    default: cx.damaged(path, "its class " + std::to_string(h.file_class) + " is not one a data file holds");
  }
}

// An array inside a cell or struct: an element of its own, empty for [].
ArrayPtr read_nested(const Context& cx, const Element& e, const std::string& path, int depth) {
  if (e.type != kMatrix) cx.damaged(path, "it has data type " + std::to_string(e.type) + ", not that of an array");
  if (e.data.empty()) return make_array(mxDOUBLE_CLASS, Dims{0, 0});
  // A variable itself is read at depth 0 and each cell or struct adds 1, so the recursion ends at
  // depth 200. Empty arrays return before this and are accepted at any depth.
  if (depth >= kDeepestNesting)
    cx.damaged(path, "its cells and structs nest more than " + std::to_string(kDeepestNesting) + " deep");
  std::size_t pos = 0;
  const MatrixHeader h = read_header(cx, e.data, pos, path);
  return read_array(cx, e.data, pos, h, path, depth);
}

// The name of the array in bytes, or "" when bytes cut it off or damage it.
std::string name_in(const Context& cx, std::span<const std::uint8_t> bytes) {
  // Serves error messages and the choice of variables by name, so bytes that end early are
  // expected: the refusal is swallowed and an empty name returned.
  try {
    std::size_t pos = 0;
    return read_header(cx, bytes, pos, "").name;
  } catch (const RunError&) {
    return "";
  }
}

// Owns a zlib stream for one compressed element. ready tells whether it was set up and so whether
// it must be ended. It is not copied, because two objects would end the same stream, and the
// compressed bytes must outlive it.
struct Inflater {
  z_stream stream{};
  bool ready = false;
  Inflater(std::span<const std::uint8_t> compressed) {
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    ready = inflateInit(&stream) == Z_OK;
  }
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  // Inflates into out from its size to at most limit bytes; the status of the last step.
  int into(std::vector<std::uint8_t>& out, std::size_t limit) {
    // The stream keeps its place between calls, so a second call with a higher limit goes on where
    // the first one stopped.
    int status = Z_OK;
    while (out.size() < limit && status == Z_OK) {
      const std::size_t had = out.size();
      // The buffer at most doubles at each step, so memory follows what really inflates rather
      // than what the file claims. For a limit of 20,000 the sizes are 4,096, 8,192, 16,384 and
      // 20,000.
      const std::size_t step = std::min<std::size_t>({limit - had, std::max<std::size_t>(had, 4096), 1u << 30});
      out.resize(had + step);
      stream.next_out = out.data() + had;
      stream.avail_out = static_cast<uInt>(step);
      status = inflate(&stream, Z_NO_FLUSH);
      // Cuts the buffer back to the bytes written, so out.size() always tells how much has been
      // inflated.
      out.resize(had + step - stream.avail_out);
      if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // the input ran out
    }
    return status;
  }
};

// The array element a compressed element holds, inflated. Its tag says how
// many bytes it has, which deflate must be able to make of the compressed
// bytes; a stream that ends short of them, goes on past them or fails its
// check is refused. With head_only, only the first bytes (enough for the
// name) are inflated.
std::vector<std::uint8_t> inflate_array(Context& cx, std::span<const std::uint8_t> compressed, bool head_only) {
  Inflater inflater(compressed);
  if (!inflater.ready) cx.refuse("there is not enough memory to inflate " + cx.unnamed);
  std::vector<std::uint8_t> out;
  // The tag is inflated alone because the length in it sets the limit for the rest.
  int status = inflater.into(out, kTagBytes);
  if (out.size() < kTagBytes)
    cx.refuse("the compressed data of " + cx.unnamed + " is damaged" +
              (status == Z_DATA_ERROR ? "" : ": it ends before the tag of its array"));
  const auto type = load_value<std::uint32_t>(out.data(), cx.swapped);
  const std::size_t bytes = load_value<std::uint32_t>(out.data() + 4, cx.swapped);
  if (type != kMatrix)
    cx.refuse("the compressed data of " + cx.unnamed + " holds data type " + std::to_string(type) + ", not an array");
  // Done before inflating the body. 100 compressed bytes may claim up to 104,231 bytes, as the
  // division rounds down; from 104,232 on the claim is refused.
  if (bytes / kMostInflatedPerByte > compressed.size())
    cx.refuse("the compressed data of " + cx.unnamed + " claims " + with_commas(bytes) + " bytes, more than its " +
              with_commas(compressed.size()) + " bytes can inflate to");
  const std::size_t needed = kTagBytes + bytes;
  // The limit counts the 8 bytes of the tag already in out, which is why needed includes them.
  status = inflater.into(out, head_only ? std::min(needed, kHeadBytes) : needed);
  if (status == Z_MEM_ERROR) cx.refuse("there is not enough memory to inflate " + cx.unnamed);
  const std::span<const std::uint8_t> array = std::span(out).subspan(kTagBytes);
  // Looked up before the status is judged, so that the refusals below can give the variable's name
  // instead of its place in the file.
  const std::string name = name_in(cx, array);
  if (!name.empty()) cx.unnamed = "variable '" + name + "'";
  if (status == Z_DATA_ERROR || status == Z_NEED_DICT)
    cx.refuse("the compressed data of " + cx.unnamed + " is damaged (" +
              (inflater.stream.msg != nullptr ? inflater.stream.msg : "it is not a zlib stream") + ")");
  // The head may be cut off anywhere after the tag, so callers can use it for the name but not for
  // the data.
  if (head_only) return out;
  if (out.size() < needed)
    cx.refuse("the compressed data of " + cx.unnamed + " inflates to " + with_commas(out.size()) + " of the " +
              with_commas(needed) + " bytes it claims");
  // All claimed bytes are there, but zlib has not yet reported the end of the stream. Asking for
  // one byte more makes it read and test the check sum, and shows whether data goes on past the
  // claim.
  if (status != Z_STREAM_END) {
    std::vector<std::uint8_t> more;
    status = inflater.into(more, 1);
    if (!more.empty())
      cx.refuse("the compressed data of " + cx.unnamed + " inflates past the " + with_commas(needed) +
                " bytes it claims");
    if (status == Z_DATA_ERROR)
      cx.refuse("the compressed data of " + cx.unnamed + " is damaged (" +
                (inflater.stream.msg != nullptr ? inflater.stream.msg : "its check fails") + ")");
    if (status != Z_STREAM_END)
      cx.refuse("the compressed data of " + cx.unnamed + " is damaged: it ends before its check sum");
  }
  return out;
}

}  // namespace

// With no names given, every variable is read; otherwise the others are skipped, and a name the
// file lacks is simply absent from the result. Values come in the order of the file.
NamedValues read_mat5(const std::string& file, std::span<const std::uint8_t> bytes,
                      const std::vector<std::string>& names) {
  // The caller must pass at least the 128 bytes of the header, as bytes 116 to 127 are read before
  // any length is tested. MI in the last two marks a big-endian file and anything else is taken as
  // little-endian; values are swapped when that differs from the machine.
  const bool big_endian = bytes[126] == 'M' && bytes[127] == 'I';
  Context cx{file, big_endian != (std::endian::native == std::endian::big), ""};
  // A subsystem's data (for objects), where the header gives its place, is no variable.
  std::size_t subsystem = 0;
  // Blanks or zeros in this field mean that there is no subsystem. The place then stays 0, which
  // no element has, since the first one starts at byte 128.
  if (std::any_of(bytes.begin() + 116, bytes.begin() + 124, [](std::uint8_t b) { return b != ' ' && b != 0; }))
    subsystem = load_value<std::uint64_t>(bytes.data() + 116, cx.swapped);
  NamedValues values;
  std::size_t pos = kHeaderBytes;
  while (pos < bytes.size()) {
    cx.unnamed = "the variable at byte " + with_commas(pos);
    const std::size_t left = bytes.size() - pos;
    if (left < kTagBytes) cx.refuse("the file ends " + std::to_string(left) + " bytes into the tag of " + cx.unnamed);
    const auto type = load_value<std::uint32_t>(bytes.data() + pos, cx.swapped);
    const std::size_t length = load_value<std::uint32_t>(bytes.data() + pos + 4, cx.swapped);
    // Cut to what the file still holds, so that the name can be looked up even when the variable
    // is incomplete.
    const std::span<const std::uint8_t> data = bytes.subspan(pos + kTagBytes, std::min(length, left - kTagBytes));
    if (type != kMatrix && type != kCompressed)
      cx.refuse(cx.unnamed + " has data type " + std::to_string(type) + ", which is neither an array nor compressed");
    if (length > left - kTagBytes) {
      // The variable is lost in any case; this only tries to find its name for the message. Where
      // that fails too, the message tells the variable by its place.
      const std::string name = type == kMatrix ? name_in(cx, data) : [&] {
        try {
          std::vector<std::uint8_t> head = inflate_array(cx, data, true);
          return name_in(cx, std::span(head).subspan(kTagBytes));
        } catch (const RunError&) {
          return std::string();
        }
      }();
      if (!name.empty()) cx.unnamed = "variable '" + name + "'";
      cx.refuse("the file ends after " + with_commas(left) + " of the " + with_commas(kTagBytes + length) +
                " bytes that " + cx.unnamed + " needs");
    }
    // An array is padded to a multiple of 8 bytes, while a compressed element is followed directly
    // by the next: length 13 advances by 8 + 16 for the first and 8 + 13 for the second.
    const std::size_t next =
        pos + kTagBytes + (type == kMatrix ? std::min((length + 7) / 8 * 8, left - kTagBytes) : length);
    if (pos == subsystem) {
      pos = next;
      continue;
    }
    // Declared outside the branch because array may point into it until the variable has been
    // read.
    std::vector<std::uint8_t> inflated;
    std::span<const std::uint8_t> array = data;
    if (type == kCompressed) {
      // With names given, at most the first 64 KiB are inflated to learn the name, so that a large
      // variable nobody asked for costs little. One that is wanted is inflated again from the
      // beginning.
      if (!names.empty()) {
        std::vector<std::uint8_t> head = inflate_array(cx, data, true);
        const std::string name = name_in(cx, std::span(head).subspan(kTagBytes));
        if (std::find(names.begin(), names.end(), name) == names.end()) {
          pos = next;
          continue;
        }
      }
      inflated = inflate_array(cx, data, false);
      array = std::span(inflated).subspan(kTagBytes);
    }
    std::size_t at = 0;
    // The empty path makes refusals use cx.unnamed, as the name is known only once this returns.
    const MatrixHeader h = read_header(cx, array, at, "");
    // This is where uncompressed variables are chosen by name; compressed ones have already passed
    // the same test.
    if (!names.empty() && std::find(names.begin(), names.end(), h.name) == names.end()) {
      pos = next;
      continue;
    }
    if (h.name.empty()) cx.refuse(cx.unnamed + " has no name");
    if (!is_module_name(h.name))
      cx.refuse("its variable '" + h.name + "' has no valid name (a letter, then letters, digits or _, at most 63)");
    // Compared with the variables kept so far, so a repeated name that was not asked for goes
    // unnoticed.
    if (std::any_of(values.begin(), values.end(), [&](const auto& v) { return v.first == h.name; }))
      cx.refuse("it holds two variables named '" + h.name + "'");
    // at now stands just after the header, and the variable's name starts the path that its nested
    // parts extend.
    values.emplace_back(h.name, share(read_array(cx, array, at, h, h.name, 0)));
    pos = next;
  }
  return values;
}

}  // namespace mexhost::lang
