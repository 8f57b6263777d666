/*
 * Runs plug-ins and host language statements for Python on one loader and the interpreter built on
 * it. A call turns Python values into host arrays, runs under the host lock with Python's own lock
 * released, and turns the results or the failure back into Python objects. Methods reach the two
 * through loader() or interpreter(), which refuse once close() has reset the pointers. call and
 * eval share one pattern: forget an old kept failure, do the work inside HostWork and a language
 * bridge, then raise what stopped it or was kept. find has its own cache, emptied when the path
 * watch reports a change.
 */
#include "session.h"

#include <dlfcn.h>

#include <cstdlib>
#include <set>
#include <stdexcept>

#include "code_files.h"
#include "conversions.h"
#include "errors.h"
#include "failures.h"
#include "figure_export.h"
#include "host_bridge.h"
#include "host_lock.h"
#include "interrupts.h"
#include "plugin_path.h"

namespace py = pybind11;

namespace mexhost::python {

namespace {

// The given folders are taken unchecked, even when missing, while default_folders has already
// dropped the missing ones. A folder named in both stays in the list twice.
std::vector<std::filesystem::path> path_of(const std::vector<std::filesystem::path>& folders) {
  std::vector<std::filesystem::path> path = folders;
  for (std::filesystem::path& folder : default_folders()) path.push_back(std::move(folder));
  return path;
}

void check_variable_name(const std::string& name) {
  if (!is_module_name(name))
    throw py::value_error("\"" + name +
                          "\" is not a variable name: use a letter, then letters, digits or '_', at most 63 of them.");
}

void warn(const std::string& message) {
  // Python's warning filters can turn the warning into an exception; the call then returns nonzero
  // and that exception must be passed on.
  if (PyErr_WarnEx(PyExc_RuntimeWarning, message.c_str(), 2) != 0) throw py::error_already_set();
}

// The results as a call gives them: None or the answer for nargout 0, the, a tuple of them for more.
// one result for 1, a tuple of them for more. Each hands its data to NumPy.
py::object results_to_python(std::vector<ArrayPtr> results, int nargout) {
  // An empty list gives None for nargout 1 as well as for 0.
  if (nargout <= 1) return results.empty() ? py::none() : to_python(std::move(results.front()));
  // Sized by what came back, not by nargout: two results for nargout 3 make a tuple of two.
  py::tuple out(results.size());
  for (std::size_t k = 0; k < results.size(); ++k) out[k] = to_python(std::move(results[k]));
  return out;
}

}  // namespace

std::vector<std::filesystem::path> default_folders() {
  std::vector<std::filesystem::path> folders;
  Dl_info info{};
  // The address of this very function leads dladdr to the shared object that holds it, whose
  // folder is the package.
  if (dladdr(reinterpret_cast<void*>(&default_folders), &info) != 0 && info.dli_fname != nullptr) {
    const std::filesystem::path package = std::filesystem::absolute(info.dli_fname).parent_path();
    folders.push_back(package / "prefix" / "lib" / "mexhost" / "plugins");  // a wheel
    // From /x/lib/mexhost/python/mexhost two steps up give /x/lib/mexhost, so the folder is
    // /x/lib/mexhost/plugins.
    folders.push_back(package.parent_path().parent_path() /
                      "plugins");  // build/python/mexhost, lib/mexhost/python/mexhost
  }
  // Made absolute now, so that a later change of the working directory does not move the folder.
  for (const std::filesystem::path& folder : environment_folders())
    folders.push_back(std::filesystem::absolute(folder));
  std::vector<std::filesystem::path> existing;
  for (std::filesystem::path& folder : folders) {
    std::error_code error;
    // With an error code given, a folder that cannot be examined counts as absent instead of
    // throwing.
    if (std::filesystem::is_directory(folder, error)) existing.push_back(folder.lexically_normal());
  }
  return existing;
}

// The interpreter is built on *loader_ and the watch on the loader's folders, so the members must
// stay declared in the order loader_, interpreter_, watch_.
Session::Session(const std::vector<std::filesystem::path>& folders, bool strict, Fence fence)
    : loader_(std::make_unique<Loader>(PluginPath(path_of(folders)), strict, false, fence)),
      interpreter_(std::make_unique<lang::Interpreter>(*loader_)),
      watch_(loader_->path().folders()) {}

void Session::close() {
  if (closed()) return;
  if (!HostLock::usable()) {  // a fork's copy of a host mid-call: left as it is
    // release() gives the objects up without running their destructors, and leaves both pointers
    // null, so that closed() is true from here on.
    static_cast<void>(interpreter_.release());
    static_cast<void>(loader_.release());
    return;
  }
  HostLock lock;
  {
    // This inner block ends the bridge and the work before the interpreter they use is destroyed
    // below. The session still counts as open while the exit handlers run.
    HostWork work(this, std::nullopt);
    lang::HostBridge bridge(interpreter_->language_bridge());  // exit handlers may reach the language
    loader_->unload_all();
    loader_->end_session();
  }
  // The interpreter was given a reference to the loader, so it goes first.
  interpreter_.reset();
  loader_.reset();
}

Loader& Session::loader() const {
  if (closed()) throw py::value_error("This Host is closed: make a new one.");
  return *loader_;
}

lang::Interpreter& Session::interpreter() const {
  // Called just for its check: close() empties both pointers together.
  loader();
  return *interpreter_;
}

std::optional<std::filesystem::path> Session::find(const std::string& name) {
  // Asked on each lookup, before the cache is read: a change is reported once, so the cache must
  // be emptied at that moment. Where the folders cannot be watched, this is true each time and
  // every lookup searches anew.
  if (watch_.changed()) found_.clear();
  auto kept = found_.find(name);
  if (kept != found_.end()) return kept->second;
  // A miss is kept too: a second find of an absent name returns none without a search, until a
  // file made in a watched folder empties the cache.
  return found_.emplace(name, loader().path().find(name)).first->second;
}

std::string Session::help(const std::string& name, const std::filesystem::path& file) {
  HostLock lock;
  std::string text;
  if (std::optional<std::filesystem::path> code = lang::find_code_file(file.parent_path(), name)) {
    try {
      lang::CodeFiles files;  // read apart: the workspace's readings stay as they are
      std::shared_ptr<const lang::CodeFile> replaced;
      text = lang::read_code_file(files, *code, replaced)->help;
    } catch (const lang::RunError&) {
      // A file that does not parse documents nothing.
    }
    if (!text.empty()) text += "\n";
  }
  return text + name + " is a plug-in of this host, found at " + file.string() + ".\n\nCalled as " + name +
         "(*args, nargout=1, timeout=None, copy=True): arguments by position; the "
         "result, a tuple of nargout results, or None (or the call's answer) for nargout=0.";
}

std::vector<std::string> Session::loaded() const {
  HostLock lock;
  return loader().loaded();
}

std::vector<std::string> Session::plugins_on_path() const { return loader().path().module_names(); }

std::vector<std::string> Session::path() const {
  std::vector<std::string> folders;
  for (const std::filesystem::path& f : loader().path().folders()) folders.push_back(f.string());
  return folders;
}

py::object Session::call(const std::string& name, const py::args& args, const CallOptions& options) {
  HostLock lock;
  // Fetched before the arguments are converted, so that a closed session raises ValueError first.
  Loader& calls = loader();
  // owned keeps the arrays alive until the call is over; handles holds the plain pointers to them,
  // in the same order, that the loader takes.
  std::vector<ArrayPtr> owned;
  std::vector<const mxArray*> handles;
  owned.reserve(args.size());
  handles.reserve(args.size());
  for (py::handle a : args) {
    owned.push_back(options.copy ? to_host(a) : to_host_lent(a));
    handles.push_back(owned.back().get());
  }
  std::vector<ArrayPtr> results;
  // Otherwise a failure kept from earlier work would be raised below as if this call had caused
  // it.
  forget_kept_failure();
  {
    HostWork work(this, options.timeout);
    lang::HostBridge bridge(interpreter_->language_bridge());  // what the plug-in asks of the language
    try {
      // Declared inside the try, so that unwinding takes Python's lock again before a handler
      // makes Python objects.
      py::gil_scoped_release released;  // other threads run Python meanwhile; the host lock keeps the host
      results = calls.call(name, options.nargout, handles);
    } catch (const PluginError& error) {
      // Asked first, so that a call which was stopped is reported as such and not by the error the
      // stop led to.
      work.raise_if_stopped(true, error.what());
      // The results the plug-in's error carries go to Python along with it.
      raise_plugin_failure(error, results_to_python(error.take_results(), options.nargout));
    }
    work.raise_if_stopped(false);
  }
  raise_kept_failure();
  return results_to_python(std::move(results), options.nargout);
}

void Session::eval(const std::string& statements, std::optional<double> timeout) {
  HostLock lock;
  lang::Interpreter& language = interpreter();
  forget_kept_failure();
  HostWork work(this, timeout);
  lang::HostBridge bridge(language.language_bridge());
  try {
    py::gil_scoped_release released;
    language.run(statements);
  } catch (const lang::SyntaxError& error) {
    raise_syntax_failure(error, statements);
  } catch (const lang::RunError& error) {
    work.raise_if_stopped(true, error.what());
    raise_language_failure(error);
  }
  work.raise_if_stopped(false);
  raise_kept_failure();
}

py::object Session::get(const std::string& name) {
  HostLock lock;
  // The first frame is the one put and clear work on too, which is how a value put from Python is
  // the variable that eval's statements and get see.
  const lang::Variables& variables = interpreter().workspace().frames.front().variables;
  auto found = variables.find(name);
  if (found == variables.end()) throw py::key_error("No variable \"" + name + "\" in the host's workspace.");
  return to_python(found->second.get());
}

void Session::put(const std::string& name, py::handle value) {
  HostLock lock;
  lang::Workspace& ws = interpreter().workspace();
  check_variable_name(name);
  // Converted before the map is touched: a value that cannot be converted leaves the old variable
  // as it was and makes no empty one.
  lang::Value converted = lang::share(to_host(value));
  ws.frames.front().variables[name] = std::move(converted);
}

std::vector<std::string> Session::export_figures(const std::filesystem::path& folder, double resolution) {
  HostLock lock;
  // The figures are not held by the session, so this call is what refuses a closed one.
  loader();
  graphics::ExportOptions options;
  options.resolution = resolution;
  std::vector<std::string> files;
  try {
    for (const std::filesystem::path& file : graphics::write_figures(folder, options)) files.push_back(file.string());
  } catch (const std::exception& error) {
    raise_host_failure(error.what());
  }
  return files;
}

void Session::clear(const std::optional<std::string>& name) {
  HostLock lock;
  lang::Workspace& ws = interpreter().workspace();
  // Collected here and given as warnings after the work has ended: a warning turned into an
  // exception then leaves no plug-in of the list still to unload.
  std::vector<std::string> messages;
  {
    HostWork work(this, std::nullopt);
    lang::HostBridge bridge(interpreter_->language_bridge());  // an exit handler may reach the language
    if (name) {
      check_variable_name(*name);
      // Erasing a name that has no variable does nothing, so a name that is just a plug-in's is
      // fine.
      ws.frames.front().variables.erase(*name);
      messages.push_back(loader_->unload(*name));
    } else {
      ws.frames.front().variables.clear();
      ws.globals.clear();
      ws.functions.clear();
      messages = loader_->unload_all();
    }
  }
  for (const std::string& m : messages)
    if (!m.empty()) warn(m);
}

}  // namespace mexhost::python
