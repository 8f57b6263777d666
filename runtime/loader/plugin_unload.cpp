// Unloading plug-ins (clear), so that a rebuilt file's new code runs at the
// next call: the plug-in's exit handler runs first, as a call of its own; a
// plug-in that is locked or now running stays. At the session's end every
// plug-in goes, locked or not.
#include <dlfcn.h>

#include <exception>

#include "loader.h"
#include "mex_host.h"
#include "mx_host.h"

namespace mexhost {

namespace {

// Runs the handler as a call of the plug-in, so that what it makes is
// cleaned up and what it destroys is checked; gives its failure, if any.
std::string run_exit_handler(const std::string& name, ExitHandler handler) {
  begin_call();
  enter_plugin(name);
  std::string failure;
  try {
    handler();
  } catch (const CallError& error) {
    failure = error.message();
  } catch (const std::exception& error) {
    failure = std::string("it let a C++ exception escape: ") + error.what();
  } catch (...) {
    failure = "it let an unknown C++ exception escape.";
  }
  leave_plugin();
  if (failure.empty()) {
    end_call({});
  } else {
    abort_call();
  }
  return failure;
}

// Runs the plug-in's exit handler, if it set one; gives why it failed, or empty.
std::string exit_handler_failure(const std::string& name) {
  ExitHandler handler = take_exit_handler(name);
  if (handler == nullptr) return {};
  std::string failure = run_exit_handler(name, handler);
  return failure.empty() ? failure : "The exit handler of plug-in \"" + name + "\" failed: " + failure;
}

}  // namespace

std::string Loader::unload(std::string_view name) {
  auto it = plugins_.find(std::string(name));
  if (it == plugins_.end()) return {};
  const std::string key = it->first;
  if (plugin_running(key)) return "The plug-in \"" + key + "\" is running; it stays loaded.";
  if (plugin_locked(key)) return "The plug-in \"" + key + "\" is locked; it stays loaded.";
  std::string message = exit_handler_failure(key);
  const std::filesystem::path file = it->second->file();
  plugins_.erase(it);
  // A library with unique symbols stays mapped after dlclose, and loading the
  // same file again would give its old code back.
  if (void* still = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(still);
    if (!message.empty()) message += '\n';
    message += "The plug-in \"" + key +
               "\" could not be unmapped (it holds unique symbols); a rebuilt file runs "
               "only in a new session.";
  }
  return message;
}

std::vector<std::string> Loader::unload_all() {
  std::vector<std::string> names;
  for (const auto& entry : plugins_) names.push_back(entry.first);
  std::vector<std::string> messages;
  for (const std::string& name : names) {
    std::string message = unload(name);
    if (!message.empty()) messages.push_back(std::move(message));
  }
  return messages;
}

std::vector<std::string> Loader::end_session() {
  std::vector<std::string> failures;
  for (const auto& entry : plugins_) {
    std::string failure = exit_handler_failure(entry.first);
    if (!failure.empty()) failures.push_back(std::move(failure));
  }
  plugins_.clear();
  return failures;
}

}  // namespace mexhost
