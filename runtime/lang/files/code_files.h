// Code kept in files: NAME.mh in a folder of the path is a function file
// (its first statement is a function: calling NAME calls that function, the
// file's other functions local to it) or a script (run in the caller's
// workspace). Each file is read once and again when it changes.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin_path.h"
#include "syntax_tree.h"

namespace mexhost::lang {

inline constexpr std::string_view kCodeExtension = ".mh";

struct CodeFile {
  std::filesystem::path path;
  std::string shown_name;  // the file's name, as errors show it: g.mh
  // The function called by the file's name; null for a script.
  std::shared_ptr<const FunctionDefinition> main;
  std::map<std::string, std::shared_ptr<const FunctionDefinition>> locals;  // main among them
  Program program;                                                          // a script's statements and functions
  std::string help;  // the leading comment lines, without their '%'
  std::filesystem::file_time_type modified;
  std::uintmax_t size = 0;
};

// The files read so far, by path.
using CodeFiles = std::map<std::filesystem::path, std::shared_ptr<const CodeFile>>;

// The first folder's NAME.mh that is a regular file; none for a name that is
// no identifier or when no folder has it.
std::optional<std::filesystem::path> find_code_file(const std::filesystem::path& folder, std::string_view name);
std::optional<std::filesystem::path> find_code_file(const PluginPath& path, std::string_view name);
// The names of every NAME.mh in the path's folders, sorted, each once.
std::vector<std::string> code_file_names(const PluginPath& path);

// The file as it is now: the one files holds when unchanged since it was
// read, else read and parsed anew into files, the former reading (if any)
// given to replaced. Throws RunError when it cannot be read or parsed (the
// error names the file and line).
std::shared_ptr<const CodeFile> read_code_file(CodeFiles& files, const std::filesystem::path& path,
                                               std::shared_ptr<const CodeFile>& replaced);

}  // namespace mexhost::lang
