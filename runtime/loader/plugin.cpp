#include "plugin.h"

#include <dlfcn.h>

#include <cstdio>
#include <exception>

#include "crash_guard.h"
#include "host_symbols.h"
#include "mx_host.h"
#include "plugin_error.h"

namespace mexhost {

namespace {

std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

}  // namespace

Plugin::Plugin(std::string name, const std::filesystem::path& file) : name_(std::move(name)), file_(file) {
  std::vector<std::string> missing = missing_host_functions(required_host_functions(file));
  if (!missing.empty()) {
    std::string list;
    for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
    throw PluginError(name_, "Cannot load plug-in \"" + name_ + "\": it needs " + std::to_string(missing.size()) +
                                 " host function" + (missing.size() == 1 ? "" : "s") +
                                 " that this host does not provide: " + list + ".");
  }
  library_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) {
    const char* why = dlerror();
    throw PluginError(name_, "Cannot load plug-in \"" + name_ + "\": " + (why ? why : "unknown reason") + ".");
  }
  auto refuse = [this](const std::string& message) {
    dlclose(library_);
    library_ = nullptr;
    throw PluginError(name_, "Cannot load plug-in \"" + name_ + "\" (" + file_.string() + "): " + message);
  };
  entry_ = reinterpret_cast<EntryFunction>(dlsym(library_, "mexFunction"));
  if (entry_ == nullptr) refuse("it does not export mexFunction.");
  auto version = reinterpret_cast<VersionFunction>(dlsym(library_, "mexfilerequiredapiversion"));
  if (version == nullptr) refuse("it does not export mexfilerequiredapiversion.");
  unsigned api = 0;
  // The refusal closes the library, so it comes after the exception, whose
  // type may live in the library, is gone.
  std::string failure;
  auto query = [&] {
    try {
      version(&release_, &api);
    } catch (const CallError& error) {
      failure = "its mexfilerequiredapiversion raised an error: " + error.message();
    } catch (const std::exception& error) {
      failure = std::string("its mexfilerequiredapiversion let a C++ exception escape: ") + error.what();
    } catch (...) {
      failure = "its mexfilerequiredapiversion let an unknown C++ exception escape.";
    }
  };
  if (std::optional<Crash> crash = run_guarded(query)) {
    // The library stays open: its state is unknown, so none of its code,
    // its finalizers included, runs again.
    library_ = nullptr;
    throw PluginError(name_, "Cannot load plug-in \"" + name_ + "\" (" + file_.string() +
                                 "): its mexfilerequiredapiversion was ended by " + describe(*crash) +
                                 "; the host's state may be damaged.");
  }
  if (!failure.empty()) refuse(failure);
  if (api != MX_INTERFACE_VERSION)
    refuse("it was built for array interface " + hex(api) + " (release " + hex(release_) +
           "), but this host provides array interface " + hex(MX_INTERFACE_VERSION) + ".");
}

Plugin::~Plugin() {
  if (library_ != nullptr) dlclose(library_);
}

}  // namespace mexhost
