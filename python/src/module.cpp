// The compiled core of the Python package mexhost: the Host class, the
// exceptions, and the process-wide policy a session needs (signals, the
// console written to sys.stdout).
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "failures.h"
#include "host_lock.h"
#include "interrupts.h"
#include "mex_host.h"
#include "plugin_path.h"
#include "session.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace mexhost::python {

namespace {

// h.NAME: the plug-in NAME of the host h, called as h.call('NAME', ...).
struct PluginFunction {
  py::object host;  // keeps the session alive as long as the function
  std::string name;
};

Session& session_of(const py::object& host) { return host.cast<Session&>(); }

// The bytes of a character that the latest write split, kept for the next.
std::string& unfinished_character() {
  static std::string* bytes = new std::string;
  return *bytes;
}

// How many bytes at the end of text begin a UTF-8 character they do not finish.
std::size_t unfinished_tail(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// mexPrintf and the language's output go to sys.stdout as it is at the
// moment of writing, so that pytest's capture sees them. A plug-in may print
// a character in pieces: they are joined before decoding.
void write_to_python(std::string_view bytes) {
  if (!Py_IsInitialized()) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return;
  }
  std::string& text = unfinished_character();
  text.append(bytes);
  const std::size_t tail = unfinished_tail(text);
  const std::string whole = text.substr(0, text.size() - tail);
  text.erase(0, text.size() - tail);
  py::gil_scoped_acquire gil;
  try {
    py::object out = py::module_::import("sys").attr("stdout");
    if (out.is_none() || whole.empty()) return;
    out.attr("write")(py::reinterpret_steal<py::str>(
        PyUnicode_DecodeUTF8(whole.data(), static_cast<py::ssize_t>(whole.size()), "replace")));
  } catch (py::error_already_set& error) {
    error.discard_as_unraisable("mexhost: writing the host's output to sys.stdout");
  }
}

// The nargout of a call's keywords, the only name a call takes: a plug-in
// receives its arguments by position, so any other keyword is a mistake that
// must not be dropped unseen.
int nargout_of(const std::string& plugin, const py::kwargs& keywords) {
  int nargout = 1;
  for (auto item : keywords) {
    const std::string key = py::str(item.first);
    if (key != "nargout")
      throw py::type_error("The plug-in " + plugin + " takes its arguments by position, not by name: " + key +
                           "= has no meaning to it (nargout= is the only keyword of a call).");
    if (!PyLong_Check(item.second.ptr()))
      throw py::type_error("nargout is an int, not " +
                           std::string(py::str(py::type::handle_of(item.second).attr("__name__"))) + ".");
    nargout = item.second.cast<int>();
  }
  return nargout;
}

}  // namespace

}  // namespace mexhost::python

PYBIND11_MODULE(_mexhost, m) {
  using namespace mexhost::python;
  m.doc() = "The compiled core of mexhost: plug-ins and the host language from Python.";
  add_exception_types(m);
  install_signal_handlers();
  mexhost::set_console_sink(write_to_python);
  mexhost::set_warning_sink([](const mexhost::Warning& w) {
    py::gil_scoped_acquire gil;
    warn_in_python(w.message, w.identifier);
  });

  py::class_<PluginFunction>(m, "PluginFunction", "A plug-in of a Host, called as a function.")
      .def(
          "__call__",
          [](const PluginFunction& f, const py::args& args, const py::kwargs& keywords) {
            return session_of(f.host).call(f.name, args, nargout_of(f.name, keywords));
          },
          "f(*args, nargout=1): the plug-in's result; None or its answer for nargout=0, a tuple for more.")
      .def_readonly("name", &PluginFunction::name)
      .def("__repr__", [](const PluginFunction& f) { return "<plug-in " + f.name + ">"; });

  py::class_<Session>(m, "Host", R"(A session of the host: plug-ins and the host language.

Host(path=[], strict=True): plug-ins are found in the folders of path, then
beside the package, then in the ':'-separated folders of MEXHOST_PATH. In
strict mode a call that misuses the host raises StrictError.)")
      .def(py::init([](const std::vector<std::filesystem::path>& path, bool strict) {
             HostLock lock;
             return std::make_unique<Session>(path, strict);
           }),
           "path"_a = std::vector<std::filesystem::path>{}, "strict"_a = true)
      .def(
          "call",
          [](Session& session, const std::string& name, const py::args& args, const py::kwargs& keywords) {
            return session.call(name, args, nargout_of(name, keywords));
          },
          "name"_a,
          "call(name, *args, nargout=1): the plug-in's result; None or its answer for nargout=0, a tuple for more.")
      .def("eval", &Session::eval, "statements"_a, "Runs statements of the host language in the session's workspace.")
      .def("get", &Session::get, "name"_a, "The value of a variable of the workspace; KeyError when there is none.")
      .def("put", &Session::put, "name"_a, "value"_a, "Sets a variable of the workspace to a copy of value.")
      .def("export_figures", &Session::export_figures, "folder"_a, "resolution"_a = 72.0,
           "Writes every open figure N as folder/figureN.png, .svg and .pdf; gives the files written.")
      .def("clear", &Session::clear, "name"_a = py::none(),
           "clear(name): forgets the variable and unloads the plug-in, so that a rebuilt file loads at the next "
           "call; clear(): everything.")
      .def("loaded", &Session::loaded, "The names of the plug-ins loaded now, sorted.")
      .def_property_readonly("strict", &Session::strict)
      .def_property_readonly("path", &Session::path, "The folders searched for plug-ins, in order.")
      .def("__dir__",
           [](const py::object& self) {
             // The class's own names, and the plug-ins, so that completion offers h.NAME.
             py::list names = py::module_::import("builtins").attr("object").attr("__dir__")(self);
             for (const std::string& name : session_of(self).plugins_on_path()) names.append(py::str(name));
             return names;
           })
      .def("__getattr__", [](const py::object& self, const std::string& name) {
        if (name.empty() || name[0] == '_' || !mexhost::is_module_name(name) || !session_of(self).can_find(name))
          throw py::attribute_error("Host has no attribute \"" + name + "\", nor a plug-in of that name on its path.");
        return PluginFunction{self, name};
      });
}
