// The host's failures as Python exceptions: mexhost.Error, and below it
// PluginError (the plug-in's own error or a refusal to run it), StrictError
// (what strict mode found), PluginCrash (a signal contained) and
// LanguageError (a statement of the host language); Interrupted (a call
// stopped by Host.interrupt()) and below it Timeout (by its timeout, also a
// TimeoutError).
#pragma once

#include <pybind11/pybind11.h>

#include "errors.h"
#include "plugin_error.h"

namespace mexhost::python {

// Makes the exception classes as attributes of the module.
void add_exception_types(pybind11::module_& module);

// Each sets the Python exception for the failure and throws
// error_already_set, which pybind11 hands on to Python.
// results: what the call gave when strict mode's findings alone failed it
// (StrictError.results), else None.
[[noreturn]] void raise_plugin_failure(const PluginError& error, pybind11::object results);
[[noreturn]] void raise_language_failure(const lang::RunError& error);
[[noreturn]] void raise_syntax_failure(const lang::SyntaxError& error, std::string_view source);
[[noreturn]] void raise_host_failure(const std::string& message);  // mexhost.Error

// A warning of a plug-in or the language as mexhost.HostWarning, through
// Python's warnings. When the warnings filter makes it an error, the error
// is kept (a plug-in call cannot be unwound from here) and raised by
// raise_kept_failure once the host's work is done.
void warn_in_python(const std::string& message, const std::string& identifier);
void raise_kept_failure();
void forget_kept_failure();  // one left by a call that failed otherwise
// Python's KeyboardInterrupt, after the host has handled a Ctrl-C.
[[noreturn]] void raise_keyboard_interrupt();
[[noreturn]] void raise_interrupted(const std::string& message);
[[noreturn]] void raise_timeout(const std::string& message);

}  // namespace mexhost::python
