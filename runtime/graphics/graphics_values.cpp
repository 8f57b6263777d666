/*
 * Turns host arrays into C++ values and back for graphics properties and functions. The readers
 * answer with an empty optional instead of raising, so each caller can word its own refusal, and
 * what they return is a copy. The makers build a new array on every call. check_counts is the one
 * function here that raises by itself.
 */
#include "graphics_values.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "mx_host.h"

namespace mexhost::graphics {

std::optional<std::string> text_value(const mxArray* value) {
  if (value == nullptr || !mxIsChar(value) || mxGetNumberOfDimensions_730(value) != 2) return std::nullopt;
  const std::size_t count = mxGetNumberOfElements(value);
  // An empty char array passes whatever its two sizes are and gives an empty string; a column or
  // block of several characters is refused.
  if (count != 0 && mxGetM(value) != 1) return std::nullopt;
  return utf8_from_codes(mxGetChars(value), count);
}

mxArray* text_array(const std::string& text) { return mxCreateString(text.c_str()); }

// The elements come in column order whatever the shape: [1 2; 3 4] gives 1, 3, 2, 4. Callers that
// need a vector or scalar must check the sizes themselves. An empty double array gives an empty
// vector, not none.
std::optional<std::vector<double>> real_values(const mxArray* value) {
  if (value == nullptr || !mxIsDouble(value) || mxIsComplex(value)) return std::nullopt;
  const double* data = mxGetPr(value);
  return std::vector<double>(data, data + mxGetNumberOfElements(value));
}

namespace {

mxArray* doubles(std::size_t rows, std::size_t columns, const double* values) {
  mxArray* a = mxCreateDoubleMatrix_730(rows, columns, mxREAL);
  std::copy(values, values + rows * columns, mxGetPr(a));
  return a;
}

}  // namespace

mxArray* number_array(double value) { return doubles(1, 1, &value); }
mxArray* row_array(const std::vector<double>& values) { return doubles(1, values.size(), values.data()); }
mxArray* column_array(const std::vector<double>& values) { return doubles(values.size(), 1, values.data()); }

std::optional<bool> switch_value(const mxArray* value) {
  if (std::optional<std::string> text = text_value(value)) {
    std::string lower = *text;
    // tolower must not be given a negative char, which a byte above 127 can be, hence the unsigned
    // parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "on") return true;
    if (lower == "off") return false;
    return std::nullopt;
  }
  if (value != nullptr && mxGetNumberOfElements(value) == 1 && !mxIsComplex(value)) {
    if (mxIsLogical(value)) return *static_cast<const bool*>(mxGetData(value));
    // Doubles count only when exactly 0 or 1; 2, 0.5 and NaN give none.
    if (mxIsDouble(value) && (*mxGetPr(value) == 0 || *mxGetPr(value) == 1)) return *mxGetPr(value) == 1;
  }
  return std::nullopt;
}

mxArray* switch_array(bool on) { return text_array(on ? "on" : "off"); }

// The size is tested first, so the indexing is valid; NaN, infinite or equal ends fail.
bool are_limits(const std::vector<double>& values) {
  return values.size() == 2 && std::isfinite(values[0]) && std::isfinite(values[1]) && values[0] < values[1];
}

namespace {

std::string count_text(int count, const char* thing) {
  static const char* const kWords[] = {"no", "one", "two", "three", "four"};
  std::string number = count >= 0 && count <= 4 ? kWords[count] : std::to_string(count);
  return number + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

// With bounds 2 and kAnyCount, one argument given to line raises "line takes at least two
// arguments, not 1."
void check_counts(const char* name, int nrhs, int least_args, int most_args) {
  if (nrhs < least_args || nrhs > most_args) {
    const std::string range = least_args == most_args ? count_text(least_args, "argument")
                              : least_args == 0       ? "at most " + count_text(most_args, "argument")
                              : most_args >= kAnyCount
                                  ? "at least " + count_text(least_args, "argument")
                                  : std::to_string(least_args) + " to " + count_text(most_args, "argument");
    raise(std::string(name) + " takes " + range + ", not " + std::to_string(nrhs) + ".");
  }
}

}  // namespace mexhost::graphics
