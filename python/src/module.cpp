// The compiled core of the Python package mexhost: the Host class, the
// exceptions, and the process-wide policy a session needs (signals, the
// console written to sys.stdout).
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "crash_guard.h"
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

// h.NAME: the plug-in NAME of the host h, found at file, called as
// h.call('NAME', ...).
struct PluginFunction {
  py::object host;  // keeps the session alive as long as the function
  std::string name;
  // Where the name was found when the attribute was read. A call goes by name alone; the file
  // serves .file, the help text and the repr.
  std::filesystem::path file;
};

// The reference is borrowed from the Python object, so host must stay alive while it is used.
Session& session_of(const py::object& host) { return host.cast<Session&>(); }

// The bytes of a character that the latest write split, kept for the next.
std::string& unfinished_character() {
  // One buffer for the process, as the console is. It is never destroyed, so output written while
  // the process ends still finds it.
  static std::string* bytes = new std::string;
  return *bytes;
}

// How many bytes at the end of text begin a UTF-8 character they do not finish.
std::size_t unfinished_tail(std::string_view text) {
  // Three steps back are enough, as a character has at most four bytes. A text ending in E2 82,
  // the start of a euro sign, passes 82 as a continuation byte, then finds E2 with length 3 > 2
  // and gives 2; with the closing AC it stops at back = 3 and gives 0. A run of continuation bytes
  // without a start gives 0 too, and is left to the decoder.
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
  // Without an interpreter there is no lock to take and no sys.stdout, so the bytes go to C's
  // stdout undecoded.
  if (!Py_IsInitialized()) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return;
  }
  std::string& text = unfinished_character();
  text.append(bytes);
  // Only whole characters are decoded now; the tail stays in the buffer and is completed by the
  // next write. Decoding it at once would turn each piece into a replacement character.
  const std::size_t tail = unfinished_tail(text);
  const std::string whole = text.substr(0, text.size() - tail);
  text.erase(0, text.size() - tail);
  py::gil_scoped_acquire gil;
  try {
    py::object out = py::module_::import("sys").attr("stdout");
    // sys.stdout may be None in a process without a console; the text is then dropped. whole is
    // empty when the write brought only part of a character.
    if (out.is_none() || whole.empty()) return;
    out.attr("write")(py::reinterpret_steal<py::str>(
        PyUnicode_DecodeUTF8(whole.data(), static_cast<py::ssize_t>(whole.size()), "replace")));
  } catch (py::error_already_set& error) {
    // Reported through sys.unraisablehook and not thrown, since this runs as the host's console
    // sink, below a plug-in's call that cannot be unwound.
    error.discard_as_unraisable("mexhost: writing the host's output to sys.stdout");
  }
}

std::string type_name(py::handle value) { return py::str(py::type::handle_of(value).attr("__name__")); }

// nargout: any integral type (an int, a NumPy integer), 0 to the largest int.
int nargout_of(py::handle value) {
  // bool is a subclass of int in Python, so it is refused by name before the test for __index__,
  // which it would pass.
  if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
    throw py::type_error("nargout is an int, not " + type_name(value) + ".");
  const py::int_ count = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
  if (!count) throw py::error_already_set();
  // For a value beyond long long, overflow is its sign and n is -1. n therefore counts only when
  // overflow is 0: 10**30 gives overflow 1 and n = -1, and must be reported as too large, not as
  // negative.
  int overflow = 0;
  const long long n = PyLong_AsLongLongAndOverflow(count.ptr(), &overflow);
  if (overflow < 0 || (overflow == 0 && n < 0)) throw py::value_error("nargout cannot be negative.");
  if (overflow > 0 || n > std::numeric_limits<int>::max())
    throw py::value_error("nargout=" + std::string(py::str(py::handle(count))) +
                          " is beyond what a call can give: at most " +
                          std::to_string(std::numeric_limits<int>::max()) + " results.");
  // The checks above leave 0 to the largest int, so the narrowing loses nothing.
  return static_cast<int>(n);
}

std::optional<double> timeout_of(py::handle value) {
  if (value.is_none()) return std::nullopt;
  if (PyBool_Check(value.ptr()) || !(PyFloat_Check(value.ptr()) || PyIndex_Check(value.ptr())))
    throw py::type_error("timeout is a number of seconds or None, not " + type_name(value) + ".");
  const double seconds = py::cast<double>(value);
  // Written as !(seconds >= 0) so that NaN, for which every comparison is false, is refused as
  // well; infinity fails the upper bound. The bound also keeps the time countable in 64-bit
  // nanoseconds: 1e9 seconds are 1e18 of them, below the limit of about 9.2e18.
  if (!(seconds >= 0) || seconds > 1e9)
    throw py::value_error("timeout is a number of seconds from 0 to 1e9, or None for no limit.");
  return seconds;
}

// The keywords of a call: nargout=, timeout= and copy=. A plug-in receives
// its arguments by position, so any other keyword is a mistake that must
// not be dropped unseen.
CallOptions options_of(const std::string& plugin, const py::kwargs& keywords) {
  // Keywords that are not given keep the defaults of CallOptions.
  CallOptions options;
  for (auto item : keywords) {
    const std::string key = py::str(item.first);
    if (key == "nargout")
      options.nargout = nargout_of(item.second);
    else if (key == "timeout")
      options.timeout = timeout_of(item.second);
    else if (key == "copy")
      options.copy = py::cast<bool>(item.second);
    else
      throw py::type_error("The plug-in " + plugin + " takes its arguments by position, not by name: " + key +
                           "= has no meaning to it (nargout=, timeout= and copy= are a call's keywords).");
  }
  return options;
}

// fenced=: None or False, True or "past", or "before".
Fence fence_of(const py::object& fenced) {
  // The type is tested before the cast, so that 0 and 1 are refused with the ValueError below and
  // do not pass for False and True.
  if (fenced.is_none() || (py::isinstance<py::bool_>(fenced) && !fenced.cast<bool>())) return Fence::none;
  // A bool that gets here is True, as False has returned above.
  if (py::isinstance<py::bool_>(fenced) || (py::isinstance<py::str>(fenced) && fenced.cast<std::string>() == "past"))
    return Fence::past;
  if (py::isinstance<py::str>(fenced) && fenced.cast<std::string>() == "before") return Fence::before;
  throw py::value_error("fenced is None, True, \"past\" or \"before\", not " + std::string(py::repr(fenced)) + ".");
}

// path=: a folder (str or os.PathLike) or an iterable of them. A folder
// that does not exist is warned of (plug-ins put there later are found);
// anything but a folder is refused.
std::vector<std::filesystem::path> folders_of(const py::object& path) {
  std::vector<py::object> items;
  const py::module_ os = py::module_::import("os");
  if (path.is_none()) return {};
  // Tested before the iterable case because a str is iterable itself: "lib" would otherwise be
  // read as the three folders l, i and b.
  if (py::isinstance<py::str>(path) || py::isinstance<py::bytes>(path) || py::hasattr(path, "__fspath__")) {
    items.push_back(path);
  } else if (py::isinstance<py::iterable>(path)) {
    // Each item gets a reference of its own, since those of a generator may have no other owner
    // once the loop moves on. Order and duplicates are kept.
    for (py::handle item : path) items.push_back(py::reinterpret_borrow<py::object>(item));
  } else {
    throw py::type_error("path is a folder (a str or os.PathLike) or a list of them, not " + type_name(path) + ".");
  }
  std::vector<std::filesystem::path> folders;
  for (const py::object& item : items) {
    if (!(py::isinstance<py::str>(item) || py::isinstance<py::bytes>(item) || py::hasattr(item, "__fspath__")))
      throw py::type_error("Each folder of path is a str or os.PathLike, not " + type_name(item) + ".");
    // os.fsdecode brings all three accepted kinds, str, bytes and os.PathLike, to one str.
    const std::string text = py::str(os.attr("fsdecode")(item));
    // Made absolute now, so that a later change of the working directory does not move the search.
    // The normal form is worked out on the text alone, without following symbolic links: from
    // /work, "lib/../mex" becomes /work/mex.
    const std::filesystem::path folder = std::filesystem::absolute(text).lexically_normal();
    std::error_code error;
    // The overload with an error code does not throw. A folder whose status cannot be read gives a
    // status that does not count as existing, so it is warned of like a missing one and still
    // kept.
    const auto status = std::filesystem::status(folder, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
      PyErr_SetString(PyExc_NotADirectoryError, ("The plug-in path's " + text + " is not a folder.").c_str());
      throw py::error_already_set();
    }
    // PyErr_WarnEx gives nonzero when the warnings filter has made the warning an error. That
    // exception is already set and only needs throwing; the constructor of Host then fails.
    if (!std::filesystem::exists(status) &&
        PyErr_WarnEx(
            PyExc_RuntimeWarning,
            ("The plug-in folder " + text + " does not exist (yet): plug-ins put there later are found.").c_str(),
            1) != 0)
      throw py::error_already_set();
    folders.push_back(folder);
  }
  return folders;
}

// inspect.signature of a plug-in function: (*args, nargout=1, timeout=None, copy=True).
py::object call_signature() {
  // This only describes a call to tools such as help(); options_of does the reading. A keyword
  // added there, or a changed default, has to be repeated here by hand.
  const py::module_ inspect = py::module_::import("inspect");
  const py::object parameter = inspect.attr("Parameter");
  py::list parameters;
  parameters.append(parameter("args", parameter.attr("VAR_POSITIONAL")));
  parameters.append(parameter("nargout", parameter.attr("KEYWORD_ONLY"), "default"_a = 1));
  parameters.append(parameter("timeout", parameter.attr("KEYWORD_ONLY"), "default"_a = py::none()));
  parameters.append(parameter("copy", parameter.attr("KEYWORD_ONLY"), "default"_a = true));
  return inspect.attr("Signature")(parameters);
}

std::string host_repr(const Session& session) {
  // A closed session is answered for before anything else is asked of it. An open one reads, for
  // example, <mexhost.Host strict, path ['/a', '/b'], 1 plug-in loaded>.
  if (session.closed()) return "<mexhost.Host closed>";
  std::string folders;
  for (const std::string& f : session.path()) folders += (folders.empty() ? "'" : ", '") + f + "'";
  const std::vector<std::string> loaded = session.loaded();
  return "<mexhost.Host " + std::string(session.strict() ? "strict" : "lenient") + ", path [" + folders + "], " +
         std::to_string(loaded.size()) + " plug-in" + (loaded.size() == 1 ? "" : "s") + " loaded>";
}

}  // namespace

}  // namespace mexhost::python

PYBIND11_MODULE(_mexhost, m) {
  using namespace mexhost::python;
  m.doc() = "The compiled core of mexhost: plug-ins and the host language from Python.";
  // Before the warning sink is set, because warn_in_python makes its warnings from the classes
  // created here.
  add_exception_types(m);
  install_signal_handlers();
  mexhost::set_console_sink(write_to_python);
  mexhost::set_warning_sink([](const mexhost::Warning& w) {
    // The host may warn while a call runs with Python's lock released, so it is taken here.
    // warn_in_python keeps a Python error raised by the warning instead of throwing it into the
    // host.
    py::gil_scoped_acquire gil;
    warn_in_python(w.message, w.identifier);
  });

  m.attr("__version__") = MEXHOST_VERSION;
  m.def(
      "_notice_pipe",
      [] {
        int ends[2];
        // O_CLOEXEC keeps both ends out of programs the process starts; an inherited writing end
        // would hold the pipe open after this process has gone.
        if (pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
        fcntl(ends[1], F_SETFL, O_NONBLOCK);  // a full pipe drops a notice rather than stall a signal handler
        // The writing end stays with the host. The reading end belongs to the caller, and every
        // call makes a new pipe and redirects the notices to it.
        mexhost::set_notice_descriptor(ends[1]);
        return ends[0];
      },
      "The reading end of the pipe that the host's notices are written to, for the package to copy to sys.stderr.");

  py::class_<PluginFunction> function_class(m, "PluginFunction", "A plug-in of a Host, called as a function.");
  function_class
      .def(
          "__call__",
          [](const PluginFunction& f, const py::args& args, const py::kwargs& keywords) {
            // The same path as Host.call. The keywords are read first, so a wrong one raises
            // before the plug-in is reached.
            return session_of(f.host).call(f.name, args, options_of(f.name, keywords));
          },
          "f(*args, nargout=1, timeout=None, copy=True): the plug-in's result; None or its answer for nargout=0, "
          "a tuple for more.")
      .def_readonly("name", &PluginFunction::name)
      .def_property_readonly("file", [](const PluginFunction& f) { return f.file; })
      .def_property_readonly("host", [](const PluginFunction& f) { return f.host; })
      .def_property_readonly("__doc__", [](const PluginFunction& f) { return session_of(f.host).help(f.name, f.file); })
      .def_property_readonly("__signature__", [](const PluginFunction&) { return call_signature(); })
      .def("__repr__", [](const PluginFunction& f) { return "<plug-in " + f.name + " at " + f.file.string() + ">"; });
  // An instance's __name__ and __qualname__ are the plug-in's. Set in the
  // class's dictionary itself: setting them as attributes would rename the
  // class, whose own names (type's) are unchanged by this.
  const py::object name_property =
      py::module_::import("builtins").attr("property")(py::cpp_function([](const PluginFunction& f) {
        return f.name;
      }));
  auto* function_type = reinterpret_cast<PyTypeObject*>(function_class.ptr());
  for (const char* key : {"__name__", "__qualname__"})
    if (PyDict_SetItemString(function_type->tp_dict, key, name_property.ptr()) != 0) throw py::error_already_set();
  // Python caches attribute lookups by type. A change made directly in tp_dict goes unnoticed by
  // that cache, so it has to be told.
  PyType_Modified(function_type);

  py::class_<Session>(m, "Host", R"(A session of the host: plug-ins and the host language.

Host(path=None, strict=True, fenced=None): plug-ins are found in the folders
of path (a folder or a list of them, str or os.PathLike), then beside the
package, then in the ':'-separated folders of MEXHOST_PATH. In strict mode a
call that misuses the host raises StrictError. fenced=True (or "past") is
the fenced strict mode: every block a plug-in can write ends where a page no
access may reach begins, so a stray access faults where it happens and the
call raises PluginCrash naming the block; arguments are read-only and lose
all access when the call ends. fenced="before" puts that page before each
block. h.NAME is the plug-in NAME as a function; with Host() as h: closes
the session at the end.)")
      .def(py::init([](const py::object& path, bool strict, const py::object& fenced) {
             // Arguments are read before the host lock is taken: this may run Python code (an
             // iterator, __fspath__, a warnings hook), and a bad argument then raises without
             // waiting for a thread that is in the host.
             std::vector<std::filesystem::path> folders = folders_of(path);
             const mexhost::Fence fence = fence_of(fenced);
             HostLock lock;
             return std::make_unique<Session>(folders, strict, fence);
           }),
           "path"_a = py::none(), "strict"_a = true, "fenced"_a = py::none())
      .def(
          "call",
          [](Session& session, const std::string& name, const py::args& args, const py::kwargs& keywords) {
            return session.call(name, args, options_of(name, keywords));
          },
          "name"_a,
          "call(name, *args, nargout=1, timeout=None, copy=True): the plug-in's result; None or its answer for "
          "nargout=0, a tuple for more.")
      .def(
          "eval",
          [](Session& session, const std::string& statements, const py::object& timeout) {
            // timeout_of runs first, so a bad timeout raises before any statement has run.
            session.eval(statements, timeout_of(timeout));
          },
          "statements"_a, "timeout"_a = py::none(), "Runs statements of the host language in the session's workspace.")
      .def("get", &Session::get, "name"_a, "The value of a variable of the workspace; KeyError when there is none.")
      .def("put", &Session::put, "name"_a, "value"_a, "Sets a variable of the workspace to a copy of value.")
      .def("export_figures", &Session::export_figures, "folder"_a, "resolution"_a = 72.0,
           "Writes every open figure N as folder/figureN.png, .svg and .pdf; gives the files written.")
      .def("clear", &Session::clear, "name"_a = py::none(),
           "clear(name): forgets the variable and unloads the plug-in, so that a rebuilt file loads at the next "
           "call; clear(): everything.")
      .def("loaded", &Session::loaded, "The names of the plug-ins loaded now, sorted.")
      .def(
          "interrupt", [](const Session& session) { return interrupt_session(&session); },
          "Stops the call or statements this host runs now (from another thread) at their next call into the "
          "host, which then raise mexhost.Interrupted; False when it runs nothing.")
      .def("close", &Session::close,
           "Ends the session: exit handlers run and plug-ins unload; later use raises ValueError.")
      .def_property_readonly("closed", &Session::closed)
      .def("__enter__", [](const py::object& self) { return self; })
      .def("__exit__", [](Session& session, const py::args&) { session.close(); })
      .def("__repr__", &host_repr)
      .def_property_readonly("strict", &Session::strict)
      .def_property_readonly("fenced",
                             [](const Session& session) -> py::object {
                               // Reads back in a form that the constructor accepts, though not
                               // always the one given: fenced=True comes back as "past", and False
                               // as None.
                               switch (session.fence()) {
                                 case mexhost::Fence::past: return py::str("past");
                                 case mexhost::Fence::before: return py::str("before");
                                 case mexhost::Fence::none: break;
                               }
                               return py::none();
                             })
      .def_property_readonly("path", &Session::path, "The folders searched for plug-ins, in order.")
      .def("__dir__",
           [](const py::object& self) {
             // The class's own names, and the plug-ins, so that completion offers h.NAME.
             py::list names = py::module_::import("builtins").attr("object").attr("__dir__")(self);
             // Added to what object's own __dir__ gives; asking self for its __dir__ would come
             // back to this function without end.
             for (const std::string& name : session_of(self).plugins_on_path()) names.append(py::str(name));
             return names;
           })
      .def("__getattr__", [](const py::object& self, const std::string& name) {
        // Python calls __getattr__ only after the normal lookup has failed, so the class's own
        // names win: a plug-in called path or close is reached through h.call('path') and not as
        // an attribute.
        std::optional<std::filesystem::path> file;
        // Names with a leading underscore are refused without a search of the folders, because
        // Python and its tools probe objects for many such names, __deepcopy__ for one.
        if (!name.empty() && name[0] != '_' && mexhost::is_module_name(name)) file = session_of(self).find(name);
        if (!file)
          throw py::attribute_error("Host has no attribute \"" + name + "\", nor a plug-in of that name on its path.");
        // A new object for each access, so h.NAME is looked up afresh every time. It holds self,
        // which lets a function outlive the caller's own reference to the Host.
        return PluginFunction{self, name, *file};
      });
}
