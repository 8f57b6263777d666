#include "format_text.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "errors.h"

namespace mexhost::lang {

namespace {

// The arguments' elements, walked in order across the arguments.
class Elements {
 public:
  explicit Elements(std::span<const Value> args) : args_(args) {
    for (const Value& a : args) {
      const mxClassID c = mxGetClassID(a.get());
      if (!is_numeric_like(c)) throw RunError(std::string("A ") + class_name(c) + " value cannot be formatted.");
      any_ = any_ || mxGetNumberOfElements(a.get()) != 0;
    }
    skip_empty();
  }

  bool done() const { return arg_ == args_.size(); }
  // Whether the arguments hold any element: empty ones are no data, so a
  // format given only those is written once with its conversions empty.
  bool any() const { return any_; }

  // The current argument is text and none of it is taken yet.
  bool at_text() const { return !done() && mxGetClassID(args_[arg_].get()) == mxCHAR_CLASS && element_ == 0; }

  std::string take_text() {
    const mxArray* a = args_[arg_].get();
    std::string text = utf8_from_codes(mxGetChars(a) + element_, mxGetNumberOfElements(a) - element_);
    ++arg_;
    element_ = 0;
    skip_empty();
    return text;
  }

  long double take_number() {
    const long double v = real_at(args_[arg_].get(), element_);
    if (++element_ == mxGetNumberOfElements(args_[arg_].get())) {
      ++arg_;
      element_ = 0;
      skip_empty();
    }
    return v;
  }

 private:
  void skip_empty() {
    while (arg_ < args_.size() && mxGetNumberOfElements(args_[arg_].get()) == 0) ++arg_;
  }

  std::span<const Value> args_;
  std::size_t arg_ = 0;
  std::size_t element_ = 0;
  bool any_ = false;
};

struct Conversion {
  std::string flags, width, precision;
  char kind = 0;
};

// snprintf into a string of the size it needs.
template <typename T>
std::string snprinted(const std::string& format, T value) {
  const int size = std::snprintf(nullptr, 0, format.c_str(), value);
  std::string out(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
  std::snprintf(out.data(), out.size(), format.c_str(), value);
  out.pop_back();
  return out;
}

std::string printed(const std::string& format, long double v, bool integer) {
  return integer ? snprinted(format, static_cast<long long>(v)) : snprinted(format, static_cast<double>(v));
}

std::string printed_text(const Conversion& c, const std::string& text) {
  return snprinted("%" + c.flags + c.width + (c.precision.empty() ? "" : "." + c.precision) + "s", text.c_str());
}

std::string code_text(long double v) {
  const mxChar code = v >= 0 && v <= 65535 ? static_cast<mxChar>(v) : 0xFFFD;
  return utf8_from_codes(&code, 1);
}

std::string non_finite(long double v) { return is_nan_value(v) ? "NaN" : v < 0 ? "-Inf" : "Inf"; }

std::string convert_number(const Conversion& c, long double v) {
  const std::string precision = c.precision.empty() ? "" : "." + c.precision;
  if (!is_finite_value(v)) return printed_text({c.flags, c.width, "", 's'}, non_finite(v));
  const bool whole = v == std::floor(v) && std::fabs(v) < 9.2e18L;
  switch (c.kind) {
    case 'd':
    case 'i':
    case 'u':
      // A whole number's precision is its least count of digits: %.3d of 7 is 007.
      if (whole) return printed("%" + c.flags + c.width + precision + "lld", v, true);
      return printed("%" + c.flags + c.width + precision + "e", v, false);
    case 'x':
    case 'X':
    case 'o':
      if (whole && v >= 0) return printed("%" + c.flags + c.width + precision + "ll" + c.kind, v, true);
      return printed("%" + c.flags + c.width + precision + "e", v, false);
    case 'c': return code_text(v);
    case 's':
      if (whole) return printed_text(c, code_text(v));
      return printed("%" + c.flags + c.width + precision + "e", v, false);
    default: return printed("%" + c.flags + c.width + precision + c.kind, v, false);
  }
}

constexpr std::string_view kKinds = "diuoxXfeEgGcs";

}  // namespace

std::string with_escapes(std::string_view format) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '\\' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    const char e = format[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      case '\\': out += '\\'; break;
      default: out += '\\'; out += e;
    }
  }
  return out;
}

std::string format_values(std::string_view format, std::span<const Value> args) {
  Elements elements(args);
  std::string out;
  for (;;) {
    bool converted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
      if (format[i] != '%') {
        out += format[i];
        continue;
      }
      if (i + 1 < format.size() && format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      Conversion c;
      std::size_t j = i + 1;
      while (j < format.size() && std::string_view("-+ 0#").find(format[j]) != std::string_view::npos)
        c.flags += format[j++];
      auto number_part = [&](std::string& part) {
        if (j < format.size() && format[j] == '*') {
          ++j;
          if (elements.done()) return false;
          // Below 100000 as a written width must be; NaN and infinity give 0.
          const double width = std::fmod(std::fabs(elements.take_number()), 100000.0);
          part = std::to_string(std::isnan(width) ? 0 : static_cast<long long>(width));
          return true;
        }
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') part += format[j++];
        if (part.size() > 5) throw RunError("A field width or precision in a format must be below 100000.");
        return true;
      };
      bool have = number_part(c.width);
      if (j < format.size() && format[j] == '.') {
        ++j;
        have = number_part(c.precision) && have;
      }
      if (j >= format.size() || kKinds.find(format[j]) == std::string_view::npos) {
        out += format.substr(i, j - i);  // not a conversion: shown as written
        i = j - 1;
        continue;
      }
      c.kind = format[j];
      i = j;
      if (!have || elements.done()) {
        if (elements.any()) return out;  // the data ran out here
        continue;                        // no data at all: conversions show nothing
      }
      converted = true;
      if (c.kind == 's' && elements.at_text()) {
        out += printed_text(c, elements.take_text());
      } else {
        out += convert_number(c, elements.take_number());
      }
    }
    if (!converted || elements.done()) return out;
  }
}

}  // namespace mexhost::lang
