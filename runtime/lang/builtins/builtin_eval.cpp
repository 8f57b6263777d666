// Code and variables reached at run time: eval, evalin, assignin, and the
// running function's view of itself: mfilename, narginchk, nargchk.
#include <string>
#include <utility>

#include "builtins.h"
#include "errors.h"
#include "fields.h"

namespace mexhost::lang {

namespace {

// eval(code), eval(code, fallback), [a, b] = eval(code): runs the code in
// the frame running; on an error, the fallback runs instead where given.
std::vector<Value> eval(Workspace& ws, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 2);
  const std::string code = text_argument(args[0], "The code to evaluate");
  if (args.size() == 1) return ws.evaluate_text(code, nlhs);
  const std::string fallback = text_argument(args[1], "The code to run on an error");
  try {
    return ws.evaluate_text(code, nlhs);
  } catch (const RunError& error) {
    if (error.interrupted()) throw;
    ws.last_error = error.what();
    ws.last_error_identifier = error.identifier();
    return ws.evaluate_text(fallback, nlhs);
  } catch (const SyntaxError& error) {
    ws.last_error = error.what();
    return ws.evaluate_text(fallback, nlhs);
  }
}

// The frame a workspace name means, seen from a built-in called in the
// frame running: 'base' is the session's; 'caller', the one that called the
// running function (the session's at the prompt).
Frame& named_frame(Workspace& ws, const Value& name, const char* function) {
  const std::string which = text_argument(name, "The workspace");
  if (which == "base") return ws.frames.front();
  if (which == "caller") return ws.frames.size() >= 2 ? ws.frames[ws.frames.size() - 2] : ws.frames.front();
  throw RunError(std::string(function) + " takes the workspace 'base' or 'caller'; '" + which + "' is none.");
}

// evalin(workspace, code), evalin(workspace, code, fallback): eval in the
// session's frame or the caller's. The frame running lends its place to
// that frame for the run, and gets it back however the run ends.
std::vector<Value> evalin(Workspace& ws, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 2, 3);
  Frame& other = named_frame(ws, args[0], "evalin");
  struct Lent {
    Frame& a;
    Frame& b;
    Lent(Frame& x, Frame& y) : a(x), b(y) { std::swap(a, b); }
    ~Lent() { std::swap(a, b); }
  } lent(other, ws.frame());
  return eval(ws, args.subspan(1), nlhs);
}

// assignin(workspace, name, value): sets a variable of the session's frame or the caller's.
std::vector<Value> assignin(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 3, 3);
  Frame& frame = named_frame(ws, args[0], "assignin");
  const std::string name = text_argument(args[1], "The variable's name");
  check_field_name(name);  // a variable's name follows the same rule
  frame.variables[name] = args[2];
  return {};
}

// mfilename: the name of the code file running, without its folder and
// extension; '' at the prompt. mfilename('fullpath'): with its folder.
std::vector<Value> mfilename(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 0, 1);
  bool full = false;
  if (args.size() == 1) {
    if (text_argument(args[0], "The option") != "fullpath") throw RunError("mfilename takes the option 'fullpath'.");
    full = true;
  }
  const auto& file = ws.frame().file;
  if (file == nullptr) return {text_row("")};
  const std::filesystem::path path = file->path;
  return {text_row(full ? (path.parent_path() / path.stem()).string() : path.stem().string())};
}

// narginchk(least, most): an error unless the running function was given
// from least to most inputs.
std::vector<Value> narginchk(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  if (ws.frame().function == nullptr) throw RunError("narginchk stands only inside a function.");
  const double least = real_scalar_of(args[0].get(), "The least number of inputs");
  const double most = real_scalar_of(args[1].get(), "The most number of inputs");
  const double given = ws.frame().inputs;
  if (given < least) throw RunError("", "Not enough input arguments.", "mexhost:narginchk:notEnoughInputs");
  if (given > most) throw RunError("", "Too many input arguments.", "mexhost:narginchk:tooManyInputs");
  return {};
}

// message = nargchk(least, most, n): the message for n inputs outside
// least to most, or an empty one.
std::vector<Value> nargchk(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 3, 4);
  const double least = real_scalar_of(args[0].get(), "The least number of inputs");
  const double most = real_scalar_of(args[1].get(), "The most number of inputs");
  const double given = real_scalar_of(args[2].get(), "The number of inputs");
  const char* message = given < least ? "Not enough input arguments." : given > most ? "Too many input arguments." : "";
  if (args.size() == 4 && text_argument(args[3], "The form") == "struct") {
    Value s = share(ArrayPtr(mxCreateStructMatrix_730(*message == 0 ? 0 : 1, 1, 0, nullptr)));
    return {s};
  }
  return {*message == 0 ? share(make_array(mxCHAR_CLASS, Dims{0, 0})) : text_row(message)};
}

constexpr BuiltinEntry kEntries[] = {
    {"eval", eval, kManyOutputs,
     "eval(code), eval(code, fallback), [a, b] = eval(expression): runs code given as text, here"},
    {"evalin", evalin, kManyOutputs,
     "evalin('base' | 'caller', code): eval in the session's or the caller's workspace"},
    {"assignin", assignin, 0, "assignin('base' | 'caller', name, value): sets a variable there"},
    {"mfilename", mfilename, 1, "mfilename, mfilename('fullpath'): the name of the code file running"},
    {"narginchk", narginchk, 0, "narginchk(least, most): an error unless the function was given that many inputs"},
    {"nargchk", nargchk, 1, "nargchk(least, most, n): the message for n inputs outside least to most, else ''"},
};

}  // namespace

std::span<const BuiltinEntry> eval_builtins() { return kEntries; }

}  // namespace mexhost::lang
