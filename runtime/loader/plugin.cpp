#include "plugin.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "crash_guard.h"
#include "host_symbols.h"
#include "mx_host.h"
#include "plugin_bindings.h"
#include "plugin_error.h"
#include "sanitizers.h"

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

// The inode of the file that the loaded library named file was mapped from,
// as /proc/self/maps shows it; 0 when it shows none, or the file is gone.
ino_t mapped_inode(const std::string& file) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long inode = 0;
    int path_at = 0;
    if (std::sscanf(line.c_str(), "%*s %*s %*s %*s %lu %n", &inode, &path_at) != 1) continue;
    const std::string_view path = std::string_view(line).substr(static_cast<std::size_t>(path_at));
    if (path == file) return static_cast<ino_t>(inode);
    if (path == file + " (deleted)") return 0;
  }
  return 0;
}

// dlopen gives back the library already loaded under a file's name even
// when the file has been replaced since (a rebuild writes a new file), as it
// is while another session still holds the old one. True in that case.
bool replaced_since_loaded(const std::filesystem::path& file) {
  void* loaded = dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (loaded == nullptr) return false;
  link_map* map = nullptr;
  struct stat now {};
  const bool replaced = dlinfo(loaded, RTLD_DI_LINKMAP, &map) == 0 && stat(file.c_str(), &now) == 0 &&
                        mapped_inode(map->l_name) != now.st_ino;
  dlclose(loaded);
  return replaced;
}

// A replaced file is loaded from a copy under a name of its own, removed once
// loaded (the mapping stays), so that each session runs what it loaded.
class FreshCopy {
 public:
  explicit FreshCopy(const std::filesystem::path& file) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/mexhost-plugin-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) return;
    folder_ = folder;
    std::error_code error;
    std::filesystem::copy_file(file, folder_ / file.filename(), error);
    if (!error) copy_ = folder_ / file.filename();
  }
  FreshCopy(const FreshCopy&) = delete;
  FreshCopy& operator=(const FreshCopy&) = delete;
  ~FreshCopy() {
    std::error_code error;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
  }
  // The copy; empty when it could not be made.
  const std::filesystem::path& file() const { return copy_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path copy_;
};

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
  const std::string refusal = sanitizer_refusal(name_, file);
  if (!refusal.empty()) throw PluginError(name_, refusal);
  const std::set<std::string> before = loaded_objects();
  std::optional<FreshCopy> copy;
  if (replaced_since_loaded(file)) copy.emplace(file);
  const std::filesystem::path& opened = copy && !copy->file().empty() ? copy->file() : file;
  library_ = dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) {
    const char* why = dlerror();
    throw PluginError(name_, "Cannot load plug-in \"" + name_ + "\": " + (why ? why : "unknown reason") + ".");
  }
  keep_libraries_brought_by(library_, before);
  bind_host_versions(library_, before);
  name_the_plugin_when_a_sanitizer_ends_the_process();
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
  if (library_ == nullptr) return;
  link_map* map = nullptr;
  if (dlinfo(library_, RTLD_DI_LINKMAP, &map) == 0) forget_plugin_code(map->l_addr);
  dlclose(library_);
}

}  // namespace mexhost
