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

enum class Style { whole, fixed, scaled, exponent };

struct NumberFormat {
  Style style = Style::whole;
  int exponent = 0;       // of the common scale
  long double scale = 1;  // 10^exponent
  int decimals = 4;
  bool plain_zeros = false;  // an exact zero shows as "0" among fractions
};

std::string printed(const char* format, int decimals, long double v) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, decimals, static_cast<double>(v));
  return buffer;
}

std::string integer_text(long double v) {
  if (v < 0) return std::to_string(static_cast<long long>(v));
  return std::to_string(static_cast<unsigned long long>(v));
}

NumberFormat choose_format(const mxArray* a, const DisplayFormat& display) {
  NumberFormat f;
  const mxClassID c = mxGetClassID(a);
  if (c != mxDOUBLE_CLASS && c != mxSINGLE_CLASS) return f;
  f.decimals = !display.long_digits ? 4 : c == mxSINGLE_CLASS ? 7 : 15;
  const bool complex = mxIsComplex(a);
  const std::size_t n = mxGetNumberOfElements(a);
  long double largest = 0;
  bool whole = true;
  InterruptPoll poll;
  for (std::size_t i = 0; i < n; ++i) {
    poll.tick();
    for (long double v : {real_at(a, i), imag_at(a, i)}) {
      if (!is_finite_value(v)) continue;
      largest = std::max(largest, std::fabs(v));
      if (v != std::floor(v)) whole = false;
    }
  }
  if (whole && !complex && largest < 1e10) return f;
  const long double high = display.long_digits ? 100 : 1000;
  if (largest < high && (largest >= 1e-3 || largest == 0)) {
    f.style = Style::fixed;
  } else if (n == 1) {
    f.style = Style::exponent;
  } else {
    f.style = Style::scaled;
    f.exponent = static_cast<int>(std::floor(std::log10(static_cast<double>(largest))));
    f.scale = std::pow(10.0L, f.exponent);
  }
  f.plain_zeros = n > 1 && !complex;
  return f;
}

std::string number_text(long double v, mxClassID c, const NumberFormat& f) {
  if (is_nan_value(v)) return "NaN";
  if (is_inf_value(v)) return v < 0 ? "-Inf" : "Inf";
  if (c != mxDOUBLE_CLASS && c != mxSINGLE_CLASS) return integer_text(v);
  if (v == 0 && (f.plain_zeros || f.style == Style::whole)) return "0";
  switch (f.style) {
    case Style::whole: return printed("%.*f", 0, v);
    case Style::fixed: return printed("%.*f", f.decimals, v);
    case Style::exponent: return printed("%.*e", f.decimals, v);
    case Style::scaled: return printed("%.*f", f.decimals, v / f.scale);
  }
  return "";
}

std::string pad_left(const std::string& s, std::size_t width) {
  return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}
std::string pad_right(const std::string& s, std::size_t width) {
  return s + std::string(width > s.size() ? width - s.size() : 0, ' ');
}

// The elements' texts, made again each time one is shown: a pass over the
// values measures the widest real and imaginary parts, so that columns align
// without keeping a text per element.
class NumberEntries {
 public:
  NumberEntries() = default;
  NumberEntries(const mxArray* a, const NumberFormat& f)
      : a_(a), class_(mxGetClassID(a)), complex_(mxIsComplex(a)), format_(f) {
    const std::size_t n = mxGetNumberOfElements(a);
    InterruptPoll poll;
    for (std::size_t i = 0; i < n; ++i) {
      poll.tick();
      real_width_ = std::max(real_width_, number_text(real_at(a, i), class_, f).size());
      if (complex_) imag_width_ = std::max(imag_width_, imag_magnitude(i).size());
    }
  }

  // "-1.5000 + 2.0000i", padded to the common width when aligned.
  std::string entry(std::size_t i, bool aligned) const {
    const std::string real = number_text(real_at(a_, i), class_, format_);
    std::string s = aligned ? pad_left(real, real_width_) : real;
    if (!complex_) return s;
    const std::string imag = (imag_negative(i) ? "- " : "+ ") + imag_magnitude(i) + "i";
    return s + " " + (aligned ? pad_right(imag, imag_width_ + 3) : imag);
  }

  std::size_t aligned_width() const { return real_width_ + (complex_ ? imag_width_ + 4 : 0); }

 private:
  bool imag_negative(std::size_t i) const {
    const long double im = imag_at(a_, i);
    return std::signbit(im) && !is_nan_value(im);
  }
  std::string imag_magnitude(std::size_t i) const {
    const long double im = imag_at(a_, i);
    return number_text(imag_negative(i) ? -im : im, class_, format_);
  }

  const mxArray* a_ = nullptr;
  mxClassID class_ = mxDOUBLE_CLASS;
  bool complex_ = false;
  NumberFormat format_;
  std::size_t real_width_ = 0, imag_width_ = 0;
};

std::string scale_line(const NumberFormat& f) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "  1.0e%+03d *\n", f.exponent);
  return buffer;
}

bool is_empty_matrix(const mxArray* a) {
  return mxGetClassID(a) == mxDOUBLE_CLASS && mxGetNumberOfDimensions_730(a) == 2 && mxGetM(a) == 0 && mxGetN(a) == 0;
}

// What a cell shows for one element: a scalar or a text row itself, else its shape and class.
std::string element_summary(const mxArray* e) {
  if (e == nullptr) return "{0x0 double}";
  if (const FunctionHandle* h = function_handle_of(e)) return "{" + handle_text(*h) + "}";
  const mxClassID c = mxGetClassID(e);
  if (c == mxCHAR_CLASS && mxGetNumberOfDimensions_730(e) == 2 && mxGetM(e) == 1 && mxGetN(e) > 0)
    return "{'" + text_of(e) + "'}";
  if (is_numeric_like(c) && c != mxCHAR_CLASS && is_scalar(e)) {
    return "{[" + NumberEntries(e, choose_format(e, DisplayFormat{})).entry(0, false) + "]}";
  }
  return "{" + shape_text(e) + " " + class_name_of(e) + "}";
}

// "  int8", "  1x3 logical array", "  2x2 cell array": integer, logical and
// cell values say their class.
std::string class_header(const mxArray* a) {
  const mxClassID c = mxGetClassID(a);
  if (c == mxCELL_CLASS) return "  " + shape_text(a) + " cell array\n";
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
  PageWriter(const mxArray* a, const DisplayFormat& display) : a_(a), class_(mxGetClassID(a)), display_(display) {
    if (class_ != mxCELL_CLASS && class_ != mxCHAR_CLASS) {
      format_ = choose_format(a, display);
      numbers_ = NumberEntries(a, format_);
    }
  }

  void page(std::size_t start, bool quoted, DisplayOutput& out) const {
    if (class_ == mxCHAR_CLASS) return text_page(start, quoted, out);
    const std::size_t m = mxGetM(a_);
    const std::size_t n = mxGetDimensions_730(a_)[1];
    if (format_.style == Style::scaled) out << scale_line(format_);
    // The columns of one group, as many as fit the terminal, with their widths.
    std::vector<std::size_t> widths;
    for (std::size_t first = 0; first < n;) {
      widths.assign(1, column_width(start, first));
      std::size_t used = widths[0];
      while (first + widths.size() < n) {
        const std::size_t next = column_width(start, first + widths.size());
        if (used + next > display_.width) break;
        used += next;
        widths.push_back(next);
      }
      const std::size_t last = first + widths.size() - 1;
      if (first != 0 || last + 1 < n) out << group_title(first, last);
      for (std::size_t r = 0; r < m; ++r) {
        std::string line;
        for (std::size_t j = first; j <= last; ++j) line += pad_right(cell_text(start + r + j * m), widths[j - first]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line + "\n";
      }
      first = last + 1;
    }
  }

  // A scalar or text row fits after "name = ".
  bool fits_one_line() const {
    if (class_ == mxCHAR_CLASS) return mxGetNumberOfDimensions_730(a_) == 2 && mxGetM(a_) == 1;
    return class_ != mxCELL_CLASS && is_scalar(a_);
  }

  std::string one_line(bool quoted) const {
    if (class_ == mxCHAR_CLASS) return quoted ? "'" + text_of(a_) + "'" : text_of(a_);
    return numbers_.entry(0, false);
  }

 private:
  static std::string group_title(std::size_t first, std::size_t last) {
    if (first == last) return "  Column " + std::to_string(first + 1) + "\n";
    return "  Columns " + std::to_string(first + 1) + " through " + std::to_string(last + 1) + "\n";
  }

  // Element i's entry, already spaced: "   1.5000" or "    {'ab'}".
  std::string cell_text(std::size_t i) const {
    if (class_ == mxCELL_CLASS) return "    " + element_summary(mxGetCell_730(a_, i));
    return "   " + numbers_.entry(i, true);
  }

  // Numbers all take one width; a cell's column is as wide as its widest summary.
  std::size_t column_width(std::size_t start, std::size_t j) const {
    if (class_ != mxCELL_CLASS) return 3 + numbers_.aligned_width();
    const std::size_t m = mxGetM(a_);
    std::size_t width = 0;
    for (std::size_t r = 0; r < m; ++r) width = std::max(width, cell_text(start + r + j * m).size());
    return width;
  }

  void text_page(std::size_t start, bool quoted, DisplayOutput& out) const {
    const std::size_t m = mxGetM(a_);
    const std::size_t n = mxGetDimensions_730(a_)[1];
    const mxChar* codes = mxGetChars(a_);
    std::vector<mxChar> row;
    for (std::size_t r = 0; r < m; ++r) {
      row.clear();
      for (std::size_t j = 0; j < n; ++j) row.push_back(codes[start + r + j * m]);
      std::string text = utf8_from_codes(row.data(), row.size());
      out << (quoted ? "    '" + text + "'\n" : text + "\n");
    }
  }

  const mxArray* a_;
  mxClassID class_;
  DisplayFormat display_;
  NumberFormat format_;
  NumberEntries numbers_;
};

// "(:,:,2,3)" for page number page, counted from 0.
std::string page_label(const Dims& dims, std::size_t page) {
  std::string label = "(:,:";
  for (std::size_t k = 2; k < dims.size(); ++k) {
    label += "," + std::to_string(page % dims[k] + 1);
    page /= dims[k];
  }
  return label + ")";
}

void pages(std::string_view name, const mxArray* a, const PageWriter& writer, DisplayOutput& out) {
  const Dims dims = dims_of(a);
  const std::size_t page_size = dims[0] * dims[1];
  const std::size_t count = mxGetNumberOfElements(a) / page_size;
  for (std::size_t p = 0; p < count; ++p) {
    out << std::string(name) + page_label(dims, p) + " =\n";
    writer.page(p * page_size, true, out);
  }
}

void write_display(std::string_view name, const mxArray* a, const DisplayFormat& format, DisplayOutput& out) {
  const std::string prefix = std::string(name) + " =";
  if (const FunctionHandle* h = function_handle_of(a)) {
    out << prefix + "\n  function_handle with value:\n    " + handle_text(*h) + "\n";
    return;
  }
  if (mxIsSparse(a)) return sparse_display(name, a, format, out);
  if (is_empty_matrix(a)) {
    out << prefix + " []\n";
    return;
  }
  if (mxIsStruct(a)) return struct_display(name, a, out);
  if (mxGetNumberOfElements(a) == 0 &&
      !(mxGetClassID(a) == mxCHAR_CLASS && mxGetM(a) == 1 && mxGetNumberOfDimensions_730(a) == 2)) {
    out << prefix + " " + shape_text(a) + " empty " + class_name_of(a) + (mxIsCell(a) ? " array" : "") + "\n";
    return;
  }
  PageWriter writer(a, format);
  const std::string header = class_header(a);
  if (mxGetNumberOfDimensions_730(a) > 2) {
    if (!header.empty()) out << prefix + "\n" + header;
    return pages(name, a, writer, out);
  }
  if (writer.fits_one_line() && header.empty()) {
    out << prefix + " " + writer.one_line(true) + "\n";
    return;
  }
  out << prefix + "\n" + header;
  writer.page(0, true, out);
}

void write_disp(const mxArray* a, const DisplayFormat& format, DisplayOutput& out) {
  if (const FunctionHandle* h = function_handle_of(a)) {
    out << handle_text(*h) + "\n";
    return;
  }
  if (mxGetNumberOfElements(a) == 0) return;
  if (mxIsStruct(a)) return struct_disp(a, out);
  PageWriter writer(a, format);
  if (mxGetNumberOfDimensions_730(a) > 2) return pages("", a, writer, out);
  if (writer.fits_one_line()) {
    out << writer.one_line(false) + "\n";
    return;
  }
  writer.page(0, false, out);
}

}  // namespace

void display(std::string_view name, const mxArray* a, const DisplayFormat& format, const TextSink& sink) {
  DisplayOutput out(sink);
  write_display(name, a, format, out);
  out.flush();
}

void disp(const mxArray* a, const DisplayFormat& format, const TextSink& sink) {
  DisplayOutput out(sink);
  write_disp(a, format, out);
  out.flush();
}

std::string disp_text(const mxArray* a, const DisplayFormat& format) {
  std::string text;
  disp(a, format, [&text](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace mexhost::lang
