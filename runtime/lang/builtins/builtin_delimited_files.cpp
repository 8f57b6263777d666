// Numbers in delimited text files: csvread, csvwrite, dlmread, dlmwrite,
// readmatrix, writematrix. Every file is written whole or not at all.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "file_replacement.h"

namespace mexhost::lang {

namespace {

// One line's fields between the delimiter (any run of white space when the
// delimiter is ' '), each a number, or empty.
std::vector<std::string> fields_of(const std::string& line, char delimiter) {
  std::vector<std::string> fields;
  if (delimiter == ' ') {
    std::size_t at = line.find_first_not_of(" \t\r");
    while (at != std::string::npos) {
      const std::size_t end = line.find_first_of(" \t\r", at);
      fields.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end == std::string::npos ? end : line.find_first_not_of(" \t\r", end);
    }
    return fields;
  }
  std::size_t start = 0;
  for (std::size_t at; (at = line.find(delimiter, start)) != std::string::npos; start = at + 1)
    fields.push_back(line.substr(start, at - start));
  std::string last = line.substr(start);
  if (!last.empty() && last.back() == '\r') last.pop_back();
  fields.push_back(last);
  return fields;
}

// The value of a field: a number, or empty (given the empty value); false
// for text that is no number.
bool field_value(std::string field, double empty, double& value) {
  const std::size_t first = field.find_first_not_of(" \t"), last = field.find_last_not_of(" \t");
  if (first == std::string::npos) {
    value = empty;
    return true;
  }
  field = field.substr(first, last - first + 1);
  char* end = nullptr;
  value = std::strtod(field.c_str(), &end);
  return end != field.c_str() && *end == '\0';
}

// The delimiter of a file: the one given, else ',' when the first data line
// holds one, else tab, else white space.
char guessed_delimiter(const std::string& line) {
  if (line.find(',') != std::string::npos) return ',';
  if (line.find('\t') != std::string::npos) return '\t';
  return ' ';
}

// A table of numbers from a file: its lines from first_row, its fields from
// first_column (both from 0); short rows are padded with the empty value.
// With skip_header, leading lines that are not numbers are left out.
Value read_table(const std::string& file, char delimiter, std::size_t first_row, std::size_t first_column, double empty,
                 bool skip_header) {
  std::ifstream in(file);
  if (!in) throw RunError("Cannot read " + file + ": there is no such file.");
  std::vector<std::vector<double>> rows;
  std::size_t columns = 0, line_number = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    if (line_number <= first_row) continue;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const char d = delimiter != 0 ? delimiter : guessed_delimiter(line);
    const std::vector<std::string> fields = fields_of(line, d);
    std::vector<double> row;
    bool numbers = true;
    for (std::size_t k = first_column; k < fields.size(); ++k) {
      double v = 0;
      if (!field_value(fields[k], empty, v)) {
        numbers = false;
        break;
      }
      row.push_back(v);
    }
    if (!numbers) {
      if (skip_header && rows.empty()) continue;
      throw RunError("Cannot read " + file + " as numbers: line " + std::to_string(line_number) +
                     " holds a field that is not a number.");
    }
    columns = std::max(columns, row.size());
    rows.push_back(std::move(row));
  }
  ArrayPtr out = make_array(mxDOUBLE_CLASS, Dims{rows.size(), columns});
  double* data = mxGetPr(out.get());
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < columns; ++c) data[r + c * rows.size()] = c < rows[r].size() ? rows[r][c] : empty;
  return share(std::move(out));
}

std::size_t offset_argument(const Value& v, const char* what) {
  const double d = real_scalar_of(v.get(), what);
  if (d < 0 || d != std::floor(d)) throw RunError(std::string(what) + " must be a whole number from 0.");
  return static_cast<std::size_t>(d);
}

char delimiter_argument(const Value& v) {
  const std::string d = text_argument(v, "The delimiter");
  if (d == "\\t" || d == "tab") return '\t';
  if (d.size() != 1) throw RunError("The delimiter must be one character, such as ',' or '\\t'.");
  return d[0];
}

// M = csvread(file), csvread(file, row, column): numbers separated by commas,
// from that row and column (from 0); empty fields are 0.
std::vector<Value> csvread(Workspace&, std::span<const Value> args, int) {
  if (args.size() != 1 && args.size() != 3) throw RunError("Write csvread(file) or csvread(file, row, column).");
  const std::string file = text_argument(args[0], "The file name");
  const std::size_t row = args.size() == 3 ? offset_argument(args[1], "The row") : 0;
  const std::size_t column = args.size() == 3 ? offset_argument(args[2], "The column") : 0;
  return {read_table(file, ',', row, column, 0, false)};
}

// M = dlmread(file), dlmread(file, delimiter), dlmread(file, delimiter, row, column).
std::vector<Value> dlmread(Workspace&, std::span<const Value> args, int) {
  if (args.size() != 1 && args.size() != 2 && args.size() != 4)
    throw RunError("Write dlmread(file), dlmread(file, delimiter) or dlmread(file, delimiter, row, column).");
  const std::string file = text_argument(args[0], "The file name");
  const char delimiter = args.size() >= 2 ? delimiter_argument(args[1]) : 0;
  const std::size_t row = args.size() == 4 ? offset_argument(args[2], "The row") : 0;
  const std::size_t column = args.size() == 4 ? offset_argument(args[3], "The column") : 0;
  return {read_table(file, delimiter, row, column, 0, false)};
}

// M = readmatrix(file), readmatrix(file, 'Delimiter', d): the numbers of a
// delimited file, header lines left out, empty fields NaN.
std::vector<Value> readmatrix(Workspace&, std::span<const Value> args, int) {
  if (args.size() != 1 && args.size() != 3)
    throw RunError("Write readmatrix(file) or readmatrix(file, 'Delimiter', d).");
  const std::string file = text_argument(args[0], "The file name");
  char delimiter = 0;
  if (args.size() == 3) {
    if (text_argument(args[1], "The option") != "Delimiter") throw RunError("readmatrix takes the option 'Delimiter'.");
    delimiter = delimiter_argument(args[2]);
  }
  return {read_table(file, delimiter, 0, 0, NAN, true)};
}

// The text of a real matrix, a row a line, the values in %.{digits}g
// (whole numbers as they are) separated by the delimiter.
std::string table_text(const mxArray* m, char delimiter, int digits, const char* name) {
  if (!is_numeric_like(mxGetClassID(m)) || mxIsComplex(m) || mxGetNumberOfDimensions_730(m) > 2)
    throw RunError(std::string(name) + " writes real matrices of two dimensions.");
  std::string text;
  const std::size_t rows = mxGetM(m), columns = mxGetN(m);
  char number[64];
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      const double v = static_cast<double>(real_at(m, r + c * rows));
      if (c != 0) text += delimiter;
      if (std::isnan(v))
        text += "NaN";
      else if (std::isinf(v))
        text += v < 0 ? "-Inf" : "Inf";
      else {
        std::snprintf(number, sizeof number, "%.*g", digits, v);
        text += number;
      }
    }
    text += '\n';
  }
  return text;
}

void write_whole(const std::string& file, const std::string& text) {
  try {
    FileReplacement replacement(file);
    replacement.write(text);
    replacement.commit();
  } catch (const std::runtime_error& error) {
    throw RunError(error.what());
  }
}

// csvwrite(file, M): the matrix as numbers separated by commas.
std::vector<Value> csvwrite(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  write_whole(text_argument(args[0], "The file name"), table_text(args[1].get(), ',', 5, "csvwrite"));
  return {};
}

// dlmwrite(file, M), dlmwrite(file, M, delimiter), dlmwrite(file, M,
// 'delimiter', d, 'precision', p): the matrix as delimited numbers.
std::vector<Value> dlmwrite(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 6);
  char delimiter = ',';
  int digits = 5;
  std::size_t k = 2;
  if (args.size() % 2 == 1) delimiter = delimiter_argument(args[k++]);
  for (; k + 1 < args.size(); k += 2) {
    const std::string option = text_argument(args[k], "The option");
    if (option == "delimiter")
      delimiter = delimiter_argument(args[k + 1]);
    else if (option == "precision")
      digits = static_cast<int>(offset_argument(args[k + 1], "The precision"));
    else
      throw RunError("dlmwrite takes the options 'delimiter' and 'precision'.");
  }
  write_whole(text_argument(args[0], "The file name"), table_text(args[1].get(), delimiter, digits, "dlmwrite"));
  return {};
}

// writematrix(M, file), writematrix(M, file, 'Delimiter', d): the matrix as
// numbers separated by commas (or d), at full precision.
std::vector<Value> writematrix(Workspace&, std::span<const Value> args, int) {
  if (args.size() != 2 && args.size() != 4)
    throw RunError("Write writematrix(M, file) or writematrix(M, file, 'Delimiter', d).");
  char delimiter = ',';
  if (args.size() == 4) {
    if (text_argument(args[2], "The option") != "Delimiter")
      throw RunError("writematrix takes the option 'Delimiter'.");
    delimiter = delimiter_argument(args[3]);
  }
  write_whole(text_argument(args[1], "The file name"), table_text(args[0].get(), delimiter, 15, "writematrix"));
  return {};
}

constexpr BuiltinEntry kEntries[] = {
    {"csvread", csvread, 1, "csvread(file), csvread(file, row, column): numbers separated by commas; empty is 0"},
    {"csvwrite", csvwrite, 0, "csvwrite(file, M): the matrix as numbers separated by commas"},
    {"dlmread", dlmread, 1, "dlmread(file, delimiter, row, column): delimited numbers; empty is 0"},
    {"dlmwrite", dlmwrite, 0, "dlmwrite(file, M, 'delimiter', d, 'precision', p): the matrix as delimited numbers"},
    {"readmatrix", readmatrix, 1,
     "readmatrix(file): the numbers of a delimited file, header lines left out, empty NaN"},
    {"writematrix", writematrix, 0, "writematrix(M, file, 'Delimiter', d): the matrix as delimited numbers"},
};

}  // namespace

std::span<const BuiltinEntry> delimited_file_builtins() { return kEntries; }

}  // namespace mexhost::lang
