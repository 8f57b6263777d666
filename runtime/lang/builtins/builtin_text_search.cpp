// Finding and shaping texts: findstr, strmatch, contains,
// startsWith, endsWith, deblank, blanks, isspace, cellstr, and the parts of
// file names: fullfile, fileparts.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "text_codes.h"

namespace mexhost::lang {

namespace {

// The places (from 1) where pattern starts in text, overlapping ones too.
std::vector<double> places_of(const std::u16string& text, const std::u16string& pattern) {
  std::vector<double> places;
  if (pattern.empty() || pattern.size() > text.size()) return places;
  for (std::size_t at = text.find(pattern); at != std::u16string::npos; at = text.find(pattern, at + 1))
    places.push_back(static_cast<double>(at + 1));
  return places;
}

Value index_row(const std::vector<double>& places) {
  if (places.empty()) return share(make_array(mxDOUBLE_CLASS, Dims{1, 0}));
  ArrayPtr out = make_array(mxDOUBLE_CLASS, Dims{1, places.size()});
  std::copy(places.begin(), places.end(), mxGetPr(out.get()));
  return share(std::move(out));
}

// f of each text of a cell of texts (a cell of the results, of its shape), or of one text.
template <typename F>
Value of_each_text(const Value& v, const char* name, F f) {
  const mxArray* a = v.get();
  if (mxGetClassID(a) == mxCELL_CLASS) {
    if (!is_text_cell(a)) throw RunError(std::string(name) + " takes a cell of texts only.");
    Dims dims = dims_of(a);
    ArrayPtr out = make_array(mxCELL_CLASS, dims);
    for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i)
      mxSetCell_730(out.get(), i, mxDuplicateArray(f(codes_of(mxGetCell_730(a, i), "The text")).get()));
    return share(std::move(out));
  }
  return f(codes_of(a, std::string("The text of ") + name));
}

// findstr(a, b): where the shorter of the two starts in the longer.
std::vector<Value> findstr(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  std::u16string a = codes_of(args[0].get(), "The first text"), b = codes_of(args[1].get(), "The second text");
  if (b.size() > a.size()) std::swap(a, b);
  return {index_row(places_of(a, b))};
}

// The texts of a cell of texts, or the rows of a char matrix, without the
// blanks that pad them.
std::vector<std::u16string> texts_of(const mxArray* a, const char* name) {
  std::vector<std::u16string> texts;
  if (is_text_cell(a)) {
    for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) texts.push_back(codes_of(mxGetCell_730(a, i), "A text"));
    return texts;
  }
  if (mxGetClassID(a) != mxCHAR_CLASS || mxGetNumberOfDimensions_730(a) > 2)
    throw RunError(std::string(name) + " takes text, a char matrix or a cell of texts.");
  const std::size_t m = mxGetM(a), n = mxGetN(a);
  const mxChar* codes = mxGetChars(a);
  for (std::size_t i = 0; i < m; ++i) {
    std::u16string row;
    for (std::size_t j = 0; j < n; ++j) row += codes[i + j * m];
    texts.push_back(row);
  }
  return texts;
}

// strmatch(prefix, list), strmatch(text, list, 'exact'): the rows (or
// elements) of list that begin with prefix, or equal text but for trailing
// blanks and NULs, as a column of their numbers.
std::vector<Value> strmatch(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 3);
  const std::u16string prefix = codes_of(args[0].get(), "The text to match");
  bool exact = false;
  if (args.size() == 3) {
    if (text_argument(args[2], "The option") != "exact") throw RunError("strmatch takes the option 'exact' only.");
    exact = true;
  }
  auto unpadded = [](std::u16string t) {
    while (!t.empty() && (t.back() == u' ' || t.back() == 0)) t.pop_back();
    return t;
  };
  std::vector<double> rows;
  const std::vector<std::u16string> list = texts_of(args[1].get(), "strmatch");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const bool match = exact ? unpadded(list[i]) == unpadded(prefix) : list[i].compare(0, prefix.size(), prefix) == 0;
    if (match) rows.push_back(static_cast<double>(i + 1));
  }
  ArrayPtr out = make_array(mxDOUBLE_CLASS, Dims{rows.size(), rows.empty() ? std::size_t{0} : std::size_t{1}});
  std::copy(rows.begin(), rows.end(), mxGetPr(out.get()));
  return {share(std::move(out))};
}

enum class Where { anywhere, start, end };

char16_t folded(char16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c; }

// contains(text, pattern), startsWith, endsWith: whether the text holds the
// pattern (or any of a cell of patterns) there; 'IgnoreCase', true folds
// the letters A to Z. Of each text of a cell, a logical array of its shape.
template <Where where>
std::vector<Value> holds_pattern(Workspace&, std::span<const Value> args, int) {
  const char* name = where == Where::anywhere ? "contains" : where == Where::start ? "startsWith" : "endsWith";
  if (args.size() != 2 && args.size() != 4)
    throw RunError(std::string(name) + "(text, pattern) takes the option 'IgnoreCase' with a truth value.");
  bool ignore_case = false;
  if (args.size() == 4) {
    if (text_argument(args[2], "The option") != "IgnoreCase")
      throw RunError(std::string(name) + " takes the option 'IgnoreCase' only.");
    ignore_case = real_scalar_of(args[3].get(), "IgnoreCase") != 0;
  }
  auto fold = [&](std::u16string t) {
    if (ignore_case) std::transform(t.begin(), t.end(), t.begin(), folded);
    return t;
  };
  std::vector<std::u16string> patterns;
  if (mxGetClassID(args[1].get()) == mxCELL_CLASS) {
    for (const std::u16string& p : texts_of(args[1].get(), name)) patterns.push_back(fold(p));
  } else {
    patterns.push_back(fold(codes_of(args[1].get(), "The pattern")));
  }
  auto test = [&](const std::u16string& given) {
    const std::u16string text = fold(given);
    for (const std::u16string& p : patterns) {
      if (p.size() > text.size()) continue;
      if (where == Where::anywhere ? text.find(p) != std::u16string::npos
          : where == Where::start  ? text.compare(0, p.size(), p) == 0
                                   : text.compare(text.size() - p.size(), p.size(), p) == 0)
        return true;
    }
    return false;
  };
  const mxArray* a = args[0].get();
  if (mxGetClassID(a) != mxCELL_CLASS) return {logical_scalar(test(codes_of(a, "The text")))};
  if (!is_text_cell(a)) throw RunError(std::string(name) + " takes text or a cell of texts.");
  Dims dims = dims_of(a);
  ArrayPtr out = make_array(mxLOGICAL_CLASS, dims);
  for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i)
    logical_data(out.get())[i] = test(codes_of(mxGetCell_730(a, i), "A text"));
  return {share(std::move(out))};
}

// deblank(s): without trailing white space and NULs; of each text of a cell.
std::vector<Value> deblank(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {of_each_text(args[0], "deblank", [](std::u16string t) {
    while (!t.empty() && is_space_code(t.back())) t.pop_back();
    return code_row(t);
  })};
}

// blanks(n): a row of n spaces.
std::vector<Value> blanks(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const double n = real_scalar_of(args[0].get(), "The number of blanks");
  if (n < 0 || n != std::floor(n)) throw RunError("The number of blanks must be a whole number from 0.");
  return {code_row(std::u16string(static_cast<std::size_t>(n), u' '))};
}

// isspace(s): where s holds white space; false for anything not text.
std::vector<Value> isspace(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* a = args[0].get();
  Dims dims = dims_of(a);
  ArrayPtr out = make_array(mxLOGICAL_CLASS, dims);
  if (mxGetClassID(a) == mxCHAR_CLASS)
    for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i)
      logical_data(out.get())[i] = is_space_code(mxGetChars(a)[i]) && mxGetChars(a)[i] != 0;
  return {share(std::move(out))};
}

// cellstr(s): a column cell of the rows of a char matrix, trailing blanks
// dropped; a cell of texts as it is.
std::vector<Value> cellstr(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* a = args[0].get();
  if (is_text_cell(a)) return {args[0]};
  if (mxGetClassID(a) == mxCELL_CLASS) throw RunError("cellstr takes a cell of texts only.");
  const std::vector<std::u16string> rows = texts_of(a, "cellstr");
  ArrayPtr out = make_array(mxCELL_CLASS, Dims{rows.size(), 1});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::u16string t = rows[i];
    while (!t.empty() && (t.back() == u' ' || t.back() == 0)) t.pop_back();
    mxSetCell_730(out.get(), i, mxDuplicateArray(code_row(t).get()));
  }
  return {share(std::move(out))};
}

// fullfile(a, b, ...): the parts joined by one '/', empty parts left out.
std::vector<Value> fullfile(Workspace&, std::span<const Value> args, int) {
  std::u16string path;
  for (const Value& v : args) {
    std::u16string part = codes_of(v.get(), "A part of fullfile");
    if (part.empty()) continue;
    if (!path.empty()) {
      part.erase(0, part.find_first_not_of(u'/'));  // one '/' between parts
      if (path.back() != u'/') path += u'/';
    }
    path += part;
  }
  return {code_row(path)};
}

// [folder, name, extension] = fileparts(path): the folder before the last
// '/', the extension from the last '.' of the rest (with the point).
std::vector<Value> fileparts(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const std::u16string path = codes_of(args[0].get(), "The file name");
  const std::size_t slash = path.rfind(u'/');
  std::u16string folder = slash == std::u16string::npos ? u"" : path.substr(0, slash);
  if (slash == 0) folder = u"/";
  const std::u16string file = slash == std::u16string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.rfind(u'.');
  const std::u16string name = dot == std::u16string::npos ? file : file.substr(0, dot);
  const std::u16string extension = dot == std::u16string::npos ? u"" : file.substr(dot);
  auto text = [](const std::u16string& t) {
    return t.empty() ? share(make_array(mxCHAR_CLASS, Dims{1, 0})) : code_row(t);
  };
  return {text(folder), text(name), text(extension)};
}

constexpr BuiltinEntry kEntries[] = {
    {"findstr", findstr, 1, "findstr(a, b): where the shorter of two texts starts in the longer"},
    {"strmatch", strmatch, 1, "strmatch(prefix, list), strmatch(text, list, 'exact'): the rows of list that match"},
    {"contains", holds_pattern<Where::anywhere>, 1,
     "contains(text, pattern), contains(..., 'IgnoreCase', true): whether the text holds the pattern"},
    {"startsWith", holds_pattern<Where::start>, 1, "startsWith(text, pattern): whether the text begins so"},
    {"endsWith", holds_pattern<Where::end>, 1, "endsWith(text, pattern): whether the text ends so"},
    {"deblank", deblank, 1, "deblank(s): s without its trailing white space and NULs"},
    {"blanks", blanks, 1, "blanks(n): a row of n spaces"},
    {"isspace", isspace, 1, "isspace(s): true where s holds white space"},
    {"cellstr", cellstr, 1, "cellstr(s): a column cell of the rows of a char matrix, trailing blanks dropped"},
    {"fullfile", fullfile, 1, "fullfile(a, b, ...): the parts of a file name joined by '/'"},
    {"fileparts", fileparts, 3, "[folder, name, extension] = fileparts(path): the parts of a file name"},
};

}  // namespace

std::span<const BuiltinEntry> text_search_builtins() { return kEntries; }

}  // namespace mexhost::lang
