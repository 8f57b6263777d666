/*
 * Redirects selected functions that a plug-in and its libraries call, by overwriting the pointers
 * in their relocation slots after loading. bind_host_versions finds the newly loaded objects,
 * bind_object locates their relocation tables, and bind_relocations swaps each slot whose symbol
 * name is in kBindings. The replacements then tell the current ProcessWatch about a change before
 * making it, or turn a process exit into the end of a call or thread. The host's own slots are not
 * touched, so the real functions called here do not lead back to the replacements.
 */
#include "plugin_bindings.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "crash_guard.h"
#include "process_state.h"

namespace mexhost {

namespace {

// A call that would end the process ends the guarded call instead; on another
// thread of the plug-in during a call, that thread alone. In a forked child,
// or outside any call, it does what it says.
void end_call_instead(const char* function, int status) {
  // Returning lets the caller go on to the real exit function, which ends just the child.
  if (forked_in_call()) return;
  // end_guarded_body does not return, so the lines below are reached only on a thread that runs no
  // guarded body.
  if (guarding_this_thread()) end_guarded_body(function, status);
  if (ProcessWatch* watch = process_watch()) {
    const std::string message = "A thread of the plug-in \"" + watch->plugin() + "\" called " + function + "(" +
                                std::to_string(status) + ") to end the process; only that thread ended.\n";
    // Written straight to the descriptor, so the notice does not wait in a stdio buffer.
    ssize_t ignored = write(notice_descriptor(), message.data(), message.size());
    (void)ignored;
    // Does not return, so the caller's real exit is not reached and the process goes on.
    pthread_exit(nullptr);
  }
}

// The real exit runs only when end_call_instead comes back: in a forked child, or with no guarded
// body and no watch. The other three exit functions work the same way.
[[noreturn]] void bound_exit(int status) {
  end_call_instead("exit", status);
  std::exit(status);
}

[[noreturn]] void bound_underscore_exit(int status) {
  end_call_instead("_exit", status);
  _exit(status);
}

[[noreturn]] void bound_underscore_capital_exit(int status) {
  end_call_instead("_Exit", status);
  std::_Exit(status);
}

[[noreturn]] void bound_quick_exit(int status) {
  end_call_instead("quick_exit", status);
  std::quick_exit(status);
}

// A vfork child shares the host's memory and stack: it becomes a fork, so
// that a child returning into the host is seen and ended.
pid_t bound_vfork() { return fork(); }

// Runs ahead of the real call, while the old handler is still in place. With no watch the change
// simply goes through.
void before_signal_change(int signal) {
  if (ProcessWatch* watch = process_watch()) watch->before_signal_change(signal);
}

sighandler_t bound_signal(int signal, sighandler_t handler) {
  before_signal_change(signal);
  return ::signal(signal, handler);
}

sighandler_t bound_sysv_signal(int signal, sighandler_t handler) {
  before_signal_change(signal);
  return ::sysv_signal(signal, handler);
}

int bound_sigaction(int signal, const struct sigaction* action, struct sigaction* old) {
  // A null action only queries the current handler, so there is no change to announce.
  if (action != nullptr) before_signal_change(signal);
  return ::sigaction(signal, action, old);
}

void before_descriptor_change(int fd) {
  if (ProcessWatch* watch = process_watch()) watch->before_descriptor_change(fd);
}

int bound_close(int fd) {
  before_descriptor_change(fd);
  return ::close(fd);
}

int bound_dup2(int from, int to) {
  // Only the target is announced: dup2 closes whatever it held, while from stays as it was.
  before_descriptor_change(to);
  return ::dup2(from, to);
}

int bound_dup3(int from, int to, int flags) {
  before_descriptor_change(to);
  return ::dup3(from, to, flags);
}

int standard_descriptor(FILE* stream) { return stream == stdin ? 0 : stream == stdout ? 1 : stream == stderr ? 2 : -1; }

// The host's standard streams stay open: closing one only flushes it.
int bound_fclose(FILE* stream) {
  const int fd = standard_descriptor(stream);
  ProcessWatch* watch = process_watch();
  // Other streams, and any stream when there is no watch, are really closed.
  if (fd < 0 || watch == nullptr) return ::fclose(stream);
  watch->note_standard_stream_closed(fd);
  // Standard input has no output to flush, so it reports success; for the other two the result of
  // fflush stands in for that of fclose, EOF on failure.
  return fd == 0 ? 0 : std::fflush(stream);
}

FILE* bound_freopen(const char* path, const char* mode, FILE* stream) {
  // For a stream that is not a standard one the watch is given -1, which is no descriptor.
  before_descriptor_change(standard_descriptor(stream));
  return ::freopen(path, mode, stream);
}

int bound_chdir(const char* path) {
  if (ProcessWatch* watch = process_watch()) watch->before_folder_change();
  return ::chdir(path);
}

int bound_fchdir(int fd) {
  if (ProcessWatch* watch = process_watch()) watch->before_folder_change();
  return ::fchdir(fd);
}

// The C++ runtime's change of folder, which calls its own chdir.
void bound_current_path(const std::filesystem::path& path) {
  if (ProcessWatch* watch = process_watch()) watch->before_folder_change();
  std::filesystem::current_path(path);
}

void bound_current_path_or_error(const std::filesystem::path& path, std::error_code& error) noexcept {
  if (ProcessWatch* watch = process_watch()) watch->before_folder_change();
  std::filesystem::current_path(path, error);
}

// UndefinedBehaviorSanitizer's runtime, brought by a plug-in, calls its own
// __ubsan_on_report at each report through its table: the call notes the
// report, then the runtime's function runs.
void (*runtime_on_report)() = nullptr;
using ReportData = void (*)(const char** kind, const char** message, const char** file, unsigned* line,
                            unsigned* column, char** address);
// Null until a plug-in that brings the sanitizer's runtime is bound; see the end of
// bind_host_versions.
ReportData report_data = nullptr;

void bound_on_report() {
  if (ProcessWatch* watch = process_watch()) {
    const char *kind = nullptr, *message = nullptr, *file = nullptr;
    unsigned line = 0, column = 0;
    char* address = nullptr;
    // Without the query function the pointers stay null, and the note is just "undefined
    // behaviour" with no place.
    if (report_data != nullptr) report_data(&kind, &message, &file, &line, &column, &address);
    std::string where = file != nullptr && *file != '\0' ? std::string(" at ") + file : std::string();
    if (!where.empty() && line != 0) where += ":" + std::to_string(line) + ":" + std::to_string(column);
    watch->note_sanitizer_report(std::string(kind != nullptr ? kind : "undefined behaviour") + where);
  }
  // Runs with or without a watch, so the runtime's own handling of the report is kept.
  if (runtime_on_report != nullptr) runtime_on_report();
}

struct Binding {
  std::string_view name;
  void* function;
  // A library's own function it calls through its table, kept here: the
  // binding hooks it rather than replaces a C library function.
  void (**hooked)() = nullptr;
};

// Drops the function's type, so the compiler cannot check a row of kBindings: each replacement
// must match the parameters and result of the function it stands for.
template <typename F>
void* address(F* f) {
  return reinterpret_cast<void*>(f);
}

// One row per C library name a plug-in may reference.
const Binding kBindings[] = {
    {"exit", address(bound_exit)},
    {"_exit", address(bound_underscore_exit)},
    {"_Exit", address(bound_underscore_capital_exit)},
    {"quick_exit", address(bound_quick_exit)},
    {"vfork", address(bound_vfork)},
    {"signal", address(bound_signal)},
    {"bsd_signal", address(bound_signal)},
    {"sysv_signal", address(bound_sysv_signal)},
    {"__sysv_signal", address(bound_sysv_signal)},
    {"sigaction", address(bound_sigaction)},
    {"close", address(bound_close)},
    {"dup2", address(bound_dup2)},
    {"dup3", address(bound_dup3)},
    {"fclose", address(bound_fclose)},
    {"freopen", address(bound_freopen)},
    {"freopen64", address(bound_freopen)},
    {"chdir", address(bound_chdir)},
    {"fchdir", address(bound_fchdir)},
    {"_ZNSt10filesystem12current_pathERKNS_7__cxx114pathE", address(bound_current_path)},
    {"_ZNSt10filesystem12current_pathERKNS_7__cxx114pathERSt10error_code", address(bound_current_path_or_error)},
    {"__ubsan_on_report", address(bound_on_report), &runtime_on_report},
};

// The whole name must match, so "exit" and "_exit" find different rows; null means the slot is
// left alone.
const Binding* binding_of(std::string_view name) {
  for (const Binding& b : kBindings)
    if (b.name == name) return &b;
  return nullptr;
}

// An address from an object's dynamic section: the dynamic linker relocated
// most entries in place, but not on every platform.
template <typename T>
const T* dynamic_pointer(ElfW(Addr) base, ElfW(Addr) value) {
  // A value below the load address is taken as an offset not yet relocated. With base
  // 0x7f0000000000, 0x3c8 becomes 0x7f00000003c8, while 0x7f00000003c8 is used as it is.
  return reinterpret_cast<const T*>(value < base ? base + value : value);
}

// What the dynamic linker reports of one loaded object. The pointers are borrowed from its
// mapping, so they hold only while the object stays loaded.
struct LoadedObject {
  ElfW(Addr) base = 0;
  const ElfW(Dyn) * dynamic = nullptr;
  const ElfW(Phdr) * headers = nullptr;
  ElfW(Half) header_count = 0;
};

// The object's read-only-after-relocation range, where its offset table
// usually lies.
bool after_relocation_read_only(const LoadedObject& object, ElfW(Addr) slot) {
  for (ElfW(Half) i = 0; i < object.header_count; ++i) {
    const ElfW(Phdr)& h = object.headers[i];
    if (h.p_type == PT_GNU_RELRO && slot >= object.base + h.p_vaddr && slot < object.base + h.p_vaddr + h.p_memsz)
      return true;
  }
  return false;
}

void write_slot(const LoadedObject& object, ElfW(Addr) slot, void* function) {
  // mprotect needs a page-aligned start, and a slot may straddle two pages. With 4096-byte pages,
  // slot 0x3ffc gives page 0x3000 and ends at 0x4004, so two pages are opened; slot 0x3ff8 ends
  // exactly at 0x4000 and needs one.
  const auto page_size = static_cast<ElfW(Addr)>(sysconf(_SC_PAGESIZE));
  void* page = reinterpret_cast<void*>(slot & ~(page_size - 1));
  const std::size_t span =
      slot + sizeof(void*) > reinterpret_cast<ElfW(Addr)>(page) + page_size ? 2 * page_size : page_size;
  const bool read_only = after_relocation_read_only(object, slot);
  // If the page cannot be made writable the slot keeps its old target, since writing to it would
  // fault. Slots outside the range are written directly.
  if (read_only && mprotect(page, span, PROT_READ | PROT_WRITE) != 0) return;
  std::memcpy(reinterpret_cast<void*>(slot), &function, sizeof function);
  // Puts back the protection that the dynamic linker gave the range after relocation.
  if (read_only) mprotect(page, span, PROT_READ);
}

void bind_relocations(const LoadedObject& object, const ElfW(Rela) * table, std::size_t bytes,
                      const ElfW(Sym) * symbols, const char* names) {
  // The size comes in bytes: 72 bytes of 24-byte entries are three relocations.
  for (std::size_t i = 0; i < bytes / sizeof(ElfW(Rela)); ++i) {
    const ElfW(Rela)& r = table[i];
    const auto type = ELF64_R_TYPE(r.r_info);
    // These kinds fill a slot with a plain function address: for a call, for an address taken, or
    // for a pointer in data. With a nonzero addend the slot would point past the symbol's start,
    // so it is no match.
    if (type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT && !(type == R_X86_64_64 && r.r_addend == 0)) continue;
    const ElfW(Sym)& symbol = symbols[ELF64_R_SYM(r.r_info)];
    const Binding* binding = binding_of(names + symbol.st_name);
    if (binding == nullptr) continue;
    const ElfW(Addr) slot = object.base + r.r_offset;
    if (binding->hooked != nullptr) {
      void* now = nullptr;
      std::memcpy(&now, reinterpret_cast<const void*>(slot), sizeof now);
      // A hook applies only where the object defines the function itself and calls it through its
      // table. A slot that already holds the replacement is skipped: saving that as the original
      // would make bound_on_report call itself without end.
      if (symbol.st_shndx == SHN_UNDEF || type != R_X86_64_JUMP_SLOT || now == binding->function) continue;
      // The old target must be saved before write_slot replaces it, or bound_on_report would have
      // nothing to pass the report on to.
      std::memcpy(binding->hooked, &now, sizeof now);
    } else if (symbol.st_shndx != SHN_UNDEF) {
      continue;  // its own definition
    }
    write_slot(object, slot, binding->function);
  }
}

// The dynamic entries may come in any order, so addresses and sizes are gathered first and the
// tables are walked afterwards.
void bind_object(const LoadedObject& object) {
  const ElfW(Sym)* symbols = nullptr;
  const char* names = nullptr;
  const ElfW(Rela)* plt = nullptr;
  const ElfW(Rela)* data = nullptr;
  std::size_t plt_bytes = 0, data_bytes = 0;
  for (const ElfW(Dyn)* d = object.dynamic; d->d_tag != DT_NULL; ++d) {
    switch (d->d_tag) {
      case DT_SYMTAB: symbols = dynamic_pointer<ElfW(Sym)>(object.base, d->d_un.d_ptr); break;
      case DT_STRTAB: names = dynamic_pointer<char>(object.base, d->d_un.d_ptr); break;
      case DT_JMPREL: plt = dynamic_pointer<ElfW(Rela)>(object.base, d->d_un.d_ptr); break;
      case DT_PLTRELSZ: plt_bytes = d->d_un.d_val; break;
      case DT_RELA: data = dynamic_pointer<ElfW(Rela)>(object.base, d->d_un.d_ptr); break;
      case DT_RELASZ: data_bytes = d->d_un.d_val; break;
      default: break;
    }
  }
  // Relocations name their symbols through these two tables, so without either there is nothing to
  // match.
  if (symbols == nullptr || names == nullptr) return;
  if (plt != nullptr) bind_relocations(object, plt, plt_bytes, symbols, names);
  if (data != nullptr) bind_relocations(object, data, data_bytes, symbols, names);
}

// Carries the search through the void* of dl_iterate_phdr, whose callback cannot capture anything.
struct Search {
  const std::set<std::string>* before;
  const char* plugin;
  std::vector<LoadedObject> found;
};

}  // namespace

// The set before must be taken ahead of the dlopen, or the plug-in's own libraries would pass for
// the host's and stay unbound. Plugin opens with RTLD_NOW, so the slots already hold their final
// targets when a hook saves one.
void bind_host_versions(void* library, const std::set<std::string>& before) {
  link_map* plugin = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &plugin) != 0) return;
  Search search{&before, plugin->l_name, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& s = *static_cast<Search*>(data);
        // The main program is reported with an empty name, so its slots stay as they are.
        if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
        // The plug-in is taken even when before lists it, as when it was already loaded; libraries
        // loaded earlier are passed over.
        if (std::strcmp(info->dlpi_name, s.plugin) != 0 && s.before->count(info->dlpi_name) != 0) return 0;
        LoadedObject object{info->dlpi_addr, nullptr, info->dlpi_phdr, info->dlpi_phnum};
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            object.dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        if (object.dynamic != nullptr) s.found.push_back(object);
        return 0;
      },
      &search);
  for (const LoadedObject& object : search.found) {
    bind_object(object);
    for (ElfW(Half) i = 0; i < object.header_count; ++i) {
      const ElfW(Phdr)& h = object.headers[i];
      // Only executable segments count as plug-in code. Base 0x10000 with p_vaddr 0x1000 and
      // p_memsz 0x500 registers 0x11000 to 0x11500; the base goes along because Plugin's
      // destructor forgets the ranges by it.
      if (h.p_type == PT_LOAD && (h.p_flags & PF_X) != 0)
        add_plugin_code(object.base + h.p_vaddr, object.base + h.p_vaddr + h.p_memsz, object.base);
    }
  }
  // A plug-in without this function leaves the pointer found for an earlier one in place.
  if (auto data = reinterpret_cast<ReportData>(dlsym(library, "__ubsan_get_current_report_data"))) report_data = data;
}

}  // namespace mexhost
