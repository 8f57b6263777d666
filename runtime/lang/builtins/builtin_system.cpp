// The search path, folders and the system: addpath, rmpath, path, mkdir,
// rmdir, isfile, isfolder, system, getenv, clock, etime.
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "builtins.h"
#include "errors.h"
#include "mex_host.h"

namespace mexhost::lang {

namespace {

// The folders of an argument: a text holding one or several separated by ':'.
std::vector<std::string> folders_of(const Value& v) {
  std::vector<std::string> folders;
  const std::string text = text_argument(v, "The folder");
  std::size_t start = 0;
  for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
    if (colon > start) folders.push_back(text.substr(start, colon - start));
  if (start < text.size()) folders.push_back(text.substr(start));
  return folders;
}

// addpath(folder, ...), addpath(..., '-end'): searched for plug-ins and code
// files before the path's other folders (or after them); a folder that does
// not exist is warned of and left out.
std::vector<Value> addpath(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, static_cast<std::size_t>(-1));
  bool at_end = false;
  std::vector<std::string> folders;
  for (const Value& v : args) {
    const std::string text = text_argument(v, "The folder");
    if (text == "-end" || text == "-begin") {
      at_end = text == "-end";
      continue;
    }
    for (const std::string& f : folders_of(v)) folders.push_back(f);
  }
  // Given first, searched first: the folders go in from the last when prepended.
  if (!at_end) std::reverse(folders.begin(), folders.end());
  for (const std::string& folder : folders) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
      warn("addpath: " + folder + " is not a folder; it is left out.");
      continue;
    }
    ws.loader.path().remove(folder);
    if (at_end)
      ws.loader.path().append(folder);
    else
      ws.loader.path().prepend(folder);
  }
  return {};
}

// rmpath(folder): the folder no longer searched.
std::vector<Value> rmpath(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  for (const std::string& folder : folders_of(args[0]))
    if (!ws.loader.path().remove(folder)) warn("rmpath: " + folder + " is not on the path.");
  return {};
}

// path: the folders searched, in order, joined by ':' (shown when no result is asked for).
std::vector<Value> path(Workspace& ws, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 0, 0);
  std::string joined;
  for (const std::filesystem::path& folder : ws.loader.path().folders())
    joined += (joined.empty() ? "" : ":") + folder.string();
  if (nlhs == 0) {
    for (const std::filesystem::path& folder : ws.loader.path().folders()) console_write(folder.string() + "\n");
    return {};
  }
  return {text_row(joined)};
}

// [ok, message] = mkdir(folder), mkdir(parent, folder): makes the folder and
// any missing on the way; an existing folder is fine (with a message).
std::vector<Value> make_folder(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 2);
  std::filesystem::path folder = text_argument(args[0], "The folder");
  if (args.size() == 2) folder /= text_argument(args[1], "The folder");
  std::error_code error;
  const bool existed = std::filesystem::is_directory(folder, error);
  if (!existed) std::filesystem::create_directories(folder, error);
  if (error) {
    const std::string message = "Cannot make the folder " + folder.string() + ": " + error.message() + ".";
    if (nlhs == 0) throw RunError(message);
    return {logical_scalar(false), text_row(message)};
  }
  return {logical_scalar(true), text_row(existed ? "The folder already exists." : "")};
}

// [ok, message] = rmdir(folder), rmdir(folder, 's'): removes an empty folder, or with 's' all it holds.
std::vector<Value> remove_folder(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 2);
  const std::filesystem::path folder = text_argument(args[0], "The folder");
  bool everything = false;
  if (args.size() == 2) {
    if (text_argument(args[1], "The option") != "s") throw RunError("rmdir takes the option 's' only.");
    everything = true;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    error = std::make_error_code(std::errc::not_a_directory);
  } else if (everything) {
    std::filesystem::remove_all(folder, error);
  } else {
    std::filesystem::remove(folder, error);
  }
  if (error) {
    const std::string message = "Cannot remove the folder " + folder.string() + ": " + error.message() + ".";
    if (nlhs == 0) throw RunError(message);
    return {logical_scalar(false), text_row(message)};
  }
  return {logical_scalar(true), text_row("")};
}

// isfile(name), isfolder(name): whether a regular file or folder of that name exists.
template <bool folder>
std::vector<Value> exists_as(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const std::filesystem::path name = text_argument(args[0], "The name");
  std::error_code error;
  return {logical_scalar(folder ? std::filesystem::is_directory(name, error)
                                : std::filesystem::is_regular_file(name, error))};
}

// [status, output] = system(command): runs the command with the shell;
// without output asked for, the command's output goes to the session's.
std::vector<Value> system(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 1);
  const std::string command = text_argument(args[0], "The command");
  std::fflush(nullptr);
  if (nlhs < 2) {
    const int status = std::system(command.c_str());
    if (status == -1) throw RunError("system could not run the shell.");
    return {double_scalar(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status))};
  }
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw RunError("system could not run the shell.");
  std::string output;
  std::array<char, 4096> buffer;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {double_scalar(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)), text_row(output)};
}

// getenv(name): the environment variable's value, '' when it is not set.
std::vector<Value> get_environment(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const char* value = std::getenv(text_argument(args[0], "The variable's name").c_str());
  return {text_row(value == nullptr ? "" : value)};
}

// clock: [year month day hour minute seconds] of the local time now.
std::vector<Value> clock(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds)).count();
  ArrayPtr out = make_array(mxDOUBLE_CLASS, Dims{1, 6});
  double* c = mxGetPr(out.get());
  c[0] = local.tm_year + 1900, c[1] = local.tm_mon + 1, c[2] = local.tm_mday;
  c[3] = local.tm_hour, c[4] = local.tm_min, c[5] = local.tm_sec + fraction;
  return {share(std::move(out))};
}

// The seconds since 1970 of a clock vector, as local time.
double seconds_of(const Value& v) {
  const mxArray* c = v.get();
  if (!is_numeric_like(mxGetClassID(c)) || mxGetNumberOfElements(c) != 6)
    throw RunError("etime takes two clock vectors of six numbers.");
  std::tm t{};
  t.tm_year = static_cast<int>(real_at(c, 0)) - 1900;
  t.tm_mon = static_cast<int>(real_at(c, 1)) - 1;
  t.tm_mday = static_cast<int>(real_at(c, 2));
  t.tm_hour = static_cast<int>(real_at(c, 3));
  t.tm_min = static_cast<int>(real_at(c, 4));
  t.tm_isdst = -1;
  const double whole = static_cast<double>(std::mktime(&t));
  return whole + static_cast<double>(real_at(c, 5));
}

// etime(t1, t0): the seconds from clock vector t0 to t1.
std::vector<Value> etime(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  return {double_scalar(seconds_of(args[0]) - seconds_of(args[1]))};
}

constexpr BuiltinEntry kEntries[] = {
    {"addpath", addpath, 0, "addpath(folder, ...), addpath(..., '-end'): searches the folders first (or last)"},
    {"rmpath", rmpath, 0, "rmpath(folder): the folder is no longer searched"},
    {"path", path, 1, "path: the folders searched for plug-ins and code files, in order"},
    {"mkdir", make_folder, 2, "[ok, message] = mkdir(folder), mkdir(parent, folder): makes the folder"},
    {"rmdir", remove_folder, 2, "[ok, message] = rmdir(folder), rmdir(folder, 's'): removes the folder"},
    {"isfile", exists_as<false>, 1, "isfile(name): whether a file of that name exists"},
    {"isfolder", exists_as<true>, 1, "isfolder(name): whether a folder of that name exists"},
    {"system", system, 2, "[status, output] = system(command): runs a command with the shell"},
    {"getenv", get_environment, 1, "getenv(name): the environment variable's value, '' when unset"},
    {"clock", clock, 1, "clock: [year month day hour minute seconds] now"},
    {"etime", etime, 1, "etime(t1, t0): the seconds from clock vector t0 to t1"},
};

}  // namespace

std::span<const BuiltinEntry> system_builtins() { return kEntries; }

}  // namespace mexhost::lang
