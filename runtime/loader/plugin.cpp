#include "plugin.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <exception>
#include <set>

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

// The shared objects loaded now, by the names they were loaded under.
std::set<std::string> loaded_objects() {
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
          static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
        return 0;
      },
      &names);
  return names;
}

// The libraries a plug-in brought in stay loaded when it is unloaded: one
// that runs threads of its own (an OpenMP runtime's workers) would have them
// run unmapped code. The plug-in itself still goes, so a rebuilt file loads.
void keep_libraries_brought_by(void* library, const std::set<std::string>& before) {
  link_map* plugin = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &plugin) != 0) return;
  for (const std::string& name : loaded_objects())
    if (before.count(name) == 0 && name != plugin->l_name)
      dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);  // held to the end, never closed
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
  const std::set<std::string> before = loaded_objects();
  library_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) {
    const char* why = dlerror();
    throw PluginError(name_, "Cannot load plug-in \"" + name_ + "\": " + (why ? why : "unknown reason") + ".");
  }
  keep_libraries_brought_by(library_, before);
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
