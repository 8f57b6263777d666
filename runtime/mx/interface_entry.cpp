// Where every interface function begins: a pending interrupt stops the
// plug-in running on the call's thread, and a thread of a plug-in calling
// while none of its calls is open is refused before it touches anything.
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <string>

#include "array_state.h"
#include "mx_host.h"

namespace mexhost {

namespace {

// The innermost open frame, read on any thread: the frames never move (the
// stack is reserved whole) and a frame's fields are plain words.
CallContext* open_frame(ArrayState& s) {
  const std::size_t depth = s.depth;
  CallContext* c = depth == 0 ? nullptr : s.frames[depth - 1].get();
  return c != nullptr && c->open ? c : nullptr;
}

// The plug-in whose code is on this thread's stack, innermost first; empty
// when none is (a thread of the host's own).
std::string calling_plugin() {
  void* frames[32];
  const int count = backtrace(frames, 32);
  Dl_info own{};
  dladdr(reinterpret_cast<void*>(&calling_plugin), &own);
  for (int i = 1; i < count; ++i) {
    Dl_info info{};
    if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr || info.dli_fbase == own.dli_fbase) continue;
    const std::string file = info.dli_fname;
    const std::string name = file.substr(file.rfind('/') + 1);
    if (name.ends_with(".mexa64")) return name.substr(0, name.size() - 7);
  }
  return {};
}

// Refuses the call when a plug-in's code made it.
void refuse_plugin_thread(const char* function) {
  const std::string plugin = calling_plugin();
  if (plugin.empty()) return;
  const std::string message = "The plug-in \"" + plugin + "\" called " +
                              (function != nullptr ? function : "a host function") +
                              " from a thread of its own while none of its calls was running; the host refused it "
                              "and ended that thread.\n";
  ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
  (void)ignored;
  pthread_exit(nullptr);
}

}  // namespace

void request_interrupt() { array_state().interrupt.store(true, std::memory_order_relaxed); }
bool interrupt_requested() { return array_state().interrupt.load(std::memory_order_relaxed); }
bool take_interrupt() { return array_state().interrupt.exchange(false, std::memory_order_relaxed); }

void plugin_code_runs(bool runs) {
  if (CallContext* c = open_frame(array_state())) {
    c->code_runs = runs;
    c->thread = pthread_self();
  }
}

void host_works_on_this_thread() { array_state().host_thread = pthread_self(); }

void enter_interface(const char* function) {
  ArrayState& s = array_state();
  CallContext* c = open_frame(s);
  if (c != nullptr && !s.interrupt.load(std::memory_order_relaxed)) return;
  if (c == nullptr) {
    if (!pthread_equal(pthread_self(), s.host_thread)) refuse_plugin_thread(function);
    return;
  }
  if (c->code_runs && pthread_equal(pthread_self(), c->thread) && take_interrupt()) raise("Operation interrupted");
}

}  // namespace mexhost
