#include "session.h"

#include <dlfcn.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>

#include "conversions.h"
#include "failures.h"
#include "figure_export.h"
#include "host_bridge.h"
#include "host_lock.h"
#include "interrupts.h"
#include "plugin_path.h"

namespace py = pybind11;

namespace mexhost::python {

namespace {

PluginPath path_of(const std::vector<std::filesystem::path>& folders) {
  PluginPath path(folders);
  for (std::filesystem::path& folder : default_folders()) path.append(std::move(folder));
  return path;
}

void check_variable_name(const std::string& name) {
  if (!is_module_name(name))
    throw py::value_error("\"" + name +
                          "\" is not a variable name: use a letter, then letters, digits or '_', at most 63 of them.");
}

void warn(const std::string& message) {
  if (PyErr_WarnEx(PyExc_RuntimeWarning, message.c_str(), 2) != 0) throw py::error_already_set();
}

}  // namespace

std::vector<std::filesystem::path> default_folders() {
  std::vector<std::filesystem::path> folders;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&default_folders), &info) != 0 && info.dli_fname != nullptr) {
    const std::filesystem::path package = std::filesystem::absolute(info.dli_fname).parent_path();
    folders.push_back(package / "plugins");  // a wheel
    folders.push_back(package.parent_path().parent_path() /
                      "plugins");  // build/python/mexhost, lib/mexhost/python/mexhost
  }
  if (const char* env = std::getenv("MEXHOST_PATH")) {
    std::stringstream list(env);
    std::string folder;
    while (std::getline(list, folder, ':'))
      if (!folder.empty()) folders.emplace_back(folder);
  }
  return folders;
}

Session::Session(const std::vector<std::filesystem::path>& folders, bool strict)
    : loader_(path_of(folders), strict), interpreter_(loader_) {}

Session::~Session() {
  HostLock lock;
  HostWork work;
  lang::HostBridge bridge(interpreter_.language_bridge());
  loader_.unload_all();
}

std::vector<std::string> Session::loaded() const {
  HostLock lock;
  return loader_.loaded();
}

std::vector<std::string> Session::plugins_on_path() const {
  std::set<std::string> names;
  for (const std::filesystem::path& folder : loader_.path().folders()) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::filesystem::path& file = entry.path();
      if (file.extension() == kPluginExtension && is_module_name(file.stem().string())) names.insert(file.stem());
    }
  }
  return {names.begin(), names.end()};
}

std::vector<std::string> Session::path() const {
  std::vector<std::string> folders;
  for (const std::filesystem::path& f : loader_.path().folders()) folders.push_back(f.string());
  return folders;
}

py::object Session::call(const std::string& name, const py::args& args, int nargout) {
  HostLock lock;
  if (nargout < 0) throw py::value_error("nargout cannot be negative.");
  std::vector<ArrayPtr> owned;
  std::vector<const mxArray*> handles;
  owned.reserve(args.size());
  handles.reserve(args.size());
  for (py::handle a : args) {
    owned.push_back(to_host(a));
    handles.push_back(owned.back().get());
  }
  std::vector<ArrayPtr> results;
  forget_kept_failure();
  {
    HostWork work;
    lang::HostBridge bridge(interpreter_.language_bridge());  // what the plug-in asks of the language
    try {
      results = loader_.call(name, nargout, handles);
    } catch (const PluginError& error) {
      if (work.interrupted()) raise_keyboard_interrupt();
      raise_plugin_failure(error);
    }
    if (work.interrupted()) raise_keyboard_interrupt();
  }
  raise_kept_failure();
  if (nargout <= 1) return results.empty() ? py::none() : to_python(results.front().get());
  py::tuple out(results.size());
  for (std::size_t k = 0; k < results.size(); ++k) out[k] = to_python(results[k].get());
  return out;
}

void Session::eval(const std::string& statements) {
  HostLock lock;
  forget_kept_failure();
  HostWork work;
  lang::HostBridge bridge(interpreter_.language_bridge());
  try {
    interpreter_.run(statements);
  } catch (const lang::SyntaxError& error) {
    raise_syntax_failure(error, statements);
  } catch (const lang::RunError& error) {
    if (work.interrupted() || error.interrupted()) raise_keyboard_interrupt();
    raise_language_failure(error);
  }
  if (work.interrupted()) raise_keyboard_interrupt();
  raise_kept_failure();
}

py::object Session::get(const std::string& name) {
  HostLock lock;
  const lang::Variables& variables = interpreter_.workspace().frames.front().variables;
  auto found = variables.find(name);
  if (found == variables.end()) throw py::key_error("No variable \"" + name + "\" in the host's workspace.");
  return to_python(found->second.get());
}

void Session::put(const std::string& name, py::handle value) {
  HostLock lock;
  check_variable_name(name);
  lang::Value converted = lang::share(to_host(value));
  interpreter_.workspace().frames.front().variables[name] = std::move(converted);
}

std::vector<std::string> Session::export_figures(const std::filesystem::path& folder, double resolution) {
  HostLock lock;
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
  lang::Workspace& ws = interpreter_.workspace();
  std::vector<std::string> messages;
  {
    HostWork work;
    lang::HostBridge bridge(interpreter_.language_bridge());  // an exit handler may reach the language
    if (name) {
      check_variable_name(*name);
      ws.frames.front().variables.erase(*name);
      messages.push_back(loader_.unload(*name));
    } else {
      ws.frames.front().variables.clear();
      ws.globals.clear();
      ws.functions.clear();
      messages = loader_.unload_all();
    }
  }
  for (const std::string& m : messages)
    if (!m.empty()) warn(m);
}

}  // namespace mexhost::python
