// Numbers as text: num2str, mat2str, sprintf, fprintf.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "format_text.h"
#include "mex_host.h"

namespace mexhost::lang {

namespace {

// Turns numeric and char arrays into text for the language's programs, by two routes. num2str and
// mat2str format element by element through the small helpers at the top, while sprintf, fprintf
// and num2str with a format argument pass the format through with_escapes and then format_values.
// num2str with no format first scans the whole matrix to settle one style, then builds a grid of
// cell texts that is aligned and packed into a char matrix. mat2str instead builds a single row
// with brackets and separators. Of these built-ins, fprintf alone sends its text to an output.
std::string g_text(long double v, int digits) {
  if (is_nan_value(v)) return "NaN";
  if (is_inf_value(v)) return v < 0 ? "-Inf" : "Inf";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(v));
  return buffer;
}

// NaN and infinities go to g_text first, since converting them to an integer is undefined. The
// 1e18 limit keeps the cast inside long long, which ends near 9.22e18; from there on the text has
// 17 significant digits.
std::string whole_text(long double v) {
  if (is_nan_value(v) || is_inf_value(v)) return g_text(v, 1);
  if (std::fabs(v) >= 1e18L) return g_text(v, 17);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(v));
  return buffer;
}

// The imaginary text must carry its own sign to join the two parts, so a plus is added unless it
// already starts with a minus: 1.5 and -2 give 1.5-2i, and a NaN part gives +NaNi.
std::string complex_text(long double re, long double im, int digits, bool whole) {
  std::string text = whole ? whole_text(re) : g_text(re, digits);
  std::string imag = whole ? whole_text(im) : g_text(im, digits);
  if (imag[0] != '-') imag = "+" + imag;
  return text + imag + "i";
}

// A char matrix of the rows, padded on the right.
Value rows_value(const std::vector<std::string>& rows) {
  std::vector<Value> texts;
  std::size_t width = 0;
  for (const std::string& r : rows) {
    texts.push_back(text_row(r));
    // The width is counted in the codes of the converted row, not in the bytes of the std::string,
    // because the codes are what fill the matrix below.
    width = std::max(width, mxGetNumberOfElements(texts.back().get()));
  }
  if (rows.size() == 1) return texts[0];
  const std::size_t dims[2] = {rows.size(), width};
  ArrayPtr out = make_array(mxCHAR_CLASS, dims);
  mxChar* codes = mxGetChars(out.get());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const mxArray* t = texts[r].get();
    const std::size_t n = mxGetNumberOfElements(t);
    // Char matrices are stored by column, so the stride is the row count: rows "ab" and "c" are
    // stored as a, c, b, blank.
    for (std::size_t j = 0; j < width; ++j) codes[r + j * rows.size()] = j < n ? mxGetChars(t)[j] : ' ';
  }
  return share(std::move(out));
}

// Each element in a column of a common width, right-aligned, then the
// blanks every row starts with taken away.
std::vector<std::string> aligned_rows(const std::vector<std::vector<std::string>>& cells, std::size_t gap) {
  std::size_t width = 0;
  for (const auto& row : cells)
    for (const std::string& c : row) width = std::max(width, c.size());
  std::vector<std::string> rows;
  for (const auto& row : cells) {
    std::string line;
    // With gap 2, the rows {1, 20} and {3, 4} get cells four wide; the three blanks both lines
    // start with are then cut, leaving "1  20" and "3   4".
    for (const std::string& c : row) line += std::string(width + gap - c.size(), ' ') + c;
    rows.push_back(line);
  }
  std::size_t common = std::string::npos;
  for (const std::string& r : rows) common = std::min(common, r.find_first_not_of(' '));
  // npos remains when there are no rows or none holds a visible character; nothing is cut then.
  if (common == std::string::npos) common = 0;
  for (std::string& r : rows) r.erase(0, std::min(common, r.size()));
  return rows;
}

// num2str(x): whole numbers in full, others to four decimals past their
// integer digits; num2str(x, digits); num2str(x, format).
std::vector<Value> num2str(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  if (mxGetClassID(x) == mxCHAR_CLASS) return {args[0]};
  if (!is_numeric_like(mxGetClassID(x)))
    throw RunError(std::string("A ") + class_name_of(x) + " value is not a number.");
  if (mxGetNumberOfDimensions_730(x) > 2) throw RunError("num2str takes matrices of two dimensions.");
  const std::size_t m = mxGetM(x), n = mxGetN(x);
  if (args.size() == 2 && mxGetClassID(args[1].get()) == mxCHAR_CLASS) {
    const std::string format = with_escapes(text_of(args[1].get()));
    std::vector<std::string> rows;
    // The format is applied afresh to each matrix row, with that row's real parts as its values,
    // so each matrix row yields one text.
    for (std::size_t r = 0; r < m; ++r) {
      std::vector<Value> row;
      for (std::size_t j = 0; j < n; ++j) row.push_back(double_scalar(static_cast<double>(real_at(x, r + j * m))));
      rows.push_back(format_values(format, row));
    }
    return {rows.empty() ? text_row("") : rows_value(rows)};
  }
  bool whole = true;
  long double largest = 0;
  const std::size_t count = m * n;
  for (std::size_t i = 0; i < count; ++i)
    for (long double v : {real_at(x, i), imag_at(x, i)}) {
      // NaN and infinities have no say in the style, so [1 NaN] still counts as whole.
      if (!is_finite_value(v)) continue;
      whole = whole && v == std::floor(v);
      largest = std::max(largest, std::fabs(v));
    }
  // Integer digits of the largest magnitude, at least one, plus four: 123.456 gives 3 + 4 = 7, and
  // 0.05 gives 1 + 4 = 5. The test for zero keeps log10 away from 0.
  int digits =
      largest > 0 ? std::max(static_cast<int>(std::floor(std::log10(static_cast<double>(largest)))) + 1, 1) + 4 : 5;
  if (args.size() == 2) {
    const double p = real_scalar_of(args[1].get(), "The number of digits");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(p >= 1 && p <= 40)) throw RunError("The number of digits runs from 1 to 40.");
    digits = static_cast<int>(p);
    // A requested precision overrides the whole-number style, so 1234 with 2 digits becomes
    // 1.2e+03.
    whole = false;
  }
  std::vector<std::vector<std::string>> cells(m);
  for (std::size_t r = 0; r < m; ++r)
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t i = r + j * m;
      cells[r].push_back(mxIsComplex(x) ? complex_text(real_at(x, i), imag_at(x, i), digits, whole)
                         : whole        ? whole_text(real_at(x, i))
                                        : g_text(real_at(x, i), digits));
    }
  if (count == 0) return {text_row("")};
  return {rows_value(aligned_rows(cells, whole ? 2 : 4))};
}

// mat2str(x), mat2str(x, digits): text that, read back, makes x again.
std::vector<Value> mat2str(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  const mxClassID c = mxGetClassID(x);
  if (!is_numeric_like(c)) throw RunError(std::string("A ") + class_name_of(x) + " value has no text form here.");
  if (mxGetNumberOfDimensions_730(x) > 2) throw RunError("mat2str takes matrices of two dimensions.");
  int digits = c == mxSINGLE_CLASS ? 7 : 15;
  if (args.size() == 2) {
    const double p = real_scalar_of(args[1].get(), "The number of digits");
    if (!(p >= 1 && p <= 40)) throw RunError("The number of digits runs from 1 to 40.");
    digits = static_cast<int>(p);
  }
  const std::size_t m = mxGetM(x), n = mxGetN(x);
  if (m * n == 0) {
    // Only 0-by-0 has a short form; other empty shapes keep their sizes, so 0-by-3 becomes
    // zeros(0,3).
    if (m == 0 && n == 0) return {text_row(c == mxCHAR_CLASS ? "''" : "[]")};
    return {text_row("zeros(" + std::to_string(m) + "," + std::to_string(n) + ")")};
  }
  auto element = [&](std::size_t i) -> std::string {
    const long double re = real_at(x, i), im = imag_at(x, i);
    if (c == mxLOGICAL_CLASS) return re != 0 ? "true" : "false";
    if (mxIsComplex(x)) return complex_text(re, im, digits, false);
    return g_text(re, digits);
  };
  std::string text;
  if (c == mxCHAR_CLASS) {
    for (std::size_t r = 0; r < m; ++r) {
      // A row's codes lie m apart in storage, so they are gathered before conversion to UTF-8.
      std::vector<mxChar> row;
      for (std::size_t j = 0; j < n; ++j) row.push_back(mxGetChars(x)[r + j * m]);
      std::string line = utf8_from_codes(row.data(), row.size());
      std::string quoted;
      // A quote inside the text is doubled so that it does not end the literal: it's becomes
      // 'it''s'.
      for (char ch : line) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
      text += (r == 0 ? "" : ";") + ("'" + quoted + "'");
    }
    return {text_row(m == 1 ? text : "[" + text + "]")};
  }
  if (m * n == 1) return {text_row(element(0))};
  text = "[";
  for (std::size_t r = 0; r < m; ++r) {
    if (r != 0) text += ";";
    // Blanks part columns and semicolons part rows, as in [1 2;3 4]; a single element has returned
    // above without brackets.
    for (std::size_t j = 0; j < n; ++j) text += (j == 0 ? "" : " ") + element(r + j * m);
  }
  return {text_row(text + "]")};
}

// Escapes are resolved in the format alone, before the values go in, so with_escapes never sees
// backslashes within a text value. The -1 cast to size_t is the largest count, which leaves the
// number of arguments unbounded.
std::vector<Value> sprintf_text(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, static_cast<std::size_t>(-1));
  const std::string format = with_escapes(text_argument(args[0], "The format"));
  return {text_row(format_values(format, args.subspan(1)))};
}

// fprintf(format, ...) to the console; fprintf(1, ...) likewise,
// fprintf(2, ...) to standard error, fprintf(fid, ...) to a file fopen opened.
std::vector<Value> fprintf_text(Workspace& ws, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, static_cast<std::size_t>(-1));
  int destination = 1;
  Value file;
  // A first argument that is not text is taken as the file identifier. file stays empty for 1 and
  // 2, and that emptiness later selects the console or standard error.
  if (mxGetClassID(args[0].get()) != mxCHAR_CLASS) {
    const double fid = real_scalar_of(args[0].get(), "The file identifier");
    if (fid != 1 && fid != 2) file = args[0];
    destination = static_cast<int>(fid);
    args = args.subspan(1);
    // Checked again because the identifier has been dropped: fprintf(1) alone would leave no
    // args[0] to read as the format.
    check_arg_count(args, 1, static_cast<std::size_t>(-1));
  }
  const std::string format = with_escapes(text_argument(args[0], "The format"));
  const std::string text = format_values(format, args.subspan(1));
  std::size_t written = text.size();
  if (file) {
    written = write_to_file(ws, file, text);
  } else if (destination == 1) {
    console_write(text);
  } else {
    // Standard output is flushed first so that text already buffered there comes out ahead of this
    // message.
    std::fflush(stdout);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
  }
  if (nlhs == 1) return {double_scalar(static_cast<double>(written))};
  return {};
}

constexpr BuiltinEntry kEntries[] = {
    {"num2str", num2str, 1, "num2str(x), num2str(x, digits), num2str(x, format): numbers as text"},
    {"mat2str", mat2str, 1, "mat2str(x), mat2str(x, digits): a matrix as the text that makes it, '[1 2;3 4]'"},
    {"sprintf", sprintf_text, 1, "sprintf(format, ...): the format applied to the values, as text"},
    {"fprintf", fprintf_text, 1,
     "fprintf(format, ...), fprintf(fid, format, ...): the same, shown (1), to standard error (2) or to a file"},
};

}  // namespace

// The table has static storage, so the returned span stays valid after the call.
std::span<const BuiltinEntry> text_builtins() { return kEntries; }

}  // namespace mexhost::lang
