// Functions of texts: comparison, case, joining, splitting, trimming,
// finding, replacing, and reading numbers from text.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "format_text.h"
#include "text_codes.h"

namespace mexhost::lang {

namespace {

// f applied to a text, or to each text of a cell (the result a cell of that shape).
template <typename F>
Value per_text(const Value& v, const char* name, F f) {
  const mxArray* a = v.get();
  if (is_text_cell(a)) {
    Dims dims = dims_of(a);
    ArrayPtr out = make_array(mxCELL_CLASS, dims);
    for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i)
      mxSetCell_730(out.get(), i, mxDuplicateArray(f(mxGetCell_730(a, i)).get()));
    return share(std::move(out));
  }
  if (mxGetClassID(a) != mxCHAR_CLASS)
    throw RunError(std::string(name) + " takes text or a cell of texts; this is a " + class_name_of(a) + " value.");
  return f(a);
}

char16_t upper_code(char16_t c) { return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : c; }
char16_t lower_code(char16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c; }

// upper, lower: the letters a to z in the other case; other characters kept.
template <bool up>
std::vector<Value> change_case(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {per_text(args[0], up ? "upper" : "lower", [](const mxArray* t) {
    Dims dims = dims_of(t);
    ArrayPtr out = make_array(mxCHAR_CLASS, dims);
    for (std::size_t i = 0; i < mxGetNumberOfElements(t); ++i)
      mxGetChars(out.get())[i] = up ? upper_code(mxGetChars(t)[i]) : lower_code(mxGetChars(t)[i]);
    return share(std::move(out));
  })};
}

// The codes of a char array in column order, and its dimensions, for comparison.
struct Compared {
  std::u16string codes;
  Dims dims;
};

std::optional<Compared> compared(const mxArray* a) {
  if (a == nullptr || mxGetClassID(a) != mxCHAR_CLASS) return std::nullopt;
  const mxChar* codes = mxGetChars(a);
  return Compared{std::u16string(codes, codes + mxGetNumberOfElements(a)), dims_of(a)};
}

// strcmp, strcmpi, strncmp, strncmpi. Two texts give one answer; a cell and
// a text, or two cells of one size, one answer per element. Anything that is
// not text compares as false.
template <bool ignore_case, bool first_n>
std::vector<Value> compare(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, first_n ? 3 : 2, first_n ? 3 : 2);
  std::size_t n = 0;
  if constexpr (first_n) {
    const double count = real_scalar_of(args[2].get(), "The number of characters");
    if (!(count >= 0) || count != std::floor(count))
      throw RunError("The number of characters must be a whole number from 0.");
    n = count > 1e15 ? static_cast<std::size_t>(1e15) : static_cast<std::size_t>(count);
  }
  auto same = [&](const mxArray* x, const mxArray* y) {
    std::optional<Compared> p = compared(x), q = compared(y);
    if (!p || !q) return false;
    if (ignore_case) {
      for (char16_t& c : p->codes) c = lower_code(c);
      for (char16_t& c : q->codes) c = lower_code(c);
    }
    if (!first_n) return p->dims == q->dims && p->codes == q->codes;
    if (p->codes.size() < n || q->codes.size() < n) return false;
    return p->codes.compare(0, n, q->codes, 0, n) == 0;
  };
  const mxArray* a = args[0].get();
  const mxArray* b = args[1].get();
  const bool cell_a = mxGetClassID(a) == mxCELL_CLASS, cell_b = mxGetClassID(b) == mxCELL_CLASS;
  if (!cell_a && !cell_b) return {logical_scalar(same(a, b))};
  const mxArray* shape = cell_a ? a : b;
  if (cell_a && cell_b && mxGetNumberOfElements(a) != 1 && mxGetNumberOfElements(b) != 1 && dims_of(a) != dims_of(b))
    throw RunError("Two cells compared must have the same size, or one element.");
  if (cell_a && cell_b && mxGetNumberOfElements(a) == 1) shape = b;
  Dims dims = dims_of(shape);
  ArrayPtr out = make_array(mxLOGICAL_CLASS, dims);
  const std::size_t count = mxGetNumberOfElements(shape);
  auto element = [](const mxArray* x, bool cell, std::size_t i) -> const mxArray* {
    if (!cell) return x;
    return mxGetCell_730(x, mxGetNumberOfElements(x) == 1 ? 0 : i);
  };
  for (std::size_t i = 0; i < count; ++i)
    logical_data(out.get())[i] = same(element(a, cell_a, i), element(b, cell_b, i));
  return {share(std::move(out))};
}

std::u16string trimmed(const std::u16string& t) {
  std::size_t first = 0, last = t.size();
  while (first < last && is_space_code(t[first])) ++first;
  while (last > first && is_space_code(t[last - 1])) --last;
  return t.substr(first, last - first);
}

// strtrim(s): without the white space (and zero codes) at either end.
std::vector<Value> strtrim(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {per_text(args[0], "strtrim", [](const mxArray* t) { return code_row(trimmed(codes_of(t, "The text"))); })};
}

// A text argument with its escapes (\t, \n, ...) read, as codes.
std::u16string escaped_codes(const Value& v, const std::string& what) {
  codes_of(v.get(), what);
  const Value row = text_row(with_escapes(text_of(v.get())));
  return codes_of(row.get(), what);
}

// The delimiters: a text or a cell of texts, each with escapes read.
std::vector<std::u16string> delimiters_of(const Value& v) {
  std::vector<std::u16string> delimiters;
  if (mxGetClassID(v.get()) == mxCELL_CLASS) {
    if (!is_text_cell(v.get())) throw RunError("The delimiters must be a text or a cell of texts.");
    for (std::size_t i = 0; i < mxGetNumberOfElements(v.get()); ++i) {
      ArrayPtr copy(mxDuplicateArray(mxGetCell_730(v.get(), i)));
      delimiters.push_back(escaped_codes(share(std::move(copy)), "A delimiter"));
    }
  } else {
    delimiters.push_back(escaped_codes(v, "The delimiter"));
  }
  for (const std::u16string& d : delimiters)
    if (d.empty()) throw RunError("A delimiter cannot be empty.");
  // The longest delimiter that fits is the one taken.
  std::stable_sort(delimiters.begin(), delimiters.end(),
                   [](const auto& p, const auto& q) { return p.size() > q.size(); });
  return delimiters;
}

Value cell_row(const std::vector<std::u16string>& pieces) {
  ArrayPtr out(mxCreateCellMatrix_730(1, pieces.size()));
  for (std::size_t k = 0; k < pieces.size(); ++k)
    mxSetCell_730(out.get(), k, mxDuplicateArray(code_row(pieces[k]).get()));
  return share(std::move(out));
}

// strsplit(s), strsplit(s, delimiters), strsplit(..., 'CollapseDelimiters', tf):
// the pieces between the delimiters (white space by default), as a row of
// texts; delimiters in a row count as one unless told otherwise.
std::vector<Value> strsplit(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 4);
  const std::u16string s = codes_of(args[0].get(), "The text");
  std::vector<std::u16string> delimiters = {u" ", u"\f", u"\n", u"\r", u"\t", u"\v"};
  std::size_t next = 1;
  if (args.size() % 2 == 0) delimiters = delimiters_of(args[next++]);
  bool collapse = true;
  for (; next + 1 < args.size() + 1 && next < args.size(); next += 2) {
    const std::string option = text_argument(args[next], "The option name");
    if (option != "CollapseDelimiters")
      throw RunError("strsplit takes the option 'CollapseDelimiters'; '" + option + "' is not supported.");
    collapse = real_scalar_of(args[next + 1].get(), "CollapseDelimiters") != 0;
  }
  std::vector<std::u16string> pieces(1);
  bool after_delimiter = false;
  for (std::size_t i = 0; i < s.size();) {
    const std::u16string* found = nullptr;
    for (const std::u16string& d : delimiters)
      if (s.compare(i, d.size(), d) == 0) {
        found = &d;
        break;
      }
    if (found == nullptr) {
      pieces.back() += s[i++];
      after_delimiter = false;
      continue;
    }
    if (!(collapse && after_delimiter)) pieces.emplace_back();
    after_delimiter = true;
    i += found->size();
  }
  return {cell_row(pieces)};
}

// strjoin(c), strjoin(c, delimiter): the texts of a cell joined, with a space
// (or the delimiter, its escapes read) between each two.
std::vector<Value> strjoin(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* c = args[0].get();
  if (!is_text_cell(c) || !(is_vector(c) || mxGetNumberOfElements(c) <= 1))
    throw RunError("strjoin takes a row of texts in a cell.");
  const std::u16string delimiter = args.size() == 2 ? escaped_codes(args[1], "The delimiter") : u" ";
  std::u16string joined;
  for (std::size_t i = 0; i < mxGetNumberOfElements(c); ++i) {
    if (i != 0) joined += delimiter;
    joined += codes_of(mxGetCell_730(c, i), "Each element");
  }
  return {code_row(joined)};
}

// strcat(a, b, ...): texts joined, trailing white space of each char argument
// dropped; with a cell among them, element by element into a cell.
std::vector<Value> strcat(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, static_cast<std::size_t>(-1));
  const mxArray* shape = nullptr;
  for (const Value& v : args) {
    const mxArray* a = v.get();
    if (mxGetClassID(a) == mxCELL_CLASS) {
      if (!is_text_cell(a)) throw RunError("strcat takes texts and cells of texts.");
      if (mxGetNumberOfElements(a) != 1) {
        if (shape != nullptr && dims_of(shape) != dims_of(a))
          throw RunError("The cells strcat joins must have the same size, or one element.");
        shape = a;
      }
      if (shape == nullptr) shape = a;
    } else if (mxGetClassID(a) != mxCHAR_CLASS) {
      throw RunError(std::string("strcat takes texts and cells of texts; this is a ") + class_name_of(a) + " value.");
    } else if (mxGetM(a) > 1) {
      throw RunError("strcat of char matrices with several rows is not supported.");
    }
  }
  if (shape == nullptr) {
    std::u16string joined;
    for (const Value& v : args) {
      std::u16string t = codes_of(v.get(), "Each text");
      while (!t.empty() && is_space_code(t.back())) t.pop_back();
      joined += t;
    }
    return {code_row(joined)};
  }
  Dims dims = dims_of(shape);
  ArrayPtr out = make_array(mxCELL_CLASS, dims);
  for (std::size_t i = 0; i < mxGetNumberOfElements(shape); ++i) {
    std::u16string joined;
    for (const Value& v : args) {
      const mxArray* a = v.get();
      if (mxGetClassID(a) == mxCHAR_CLASS)
        joined += codes_of(a, "Each text");
      else
        joined += codes_of(mxGetCell_730(a, mxGetNumberOfElements(a) == 1 ? 0 : i), "Each text");
    }
    mxSetCell_730(out.get(), i, mxDuplicateArray(code_row(joined).get()));
  }
  return {share(std::move(out))};
}

// strrep(s, old, new): every occurrence of old, left to right and not
// overlapping, replaced by new; for each text of a cell too.
std::vector<Value> strrep(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 3, 3);
  const std::u16string from = codes_of(args[1].get(), "The text to replace");
  const std::u16string to = codes_of(args[2].get(), "The replacement");
  return {per_text(args[0], "strrep", [&](const mxArray* t) {
    const std::u16string s = codes_of(t, "The text");
    if (from.empty()) return code_row(s);
    std::u16string result;
    std::size_t i = 0;
    for (std::size_t hit; (hit = s.find(from, i)) != std::u16string::npos; i = hit + from.size())
      result += s.substr(i, hit - i) + to;
    return code_row(result + s.substr(i));
  })};
}

// strfind(s, pattern): where each occurrence of pattern starts in s, from 1,
// overlapping ones too, as a row (1-by-0 when none); for each text of a cell too.
std::vector<Value> strfind(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  const std::u16string pattern = codes_of(args[1].get(), "The pattern");
  return {per_text(args[0], "strfind", [&](const mxArray* t) {
    const std::u16string s = codes_of(t, "The text");
    std::vector<double> starts;
    if (!pattern.empty())
      for (std::size_t hit = s.find(pattern); hit != std::u16string::npos; hit = s.find(pattern, hit + 1))
        starts.push_back(static_cast<double>(hit + 1));
    const std::size_t dims[2] = {1, starts.size()};
    ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
    if (!starts.empty()) std::copy(starts.begin(), starts.end(), mxGetPr(out.get()));
    return share(std::move(out));
  })};
}

// The length of the real number at the start of t (sign, digits with an
// optional point, an exponent; or Inf, NaN), 0 when there is none.
std::size_t number_length(const std::string& t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  for (const char* word : {"Inf", "inf", "NaN", "nan"})
    if (t.compare(i, 3, word) == 0) return i + 3;
  std::size_t digits = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    std::size_t exponent = 0;
    while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j, ++exponent;
    if (exponent != 0) i = j;
  }
  return i;
}

double number_value(std::string t) {
  const bool negative = !t.empty() && t[0] == '-';
  if (t.find("nan") != std::string::npos || t.find("NaN") != std::string::npos)
    return std::numeric_limits<double>::quiet_NaN();
  if (t.find("inf") != std::string::npos || t.find("Inf") != std::string::npos) return negative ? -INFINITY : INFINITY;
  return std::strtod(t.c_str(), nullptr);
}

// A number written as text: real, or complex as a+bi, a-bi or bi (j too);
// white space around it; commas between digit groups. NaN when it is not one.
std::pair<double, double> text_number(const mxArray* a) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (mxGetClassID(a) != mxCHAR_CLASS || mxGetM(a) > 1) return {kNaN, 0};
  std::string t;
  for (char16_t c : trimmed(codes_of(a, "The text"))) {
    if (c > 127) return {kNaN, 0};
    if (c != ',') t += static_cast<char>(c);
  }
  const std::size_t first = number_length(t);
  if (first == 0) return {kNaN, 0};
  const double re = number_value(t.substr(0, first));
  if (first == t.size()) return {re, 0};
  if (first + 1 == t.size() && (t[first] == 'i' || t[first] == 'j')) return {0, re};
  const std::string rest = t.substr(first);
  if (rest[0] != '+' && rest[0] != '-') return {kNaN, 0};
  const std::size_t second = number_length(rest);
  if (second == 0 || second + 1 != rest.size() || (rest[second] != 'i' && rest[second] != 'j')) return {kNaN, 0};
  return {re, number_value(rest.substr(0, second))};
}

// str2double(s): the number s writes, NaN when it writes none; for a cell,
// one per element.
std::vector<Value> str2double(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* a = args[0].get();
  if (mxGetClassID(a) != mxCELL_CLASS) {
    const auto [re, im] = text_number(a);
    return {double_scalar(re, im)};
  }
  Dims dims = dims_of(a);
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims, true);
  for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
    const mxArray* e = mxGetCell_730(a, i);
    const auto [re, im] = e == nullptr ? std::pair<double, double>{NAN, 0} : text_number(e);
    set_element(out.get(), i, re, im);
  }
  return {without_zero_imaginary(share(std::move(out)))};
}

// int2str(x): num2str(round(x)).
std::vector<Value> int2str(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  if (!is_numeric_like(mxGetClassID(args[0].get())))
    throw RunError(std::string("int2str takes numbers; this is a ") + class_name_of(args[0].get()) + " value.");
  const Value rounded = find_builtin("round")->function(ws, args, 1)[0];
  return find_builtin("num2str")->function(ws, std::span<const Value>(&rounded, 1), 1);
}

constexpr BuiltinEntry kEntries[] = {
    {"strcmp", compare<false, false>, 1, "strcmp(a, b): whether two texts are the same; element by element for cells"},
    {"strcmpi", compare<true, false>, 1, "strcmpi(a, b): strcmp with the letters a to z in either case alike"},
    {"strncmp", compare<false, true>, 1, "strncmp(a, b, n): whether the first n characters are the same"},
    {"strncmpi", compare<true, true>, 1, "strncmpi(a, b, n): strncmp with the letters a to z in either case alike"},
    {"upper", change_case<true>, 1, "upper(s): the letters a to z made capitals; each text of a cell too"},
    {"lower", change_case<false>, 1, "lower(s): the letters A to Z made small; each text of a cell too"},
    {"strtrim", strtrim, 1, "strtrim(s): without white space at either end; each text of a cell too"},
    {"strsplit", strsplit, 1,
     "strsplit(s), strsplit(s, delimiters), strsplit(..., 'CollapseDelimiters', false): the pieces, a cell row"},
    {"strjoin", strjoin, 1,
     "strjoin(c), strjoin(c, delimiter): the texts of a cell joined by spaces, or the delimiter"},
    {"strcat", strcat, 1,
     "strcat(a, b, ...): texts joined, trailing white space of char arguments dropped; cells element by element"},
    {"strrep", strrep, 1, "strrep(s, old, new): every occurrence of old replaced by new"},
    {"strfind", strfind, 1, "strfind(s, pattern): where each occurrence of pattern starts, from 1"},
    {"str2double", str2double, 1,
     "str2double(s): the number a text writes, NaN when it writes none; per element of a cell"},
    {"int2str", int2str, 1, "int2str(x): the numbers rounded, as text"},
};

}  // namespace

std::span<const BuiltinEntry> string_builtins() { return kEntries; }

}  // namespace mexhost::lang
