// Data files: save and load (and whos('-file', ...) beside whos).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "mat_files.h"

namespace mexhost::lang {

namespace {

// Whether name matches a pattern in which '*' stands for any run of characters.
bool matches(const std::string& pattern, const std::string& name) {
  std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p, ++n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// save FILE, save FILE x y 'a*', save(FILE, 'x', '-v7.3'), with -v7 (the
// default, compressed), -v6 (uncompressed) or -v7.3 (HDF5).
std::vector<Value> save(Workspace& ws, std::span<const Value> args, int) {
  if (args.empty()) throw RunError("save needs the name of the file to write.");
  const std::string file = data_file_name(file_name_argument(args[0], "The file name"));
  MatVersion version = MatVersion::v7;
  std::vector<std::string> patterns;
  for (const Value& a : args.subspan(1)) {
    const std::string word = text_argument(a, "A variable name");
    if (word == "-v7.3")
      version = MatVersion::v73;
    else if (word == "-v7")
      version = MatVersion::v7;
    else if (word == "-v6")
      version = MatVersion::v6;
    else if (word == "-mat")
      continue;
    else if (!word.empty() && word[0] == '-')
      throw RunError("save takes the options -v7.3, -v7, -v6 and -mat; " + word + " is not supported.");
    else
      patterns.push_back(word);
  }
  NamedValues chosen;
  // A named variable, not a structured binding: clang's fuzz build refuses
  // one captured by a lambda.
  for (const auto& variable : ws.variables()) {
    const std::string& name = variable.first;
    if (patterns.empty() ||
        std::any_of(patterns.begin(), patterns.end(), [&](const auto& p) { return matches(p, name); }))
      chosen.emplace_back(name, variable.second);
  }
  for (const std::string& p : patterns)
    if (std::none_of(chosen.begin(), chosen.end(), [&](const auto& c) { return matches(p, c.first); }))
      throw RunError("Variable '" + p + "' not found.");
  write_mat_file(file, chosen, version);
  return {};
}

// A text file of numbers, a row a line, separated by spaces, tabs or
// commas; lines that are blank or start with % are left out.
Value read_number_table(const std::string& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) throw RunError("Cannot read " + file + ": it is a folder.");
  std::ifstream in(file);
  if (!in) throw RunError("Cannot read " + file + ": there is no such file.");
  std::vector<double> numbers;  // row after row
  std::size_t columns = 0, rows = 0, first_row_line = 0, line_number = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream words(line);
    std::vector<double> row;
    for (std::string word; words >> word;) {
      if (row.empty() && word[0] == '%') break;
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      if (*end != '\0')
        throw RunError("Cannot read " + file + " as numbers: line " + std::to_string(line_number) + " holds '" + word +
                       "', which is not a number.");
      row.push_back(v);
    }
    if (row.empty()) continue;
    if (rows == 0) {
      columns = row.size();
      first_row_line = line_number;
    } else if (row.size() != columns) {
      throw RunError("Cannot read " + file + " as numbers: line " + std::to_string(line_number) + " holds " +
                     std::to_string(row.size()) + (row.size() == 1 ? " number" : " numbers") + " where line " +
                     std::to_string(first_row_line) + " holds " + std::to_string(columns) + ".");
    }
    numbers.insert(numbers.end(), row.begin(), row.end());
    ++rows;
  }
  if (in.bad())
    throw RunError("Cannot read " + file + ": reading it failed after line " + std::to_string(line_number) + ".");
  const std::size_t dims[2] = {rows, columns};
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
  double* data = mxGetPr(out.get());
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < columns; ++c) data[r + c * rows] = numbers[r * columns + c];
  return share(std::move(out));
}

// The variable a text file of numbers loads into: its name without the
// extension, with _ for what a name cannot hold and X before a first
// character that is not a letter (data-1.txt: data_1, 2024.txt: X2024).
std::string table_variable_name(const std::string& file) {
  std::string name = std::filesystem::path(file).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) name = "X" + name;
  return name;
}

// load FILE, load FILE x y, S = load(FILE, ...): the variables of a data
// file into the workspace, or as the fields of a struct. A file whose name
// ends in anything but .mat (without -mat) is a text file of numbers:
// load data.txt makes the variable data, and x = load('data.txt') gives the
// matrix itself.
std::vector<Value> load(Workspace& ws, std::span<const Value> args, int nlhs) {
  if (args.empty()) throw RunError("load needs the name of the file to read.");
  const std::string file = data_file_name(file_name_argument(args[0], "The file name"));
  std::vector<std::string> names;
  bool mat = std::filesystem::path(file).extension() == ".mat";
  for (const Value& a : args.subspan(1)) {
    const std::string word = text_argument(a, "A variable name");
    if (word == "-mat") {
      mat = true;
      continue;
    }
    if (!word.empty() && word[0] == '-') throw RunError("load takes the option -mat; " + word + " is not supported.");
    names.push_back(word);
  }
  if (!mat) {
    if (!names.empty()) throw RunError("A text file of numbers holds one matrix; load takes no variable names for it.");
    Value table = read_number_table(file);
    if (nlhs > 0) return {table};
    ws.variables()[table_variable_name(file)] = table;
    return {};
  }
  NamedValues values = read_mat_file(file, names);
  for (const std::string& n : names)
    if (std::none_of(values.begin(), values.end(), [&](const auto& v) { return v.first == n; }))
      warn("Variable '" + n + "' not found in " + file + ".");
  if (nlhs == 0) {
    for (auto& [name, value] : values) ws.variables()[name] = value;
    return {};
  }
  std::vector<const char*> fields;
  for (const auto& v : values) fields.push_back(v.first.c_str());
  ArrayPtr s(mxCreateStructMatrix_730(1, 1, static_cast<int>(fields.size()), fields.data()));
  for (std::size_t f = 0; f < values.size(); ++f)
    mxSetFieldByNumber_730(s.get(), 0, static_cast<int>(f), mxDuplicateArray(values[f].second.get()));
  return {share(std::move(s))};
}

constexpr BuiltinEntry kEntries[] = {
    {"save", save, 0,
     "save FILE, save FILE x y, save(FILE, 'x', '-v7.3'): variables to a data file (-v7 by default, -v6, -v7.3)"},
    {"load", load, 1,
     "load FILE, load FILE x, S = load(FILE): a data file's variables, or a struct of them; load data.txt, "
     "A = load('data.txt'): a text file of numbers as the matrix data, or A"},
};

}  // namespace

std::string data_file_name(const std::string& given) {
  return std::filesystem::path(given).has_extension() ? given : given + ".mat";
}

std::span<const BuiltinEntry> data_file_builtins() { return kEntries; }

}  // namespace mexhost::lang
