/*
 * Turns a value into the text shown for it, either after its name or alone. Both entry points
 * first settle the kinds that have their own layout, such as function handles, structs and empty
 * values, then hand the rest to one writer. On construction the writer picks a single number
 * format for the whole array and turns its elements into text; pages are then laid out from those
 * texts, so columns line up and all pages share one scale. The results are returned as strings,
 * and nothing here prints or changes the value.
 */
#include "display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "function_handles.h"
#include "mx_host.h"
#include "sparse_values.h"
#include "struct_display.h"
#include "value.h"

namespace mexhost::lang {

namespace {

// Scaled divides the elements by one common power of ten, shown once above the rows; exponent
// writes the power into the number itself.
enum class Style { whole, fixed, scaled, exponent };

struct NumberFormat {
  Style style = Style::whole;
  int exponent = 0;  // of the common scale
  int decimals = 4;
  bool plain_zeros = false;  // an exact zero shows as "0" among fractions
};

// The format must take a precision and a double, hence the cast. The formats chosen below keep
// finite values short enough for the buffer: whole stays under 1e10 and fixed under 1000.
std::string printed(const char* format, int decimals, long double v) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, decimals, static_cast<double>(v));
  return buffer;
}

// Two conversions, because unsigned 64-bit values above the signed maximum would not fit a long
// long.
std::string integer_text(long double v) {
  if (v < 0) return std::to_string(static_cast<long long>(v));
  return std::to_string(static_cast<unsigned long long>(v));
}

// Picks one format from the largest finite magnitude, over real and imaginary parts alike. With
// short digits, [0.5 1234.5] has largest 1234.5, which is not below 1000, so it is scaled with
// exponent 3 and shows 0.0005 and 1.2345. Classes other than double and single keep the default,
// since their values are written as integers.
NumberFormat choose_format(const mxArray* a, const DisplayFormat& display) {
  NumberFormat f;
  const mxClassID c = mxGetClassID(a);
  if (c != mxDOUBLE_CLASS && c != mxSINGLE_CLASS) return f;
  f.decimals = !display.long_digits ? 4 : c == mxSINGLE_CLASS ? 7 : 15;
  const bool complex = mxIsComplex(a);
  const std::size_t n = mxGetNumberOfElements(a);
  long double largest = 0;
  bool whole = true;
  for (std::size_t i = 0; i < n; ++i) {
    for (long double v : {real_at(a, i), imag_at(a, i)}) {
      // NaN and Inf neither widen the range nor stop an array from counting as whole, so [1 NaN 3]
      // still shows without decimals.
      if (!is_finite_value(v)) continue;
      largest = std::max(largest, std::fabs(v));
      if (v != std::floor(v)) whole = false;
    }
  }
  // Complex values skip this even when whole, so 1+2i shows as 1.0000 + 2.0000i.
  if (whole && !complex && largest < 1e10) return f;
  const long double high = display.long_digits ? 100 : 1000;
  if (largest < high && (largest >= 1e-3 || largest == 0)) {
    f.style = Style::fixed;
  } else if (n == 1) {
    f.style = Style::exponent;
  } else {
    f.style = Style::scaled;
    // The logarithm is finite here, because a largest value of zero has already been taken by the
    // whole or fixed style.
    f.exponent = static_cast<int>(std::floor(std::log10(static_cast<double>(largest))));
  }
  // In a real array, [0 1.5] shows 0 and 1.5000.
  f.plain_zeros = n > 1 && !complex;
  return f;
}

std::string number_text(long double v, mxClassID c, const NumberFormat& f) {
  if (is_nan_value(v)) return "NaN";
  if (is_inf_value(v)) return v < 0 ? "-Inf" : "Inf";
  if (c != mxDOUBLE_CLASS && c != mxSINGLE_CLASS) return integer_text(v);
  // Negative zero equals zero too, so in these cases it loses its sign.
  if (v == 0 && (f.plain_zeros || f.style == Style::whole)) return "0";
  switch (f.style) {
    case Style::whole: return printed("%.*f", 0, v);
    case Style::fixed: return printed("%.*f", f.decimals, v);
    case Style::exponent: return printed("%.*e", f.decimals, v);
    case Style::scaled: return printed("%.*f", f.decimals, v / std::pow(10.0L, f.exponent));
  }
  return "";
}

std::string pad_left(const std::string& s, std::size_t width) {
  return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}
std::string pad_right(const std::string& s, std::size_t width) {
  return s + std::string(width > s.size() ? width - s.size() : 0, ' ');
}

// Every element's text, real and imaginary parts apart, so that columns align.
struct NumberTexts {
  std::vector<std::string> real, imag;  // imag: "+ 2" or "- 2", empty for real arrays
  std::size_t real_width = 0, imag_width = 0;
};

// The width of the imaginary part is measured before its sign is added; number_entry makes up the
// difference.
NumberTexts number_texts(const mxArray* a, const NumberFormat& f) {
  NumberTexts t;
  const mxClassID c = mxGetClassID(a);
  const bool complex = mxIsComplex(a);
  const std::size_t n = mxGetNumberOfElements(a);
  for (std::size_t i = 0; i < n; ++i) {
    t.real.push_back(number_text(real_at(a, i), c, f));
    t.real_width = std::max(t.real_width, t.real.back().size());
    if (!complex) continue;
    long double im = imag_at(a, i);
    // The sign is split off so that it can stand apart from the digits. The sign bit also catches
    // negative zero, while a NaN gets a plus whatever its sign bit says.
    bool negative = std::signbit(im) && !is_nan_value(im);
    t.imag.push_back(number_text(negative ? -im : im, c, f));
    t.imag_width = std::max(t.imag_width, t.imag.back().size());
    t.imag.back() = std::string(negative ? "- " : "+ ") + t.imag.back();
  }
  return t;
}

std::string number_entry(const NumberTexts& t, std::size_t i, bool aligned) {
  std::string s = aligned ? pad_left(t.real[i], t.real_width) : t.real[i];
  // The 3 covers the sign, the space after it and the i. Padding goes after the i, which stays
  // next to its digits.
  if (!t.imag.empty()) s += " " + (aligned ? pad_right(t.imag[i] + "i", t.imag_width + 3) : t.imag[i] + "i");
  return s;
}

std::string scale_line(const NumberFormat& f) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "  1.0e%+03d *\n", f.exponent);
  return buffer;
}

// Only a 0x0 double shows as []; other empty values name their shape and class.
bool is_empty_matrix(const mxArray* a) {
  return mxGetClassID(a) == mxDOUBLE_CLASS && mxGetNumberOfDimensions_730(a) == 2 && mxGetM(a) == 0 && mxGetN(a) == 0;
}

// What a cell shows for one element: a scalar or a text row itself, else its shape and class.
std::string element_summary(const mxArray* e) {
  // A cell element that was never set is a null pointer, and it reads as an empty double.
  if (e == nullptr) return "{0x0 double}";
  if (const FunctionHandle* h = function_handle_of(e)) return "{" + handle_text(*h) + "}";
  const mxClassID c = mxGetClassID(e);
  if (c == mxCHAR_CLASS && mxGetNumberOfDimensions_730(e) == 2 && mxGetM(e) == 1 && mxGetN(e) > 0)
    return "{'" + text_of(e) + "'}";
  if (is_numeric_like(c) && c != mxCHAR_CLASS && is_scalar(e)) {
    // Uses the default format, so format long does not reach numbers inside cells.
    NumberTexts t = number_texts(e, choose_format(e, DisplayFormat{}));
    return "{[" + number_entry(t, 0, false) + "]}";
  }
  return "{" + shape_text(e) + " " + class_name_of(e) + "}";
}

// "  int8", "  1x3 logical array": integer and logical values say their class.
std::string class_header(const mxArray* a) {
  const mxClassID c = mxGetClassID(a);
  if (!is_integer_class(c) && c != mxLOGICAL_CLASS) return "";
  const std::string name = class_name_of(a);
  if (is_scalar(a)) return "  " + name + "\n";
  std::string kind = "array";
  if (c != mxLOGICAL_CLASS && mxGetNumberOfDimensions_730(a) == 2)
    kind = mxGetM(a) == 1 ? "row vector" : mxGetN(a) == 1 ? "column vector" : "matrix";
  return "  " + shape_text(a) + " " + name + " " + kind + "\n";
}

// The rows of one page (first two dimensions), each line ending in "\n".
class PageWriter {
 public:
  // Formats the whole array up front, not page by page, so that every page gets the same decimals,
  // scale and column widths.
  PageWriter(const mxArray* a, const DisplayFormat& display) : a_(a), class_(mxGetClassID(a)), display_(display) {
    if (class_ == mxCELL_CLASS) {
      const std::size_t n = mxGetNumberOfElements(a);
      for (std::size_t i = 0; i < n; ++i) summaries_.push_back(element_summary(mxGetCell_730(a, i)));
    } else if (class_ != mxCHAR_CLASS) {
      format_ = choose_format(a, display);
      texts_ = number_texts(a, format_);
    }
  }

  // start is the index of the page's first element, a multiple of the page size.
  std::string page(std::size_t start, bool quoted) const {
    if (class_ == mxCHAR_CLASS) return text_page(start, quoted);
    const std::size_t m = mxGetM(a_);
    // Taken from the dimensions because mxGetN multiplies together all dimensions after the first,
    // which would count the columns of every page.
    const std::size_t n = mxGetDimensions_730(a_)[1];
    // Each column's entries, already spaced: "   1.5000" or "    {'ab'}   ".
    std::vector<std::vector<std::string>> columns(n, std::vector<std::string>(m));
    std::vector<std::size_t> widths(n, 0);
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t r = 0; r < m; ++r) {
        // Elements are stored column by column: in a page of 2 rows starting at 4, row 1 of column
        // 2 is element 4 + 1 + 2 * 2 = 9.
        const std::size_t i = start + r + j * m;
        columns[j][r] = class_ == mxCELL_CLASS ? "    " + summaries_[i] : "   " + number_entry(texts_, i, true);
        widths[j] = std::max(widths[j], columns[j][r].size());
      }
    }
    std::string out;
    if (format_.style == Style::scaled) out += scale_line(format_);
    for (std::size_t first = 0; first < n;) {
      // A group takes its first column even if that alone is wider than the terminal, so the loop
      // always advances. At width 80, columns 9 wide go 8 to a group, as a ninth would make 81.
      std::size_t last = first, used = widths[first];
      while (last + 1 < n && used + widths[last + 1] <= display_.width) used += widths[++last];
      // Titles appear only when the columns need more than one group.
      if (first != 0 || last + 1 < n) out += group_title(first, last);
      for (std::size_t r = 0; r < m; ++r) {
        std::string line;
        for (std::size_t j = first; j <= last; ++j) line += pad_right(columns[j][r], widths[j]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
      }
      first = last + 1;
    }
    return out;
  }

  // A scalar or text row fits after "name = ".
  bool fits_one_line() const {
    if (class_ == mxCHAR_CLASS) return mxGetNumberOfDimensions_730(a_) == 2 && mxGetM(a_) == 1;
    return class_ != mxCELL_CLASS && is_scalar(a_);
  }

  std::string one_line(bool quoted) const {
    if (class_ == mxCHAR_CLASS) return quoted ? "'" + text_of(a_) + "'" : text_of(a_);
    // No scale line is needed, since choose_format never scales a single element.
    return number_entry(texts_, 0, false);
  }

 private:
  static std::string group_title(std::size_t first, std::size_t last) {
    if (first == last) return "  Column " + std::to_string(first + 1) + "\n";
    return "  Columns " + std::to_string(first + 1) + " through " + std::to_string(last + 1) + "\n";
  }

  std::string text_page(std::size_t start, bool quoted) const {
    const std::size_t m = mxGetM(a_);
    const std::size_t n = mxGetDimensions_730(a_)[1];
    const mxChar* codes = mxGetChars(a_);
    std::string out;
    for (std::size_t r = 0; r < m; ++r) {
      std::vector<mxChar> row;
      for (std::size_t j = 0; j < n; ++j) row.push_back(codes[start + r + j * m]);
      std::string text = utf8_from_codes(row.data(), row.size());
      out += quoted ? "    '" + text + "'\n" : text + "\n";
    }
    return out;
  }

  // Not owned: the array must outlive the writer.
  const mxArray* a_;
  mxClassID class_;
  DisplayFormat display_;
  // Stays at its default for cells and text, so page adds no scale line to a cell.
  NumberFormat format_;
  NumberTexts texts_;
  std::vector<std::string> summaries_;
};

// "(:,:,2,3)" for page number page, counted from 0.
std::string page_label(const Dims& dims, std::size_t page) {
  std::string label = "(:,:";
  for (std::size_t k = 2; k < dims.size(); ++k) {
    // Peels off one subscript at a time, the third dimension varying fastest. With trailing
    // dimensions 2 and 3, page 5 gives 5 % 2 + 1 = 2, then 2 % 3 + 1 = 3.
    label += "," + std::to_string(page % dims[k] + 1);
    page /= dims[k];
  }
  return label + ")";
}

// The array must have elements, or the page size could be zero and the division below would fail;
// both callers deal with such empty values first.
std::string pages(std::string_view name, const mxArray* a, const PageWriter& writer) {
  const Dims dims = dims_of(a);
  const std::size_t page_size = dims[0] * dims[1];
  const std::size_t count = mxGetNumberOfElements(a) / page_size;
  std::string out;
  for (std::size_t p = 0; p < count; ++p) {
    out += std::string(name) + page_label(dims, p) + " =\n";
    out += writer.page(p * page_size, true);
  }
  return out;
}

}  // namespace

std::string display(std::string_view name, const mxArray* a, const DisplayFormat& format) {
  const std::string prefix = std::string(name) + " =";
  if (const FunctionHandle* h = function_handle_of(a))
    return prefix + "\n  function_handle with value:\n    " + handle_text(*h) + "\n";
  // Comes before the test for an empty matrix, so a 0x0 sparse value is also left to the sparse
  // display.
  if (mxIsSparse(a)) return sparse_display(name, a, format);
  if (is_empty_matrix(a)) return prefix + " []\n";
  if (mxIsStruct(a)) return struct_display(name, a);
  // A char row with no columns is let through, and the writer shows it as ''.
  if (mxGetNumberOfElements(a) == 0 &&
      !(mxGetClassID(a) == mxCHAR_CLASS && mxGetM(a) == 1 && mxGetNumberOfDimensions_730(a) == 2))
    return prefix + " " + shape_text(a) + " empty " + class_name_of(a) + "\n";
  PageWriter writer(a, format);
  const std::string header = class_header(a);
  // Each page carries the name in its own label, so the bare prefix is needed only to introduce a
  // class header.
  if (mxGetNumberOfDimensions_730(a) > 2)
    return (header.empty() ? "" : prefix + "\n" + header) + pages(name, a, writer);
  // An integer or logical scalar has a header, so it takes the longer form with its class above
  // the number.
  if (writer.fits_one_line() && header.empty()) return prefix + " " + writer.one_line(true) + "\n";
  return prefix + "\n" + header + writer.page(0, true);
}

std::string disp_text(const mxArray* a, const DisplayFormat& format) {
  if (const FunctionHandle* h = function_handle_of(a)) return handle_text(*h) + "\n";
  if (mxGetNumberOfElements(a) == 0) return "";
  if (mxIsStruct(a)) return struct_disp_text(a);
  PageWriter writer(a, format);
  if (mxGetNumberOfDimensions_730(a) > 2) return pages("", a, writer);
  // No class header is made here, so an integer scalar stays on one line.
  if (writer.fits_one_line()) return writer.one_line(false) + "\n";
  return writer.page(0, false);
}

}  // namespace mexhost::lang
