/*
 * Turns failures and warnings of the host into Python exceptions. add_exception_types must run
 * first, since the other functions take mexhost's classes from one static table. Failures that
 * carry details build an instance with attributes through raise_instance, the others set a class
 * directly; both end by throwing error_already_set. Warnings take a second path: warn_in_python
 * does not let a Python error out but stores it in a process-wide slot, which raise_kept_failure
 * or forget_kept_failure empties later.
 */
#include "failures.h"

#include <string.h>

#include <optional>
#include <string>

namespace py = pybind11;

namespace mexhost::python {

namespace {

// The classes, made once with the module; they live as long as the process.
struct ExceptionTypes {
  // Null until add_exception_types runs. Each pointer then holds a reference that is never given
  // back, so it stays valid even if Python code deletes the module's attribute.
  PyObject* error = nullptr;
  PyObject* plugin_error = nullptr;
  PyObject* strict_error = nullptr;
  PyObject* plugin_crash = nullptr;
  PyObject* language_error = nullptr;
  PyObject* host_warning = nullptr;
  PyObject* interrupted = nullptr;
  PyObject* timeout = nullptr;
};
ExceptionTypes types;

// A warning turned into an error while the host worked; raised after.
std::optional<py::error_already_set>& kept_failure() {
  static auto* kept = new std::optional<py::error_already_set>;  // never destroyed: Python may have ended
  return *kept;
}

// bases: one class, or a tuple of them.
PyObject* new_type(py::module_& module, const char* name, PyObject* bases, const char* doc) {
  // Python splits the dotted name at its last dot: "mexhost.Timeout" gives the module mexhost and
  // the name Timeout, so a traceback shows the package rather than the compiled module.
  const std::string qualified = std::string("mexhost.") + name;
  PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases, nullptr);
  if (type == nullptr) throw py::error_already_set();
  // add_object takes a reference of its own, which leaves the one from the creation to the static
  // table.
  module.add_object(name, py::handle(type));
  return type;
}

// "SIGSEGV" for SIGSEGV.
std::string signal_name(int signal) {
  // sigabbrev_np gives the name without its SIG, and null for a number it does not know: 99
  // becomes "signal 99".
  const char* abbreviation = sigabbrev_np(signal);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

[[noreturn]] void raise_instance(PyObject* type, const std::string& text, const py::dict& attributes) {
  // The instance is made before the error is set because attributes need an object to sit on. A
  // Python error on the way leaves as error_already_set too, in place of the intended one.
  py::object instance = py::reinterpret_borrow<py::object>(type)(py::str(text));
  for (auto item : attributes) instance.attr(item.first) = item.second;
  PyErr_SetObject(type, instance.ptr());
  throw py::error_already_set();
}

py::list findings_of(const PluginError& error) {
  py::list findings;
  for (const std::string& f : error.findings()) findings.append(py::str("the plug-in " + f));
  return findings;
}

}  // namespace

void add_exception_types(py::module_& module) {
  types.error = new_type(module, "Error", PyExc_Exception, "A failure in the host: the base of mexhost's exceptions.");
  types.plugin_error = new_type(module, "PluginError", types.error,
                                "A plug-in's own error, or the host's refusal to load or run it: .plugin, "
                                ".identifier (empty when the plug-in gave none), .message, .findings.");
  types.strict_error = new_type(module, "StrictError", types.error,
                                "What strict mode found in a call that otherwise succeeded: .plugin, .findings "
                                "(one sentence each), .message, .results (what the call gave, as it would have "
                                "returned it).");
  types.plugin_crash = new_type(module, "PluginCrash", types.error,
                                "A plug-in's call ended by a signal the host contained: .plugin, .signal "
                                "(such as 'SIGSEGV'), .message.");
  types.host_warning = new_type(module, "HostWarning", PyExc_UserWarning,
                                "A warning of a plug-in (mexWarnMsgTxt) or of the host language: .identifier "
                                "(empty when it has none), .message.");
  types.language_error = new_type(module, "LanguageError", types.error,
                                  "A statement of the host language that failed: .origin (the function, or "
                                  "empty), .identifier, .message, .line.");
  types.interrupted = new_type(module, "Interrupted", types.error,
                               "A call or statements stopped by Host.interrupt() at their next call into the host.");
  // types.interrupted must be made by now. With both bases, a handler of either class catches a
  // timeout.
  py::tuple timeout_bases = py::make_tuple(py::handle(types.interrupted), py::handle(PyExc_TimeoutError));
  types.timeout = new_type(module, "Timeout", timeout_bases.ptr(),
                           "A call or statements stopped by their timeout= at their next call into the host.");
}

void raise_plugin_failure(const PluginError& error, py::object results) {
  py::dict attributes;
  attributes["plugin"] = py::str(error.plugin());
  attributes["message"] = py::str(error.what());
  attributes["findings"] = findings_of(error);
  // The order decides the class: a signal comes first, so a crash that also has findings is a
  // PluginCrash with them in .findings; findings alone give a StrictError; the rest is a
  // PluginError. Only the second case uses results.
  if (error.signal() != 0) {
    attributes["signal"] = py::str(signal_name(error.signal()));
    raise_instance(types.plugin_crash, error.what(), attributes);
  }
  if (error.only_findings()) {
    attributes["results"] = std::move(results);
    raise_instance(types.strict_error, error.what(), attributes);
  }
  attributes["identifier"] = py::str(error.identifier());
  raise_instance(types.plugin_error, error.what(), attributes);
}

void raise_language_failure(const lang::RunError& error) {
  py::dict attributes;
  attributes["origin"] = py::str(error.origin());
  attributes["identifier"] = py::str(error.identifier());
  attributes["message"] = py::str(error.what());
  attributes["line"] = py::int_(error.line());
  std::string text = lang::describe(error);
  // Python ends the line itself when it prints an exception, so a closing line break would leave
  // an empty line.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  raise_instance(types.language_error, text, attributes);
}

void raise_syntax_failure(const lang::SyntaxError& error, std::string_view source) {
  py::dict attributes;
  // Set though empty, so that a handler of LanguageError can read the same four attributes whether
  // the statement failed to run or to parse.
  attributes["origin"] = py::str("");
  attributes["identifier"] = py::str("");
  attributes["message"] = py::str(error.what());
  attributes["line"] = py::int_(error.place().line);
  std::string text = lang::describe(error, source);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  raise_instance(types.language_error, text, attributes);
}

void raise_host_failure(const std::string& message) {
  PyErr_SetString(types.error, message.c_str());
  throw py::error_already_set();
}

void warn_in_python(const std::string& message, const std::string& identifier) {
  try {
    // warnings.warn takes an instance's class as the category, so filters on HostWarning apply and
    // the attributes travel with it. The caller must hold Python's lock.
    py::object warning = py::reinterpret_borrow<py::object>(types.host_warning)(py::str(message));
    warning.attr("identifier") = py::str(identifier);
    warning.attr("message") = py::str(message);
    py::module_::import("warnings").attr("warn")(warning, py::arg("stacklevel") = 1);
  } catch (py::error_already_set& error) {
    // The first error wins; later ones are dropped until the slot is emptied.
    if (!kept_failure()) kept_failure() = std::move(error);
  }
}

void forget_kept_failure() { kept_failure().reset(); }

void raise_kept_failure() {
  if (!kept_failure()) return;
  py::error_already_set error = std::move(*kept_failure());
  // A moved-from optional still holds a value. Without the reset the slot would count as full: the
  // next error would be dropped, and a second call here would throw again.
  kept_failure().reset();
  throw error;
}

void raise_interrupted(const std::string& message) {
  PyErr_SetString(types.interrupted, message.c_str());
  throw py::error_already_set();
}

void raise_timeout(const std::string& message) {
  PyErr_SetString(types.timeout, message.c_str());
  throw py::error_already_set();
}

void raise_keyboard_interrupt() {
  PyErr_SetNone(PyExc_KeyboardInterrupt);
  throw py::error_already_set();
}

}  // namespace mexhost::python
