// mexhost.Host: one session of the host for Python: a loader with its plug-in
// path and strict mode, and the host language's workspace beside it, so that
// a test can call plug-ins and run statements on the same variables.
#pragma once

#include <pybind11/pybind11.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "interpreter.h"
#include "loader.h"
#include "path_watch.h"

namespace mexhost::python {

// How a call runs: its count of results, a time after which it is
// interrupted (none: no limit), and whether arguments may lend their data.
struct CallOptions {
  int nargout = 1;
  std::optional<double> timeout;
  bool copy = true;
};

class Session {
 public:
  // Plug-ins are found in folders first, then beside the package, then in
  // the ':'-separated folders of MEXHOST_PATH. Made under the host lock.
  // A fence other than none is the fenced strict mode (call_protocol.h).
  Session(const std::vector<std::filesystem::path>& folders, bool strict, Fence fence = Fence::none);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() { close(); }

  // The plug-in's results: None or the answer for nargout 0, the one
  // result for 1, a tuple of them for more.
  pybind11::object call(const std::string& name, const pybind11::args& args, const CallOptions& options);
  void eval(const std::string& statements, std::optional<double> timeout);
  pybind11::object get(const std::string& name);
  void put(const std::string& name, pybind11::handle value);
  // Every open figure N as folder/figureN.png, .svg and .pdf; gives the files.
  std::vector<std::string> export_figures(const std::filesystem::path& folder, double resolution);
  // Forgets the variable and unloads the plug-in of that name, so that its
  // next call loads a rebuilt file; none: everything, as "clear all".
  void clear(const std::optional<std::string>& name);
  std::vector<std::string> loaded() const;
  // Ends the session: every plug-in's exit handler runs and the plug-ins are
  // unloaded; any later use raises ValueError. Again: nothing.
  void close();
  bool closed() const { return loader_ == nullptr; }

  // Where the plug-in NAME is, looked up once and kept until a folder of the
  // path changes; none when no folder has it.
  std::optional<std::filesystem::path> find(const std::string& name);
  // The help of the plug-in found at file: the leading comments of NAME.mh
  // beside it when there is one, and where it was found.
  std::string help(const std::string& name, const std::filesystem::path& file);
  // The names of the plug-ins in the path's folders, sorted, each once.
  std::vector<std::string> plugins_on_path() const;
  bool strict() const { return loader_->strict(); }
  Fence fence() const { return loader_->fence(); }
  std::vector<std::string> path() const;

 private:
  Loader& loader() const;
  lang::Interpreter& interpreter() const;

  std::unique_ptr<Loader> loader_;
  std::unique_ptr<lang::Interpreter> interpreter_;
  PathWatch watch_;
  std::unordered_map<std::string, std::optional<std::filesystem::path>> found_;
};

// The default plug-in folders that exist: beside the package (a wheel's
// installation in prefix/, the build's or the installation's plug-in folder), then those of
// MEXHOST_PATH.
std::vector<std::filesystem::path> default_folders();

}  // namespace mexhost::python
