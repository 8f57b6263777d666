// Reading numbers from text: sscanf, fscanf, str2num.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

// What one pass of a format reads: each conversion's values, as the codes
// of characters for %s and %c. Reading stops at the first mismatch.
struct Scan {
  std::vector<double> values;
  std::size_t conversions = 0;  // successful conversions, as sscanf's count
  bool only_text = true;        // every value came from %s or %c
  std::string error;            // why reading stopped early, when it did
};

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads a number of the conversion's kind at text[at]; false when none is there.
bool read_number(const std::string& text, std::size_t& at, char kind, std::size_t width, double& value) {
  const std::string rest = text.substr(at, width == 0 ? std::string::npos : width);
  const char* begin = rest.c_str();
  char* end = nullptr;
  if (kind == 'd' || kind == 'u') {
    const long long v = std::strtoll(begin, &end, 10);
    value = static_cast<double>(v);
  } else if (kind == 'i') {
    value = static_cast<double>(std::strtoll(begin, &end, 0));
  } else if (kind == 'x') {
    value = static_cast<double>(std::strtoull(begin, &end, 16));
  } else if (kind == 'o') {
    value = static_cast<double>(std::strtoull(begin, &end, 8));
  } else {
    value = std::strtod(begin, &end);
  }
  if (end == begin) return false;
  // A whole-number conversion stops at a point, as C's does; the point is left to the next.
  at += static_cast<std::size_t>(end - begin);
  return true;
}

// One run of the format over text from at; every directive in turn.
void scan_once(const std::string& text, std::size_t& at, const std::string& format, Scan& scan, bool& stopped) {
  for (std::size_t f = 0; f < format.size() && !stopped;) {
    const char c = format[f];
    if (is_space(c)) {
      while (at < text.size() && is_space(text[at])) ++at;
      ++f;
      continue;
    }
    if (c != '%' || (f + 1 < format.size() && format[f + 1] == '%')) {
      const char literal = c == '%' ? '%' : c;
      if (at >= text.size() || text[at] != literal) {
        stopped = true;
        return;
      }
      ++at;
      f += c == '%' ? 2 : 1;
      continue;
    }
    ++f;
    const bool skip = f < format.size() && format[f] == '*';
    if (skip) ++f;
    std::size_t width = 0;
    while (f < format.size() && std::isdigit(static_cast<unsigned char>(format[f])))
      width = width * 10 + (format[f++] - '0');
    while (f < format.size() && (format[f] == 'l' || format[f] == 'h')) ++f;
    if (f >= format.size()) throw RunError("The format ends inside a conversion.");
    const char kind = format[f++];
    if (kind == 'c') {
      const std::size_t count = width == 0 ? 1 : width;
      if (at + count > text.size()) {
        stopped = true;
        return;
      }
      if (!skip)
        for (std::size_t k = 0; k < count; ++k) scan.values.push_back(static_cast<unsigned char>(text[at + k]));
      at += count;
      if (!skip) ++scan.conversions;
      continue;
    }
    while (at < text.size() && is_space(text[at])) ++at;
    if (at >= text.size()) {
      stopped = true;
      return;
    }
    if (kind == 's') {
      std::size_t end = at;
      while (end < text.size() && !is_space(text[end]) && (width == 0 || end - at < width)) ++end;
      if (!skip) {
        for (std::size_t k = at; k < end; ++k) scan.values.push_back(static_cast<unsigned char>(text[k]));
        ++scan.conversions;
      }
      at = end;
      continue;
    }
    if (std::string("duixofegFEG").find(kind) == std::string::npos)
      throw RunError(std::string("The format's conversion %") + kind + " is not one sscanf reads.");
    double value = 0;
    if (!read_number(text, at, kind, width, value)) {
      stopped = true;
      scan.error = "Matching failure in format.";
      return;
    }
    if (!skip) {
      scan.values.push_back(value);
      scan.only_text = false;
      ++scan.conversions;
    }
  }
}

// The format applied again and again until the text ends or fails to match.
Scan scan_text(const std::string& text, const std::string& format, std::size_t most) {
  Scan scan;
  std::size_t at = 0;
  bool stopped = false;
  while (!stopped && at < text.size() && scan.values.size() < most) {
    const std::size_t before = at;
    scan_once(text, at, format, scan, stopped);
    if (at == before) break;  // a format that reads nothing would loop forever
  }
  if (scan.values.size() > most) scan.values.resize(most);
  return scan;
}

// The size argument: n, Inf, or [m n] (n may be Inf): how the values are shaped.
struct Shape {
  std::size_t rows = 0;  // 0: a column of every value
  std::size_t most = std::numeric_limits<std::size_t>::max();
};

Shape shape_of(const Value& v) {
  const mxArray* s = v.get();
  const std::size_t n = mxGetNumberOfElements(s);
  if (!is_numeric_like(mxGetClassID(s)) || (n != 1 && n != 2)) throw RunError("The size is n, Inf or [m n].");
  auto count = [](double d) {
    if (std::isinf(d)) return std::numeric_limits<std::size_t>::max();
    if (d < 0 || d != std::floor(d)) throw RunError("The size must hold whole numbers from 0, or Inf.");
    return static_cast<std::size_t>(d);
  };
  if (n == 1) return {0, count(static_cast<double>(real_at(s, 0)))};
  const std::size_t rows = count(static_cast<double>(real_at(s, 0)));
  if (rows == std::numeric_limits<std::size_t>::max()) throw RunError("The size's rows cannot be Inf.");
  const std::size_t columns = count(static_cast<double>(real_at(s, 1)));
  return {rows, columns == std::numeric_limits<std::size_t>::max() ? columns : rows * columns};
}

std::vector<Value> scan_results(const Scan& scan, const Shape& shape) {
  const std::size_t n = scan.values.size();
  Dims dims{n, n == 0 ? std::size_t{0} : std::size_t{1}};
  if (shape.rows != 0) dims = {shape.rows, (n + shape.rows - 1) / shape.rows};
  const bool text = scan.only_text && n != 0;
  if (text && shape.rows == 0) dims = {1, n};
  ArrayPtr out = make_array(text ? mxCHAR_CLASS : mxDOUBLE_CLASS, dims);
  for (std::size_t i = 0; i < n; ++i) set_element(out.get(), i, scan.values[i]);
  return {share(std::move(out)), double_scalar(static_cast<double>(scan.conversions)), text_row(scan.error)};
}

// [A, count, errmsg] = sscanf(text, format), sscanf(text, format, size):
// the values the format reads, the format used again until the text ends.
std::vector<Value> sscanf(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 3);
  const std::string text = text_argument(args[0], "The text");
  const std::string format = text_argument(args[1], "The format");
  const Shape shape = args.size() == 3 ? shape_of(args[2]) : Shape{};
  return scan_results(scan_text(text, format, shape.most), shape);
}

// [A, count] = fscanf(fid, format), fscanf(fid, format, size): sscanf of the rest of the file.
std::vector<Value> fscanf(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 2, 3);
  const double fid = real_scalar_of(args[0].get(), "The file identifier");
  const auto open = fid == std::floor(fid) && fid >= 0 && fid <= 1e9 ? ws.files.by_id.find(static_cast<int>(fid))
                                                                     : ws.files.by_id.end();
  if (open == ws.files.by_id.end()) throw RunError("Invalid file identifier. Use fopen to open a file.");
  std::FILE* stream = open->second.stream.get();
  const std::string format = text_argument(args[1], "The format");
  const Shape shape = args.size() == 3 ? shape_of(args[2]) : Shape{};
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) text.append(buffer, n);
  if (std::ferror(stream)) throw RunError("The file could not be read.");
  return scan_results(scan_text(text, format, shape.most), shape);
}

// Whether text writes only numbers: digits, points, signs, exponents,
// separators and brackets, and the words Inf, NaN, pi, i, j, true and
// false. Nothing else is run, so that text from a file cannot call a function.
bool writes_only_numbers(const std::string& text) {
  for (std::size_t k = 0; k < text.size();) {
    const char c = text[k];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      if (std::string("0123456789.+-*/^:,; \t\n\r[]()'").find(c) == std::string::npos) return false;
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
    const std::string word = text.substr(k, end - k);
    const bool after_number = k > 0 && (std::isdigit(static_cast<unsigned char>(text[k - 1])) || text[k - 1] == '.');
    bool allowed = word == "Inf" || word == "inf" || word == "NaN" || word == "nan" || word == "pi" || word == "i" ||
                   word == "j" || word == "true" || word == "false";
    // An exponent (1e5, 2E-3: the sign is read as its own character) or an imaginary number (2i).
    if (after_number && (word[0] == 'e' || word[0] == 'E')) {
      std::size_t d = 1;
      while (d < word.size() && std::isdigit(static_cast<unsigned char>(word[d]))) ++d;
      allowed = d == word.size() || word.substr(d) == "i" || word.substr(d) == "j";
    }
    if (after_number && (word == "i" || word == "j")) allowed = true;
    if (!allowed) return false;
    k = end;
  }
  return true;
}

// [x, ok] = str2num(text): the array the text writes as a literal, such as
// '[1 2; 3 4]' or '1e3, -Inf'; [] and false for text that writes anything else.
std::vector<Value> str2num(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* a = args[0].get();
  if (!mxIsChar(a)) throw RunError("str2num takes text; this is a " + std::string(class_name_of(a)) + " value.");
  std::string text;
  const std::size_t m = mxGetM(a), n = mxGetN(a);
  for (std::size_t i = 0; i < m; ++i) {  // each row of a char matrix is a row of the array
    for (std::size_t j = 0; j < n; ++j) text += static_cast<char>(real_at(a, i + j * m));
    text += ';';
  }
  if (!writes_only_numbers(text)) return {empty_double(), logical_scalar(false)};
  try {
    return {ws.evaluate_text("[" + text + "]", 1)[0], logical_scalar(true)};
  } catch (const RunError& error) {
    if (error.interrupted()) throw;
  } catch (const SyntaxError&) {
  }
  return {empty_double(), logical_scalar(false)};
}

constexpr BuiltinEntry kEntries[] = {
    {"sscanf", sscanf, 3,
     "[A, count, errmsg] = sscanf(text, format, size): the values the format reads, again and again"},
    {"fscanf", fscanf, 3, "[A, count] = fscanf(fid, format, size): sscanf of the rest of an open file"},
    {"str2num", str2num, 2, "[x, ok] = str2num(text): the array a text of numbers writes, such as '[1 2; 3 4]'"},
};

}  // namespace

std::span<const BuiltinEntry> scanning_builtins() { return kEntries; }

}  // namespace mexhost::lang
