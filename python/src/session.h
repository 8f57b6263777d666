// mexhost.Host: one session of the host for Python: a loader with its plug-in
// path and strict mode, and the host language's workspace beside it, so that
// a test can call plug-ins and run statements on the same variables.
#pragma once

#include <pybind11/pybind11.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "interpreter.h"
#include "loader.h"

namespace mexhost::python {

class Session {
 public:
  // Plug-ins are found in folders first, then beside the package, then in
  // the ':'-separated folders of MEXHOST_PATH. Made under the host lock.
  Session(const std::vector<std::filesystem::path>& folders, bool strict);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // Unloads the plug-ins while this session's language is the one they
  // reach: their exit handlers may call into it.
  ~Session();

  // The plug-in's results: None or the answer for nargout 0, the one
  // result for 1, a tuple of them for more.
  pybind11::object call(const std::string& name, const pybind11::args& args, int nargout);
  void eval(const std::string& statements);
  pybind11::object get(const std::string& name);
  void put(const std::string& name, pybind11::handle value);
  // Every open figure N as folder/figureN.png, .svg and .pdf; gives the files.
  std::vector<std::string> export_figures(const std::filesystem::path& folder, double resolution);
  // Forgets the variable and unloads the plug-in of that name, so that its
  // next call loads a rebuilt file; none: everything, as "clear all".
  void clear(const std::optional<std::string>& name);
  std::vector<std::string> loaded() const;

  bool can_find(const std::string& name) const { return loader_.can_find(name); }
  // The names of the plug-ins in the path's folders, sorted, each once.
  std::vector<std::string> plugins_on_path() const;
  bool strict() const { return loader_.strict(); }
  std::vector<std::string> path() const;

 private:
  Loader loader_;
  lang::Interpreter interpreter_;
};

// The default plug-in folders: beside the package (a wheel's plugins/, the
// build's or the installation's plug-in folder), then MEXHOST_PATH.
std::vector<std::filesystem::path> default_folders();

}  // namespace mexhost::python
