// Raising errors and warnings from a script, and the latest of each: error,
// warning, assert, lasterr, lastwarn.
#include <cctype>
#include <string>

#include "arithmetic.h"
#include "builtins.h"
#include "errors.h"
#include "format_text.h"
#include "mex_host.h"

namespace mexhost::lang {

namespace {

// "component:mnemonic", as error('id:part', format, ...) takes it.
// A letter, then letters, digits or '_'; then one or more ':' parts of
// letters, digits, '_' or '-'.
bool is_identifier(const std::string& text) {
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  std::size_t i = 1;
  while (i < text.size() && word(text[i])) ++i;
  if (i == text.size()) return false;  // no ':' part
  while (i < text.size()) {
    if (text[i++] != ':') return false;
    const std::size_t start = i;
    while (i < text.size() && (word(text[i]) || text[i] == '-')) ++i;
    if (i == start) return false;  // an empty part
  }
  return true;
}

struct Message {
  std::string identifier, text;
};

// (message), (format, values...) or (identifier, format, values...): one
// argument is the message as written; with more, the format's escapes and
// conversions are read.
Message message_of(std::span<const Value> args) {
  std::string first = text_argument(args[0], "The message");
  if (args.size() == 1) return {"", first};
  std::size_t format_at = 0;
  std::string identifier;
  if (is_identifier(first) && mxGetClassID(args[1].get()) == mxCHAR_CLASS) {
    identifier = first;
    format_at = 1;
  }
  const std::string format = with_escapes(text_argument(args[format_at], "The message"));
  return {identifier, format_values(format, args.subspan(format_at + 1))};
}

std::string origin(Workspace& ws) { return ws.frame().function == nullptr ? std::string() : ws.frame().function->name; }

// Its entry admits a result so that "y = f(x)" with f = @(x) error(...)
// raises the author's error, not a refusal of the result; only error('')
// returns, and gives none.
std::vector<Value> error(Workspace& ws, std::span<const Value> args, int nargout) {
  check_arg_count(args, 1, static_cast<std::size_t>(-1));
  const Message m = message_of(args);
  if (m.text.empty()) {  // error('') raises nothing
    if (nargout > 0) throw RunError("error", "error gives no result to assign.");
    return {};
  }
  throw ScriptError(origin(ws), m.text, m.identifier);
}

// warning(message, ...) shows it; warning('off') and warning('on'), or with
// 'all' after, silence and restore every warning (the plug-ins' and the
// host's too); with an identifier after, the warnings of that identifier.
std::vector<Value> warning(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, static_cast<std::size_t>(-1));
  const std::string first = text_argument(args[0], "The message");
  if ((first == "off" || first == "on") && args.size() <= 2) {
    set_warning_enabled(args.size() == 2 ? text_argument(args[1], "The identifier") : "", first == "on");
    return {};
  }
  const Message m = message_of(args);
  if (!m.text.empty()) warn(m.text, m.identifier);
  return {};
}

// assert(condition), assert(condition, message, ...): an error unless every
// element of the condition holds.
std::vector<Value> assert_that(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, static_cast<std::size_t>(-1));
  const mxClassID c = mxGetClassID(args[0].get());
  if (!is_numeric_like(c) || c == mxCHAR_CLASS)
    throw RunError("The condition must be logical or numeric; this is a " + std::string(class_name(c)) + " value.");
  if (mxGetNumberOfElements(args[0].get()) != 0 && holds(args[0])) return {};
  if (args.size() == 1) throw ScriptError(origin(ws), "Assertion failed.", "");
  const Message m = message_of(args.subspan(1));
  throw ScriptError(origin(ws), m.text, m.identifier);
}

// [message, identifier] = lastwarn or lasterr: the latest; with arguments
// (message, identifier), they become the latest, and the former ones are
// given.
std::vector<Value> latest(std::span<const Value> args, std::string& message, std::string& identifier) {
  check_arg_count(args, 0, 2);
  std::vector<Value> former = {text_row(message), text_row(identifier)};
  if (!args.empty()) {
    message = text_argument(args[0], "The message");
    identifier = args.size() == 2 ? text_argument(args[1], "The identifier") : "";
  }
  return former;
}

std::vector<Value> lastwarn(Workspace&, std::span<const Value> args, int) {
  Warning warning = last_warning();
  std::vector<Value> former = latest(args, warning.message, warning.identifier);
  set_last_warning(std::move(warning));
  return former;
}

std::vector<Value> lasterr(Workspace& ws, std::span<const Value> args, int) {
  return latest(args, ws.last_error, ws.last_error_identifier);
}

constexpr BuiltinEntry kEntries[] = {
    {"error", error, 1, "error(message), error(format, ...), error('id:part', format, ...): stops with an error"},
    {"warning", warning, 0,
     "warning(message, ...): shows a warning and goes on; warning('off'), warning('on'), warning('off', id)"},
    {"assert", assert_that, 0, "assert(condition, message, ...): an error unless every element is true"},
    {"lasterr", lasterr, 2, "[message, identifier] = lasterr: the latest error; lasterr(message, identifier) sets it"},
    {"lastwarn", lastwarn, 2,
     "[message, identifier] = lastwarn: the latest warning; lastwarn(message, identifier) sets it"},
};

}  // namespace

std::span<const BuiltinEntry> error_builtins() { return kEntries; }

}  // namespace mexhost::lang
