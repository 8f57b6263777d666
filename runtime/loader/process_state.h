// What of the process a plug-in call may change and the host relies on: the
// floating-point environment (rounding, traps, flushing to zero), the signal
// actions, standard input, output and error, and the working folder. A
// ProcessWatch spans one call: the floating-point environment is saved when
// the call begins, the rest just before the plug-in first changes it (the
// loader binds the plug-in's calls of the C library functions that change
// them to the host's own, plugin_bindings.h), and restore() puts back what
// differs. Watches nest with the calls; the innermost one notes the changes.
#pragma once

#include <csignal>
#include <mutex>
#include <string>
#include <vector>

namespace mexhost {

class ProcessWatch {
 public:
  explicit ProcessWatch(const std::string& plugin);  // the plug-in the call runs
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;
  ~ProcessWatch();

  const std::string& plugin() const { return plugin_; }

  // Puts back all the call changed, and says what, one phrase each
  // ("changed the rounding mode to upward; the host put it back.").
  std::vector<std::string> restore();

  // What the bound functions call before they act, on any thread.
  void before_signal_change(int signal);
  void before_folder_change();
  void before_descriptor_change(int fd);  // 0, 1 or 2; others are ignored
  // fclose of a standard stream, which the host keeps open: flushed instead.
  void note_standard_stream_closed(int fd);
  // A sanitizer that carries on after its report reported this ("signed-
  // integer-overflow at file.c:8:7"); the first of the call is kept.
  void note_sanitizer_report(std::string report);
  const std::string& sanitizer_report() const { return sanitizer_report_; }

 private:
  static constexpr int kStandardDescriptors = 3;
  struct SavedSignal {
    bool saved = false;
    struct sigaction action {};
  };
  struct SavedDescriptor {
    bool saved = false;
    int copy = -1;  // a duplicate of what it was; -1: it was closed
    bool stream_closed = false;
  };

  const std::string& plugin_;
  ProcessWatch* outer_;
  unsigned short x87_control_;  // the control words of the two units: rounding, traps, precision
  unsigned mxcsr_;
  std::mutex lock_;  // the plug-in's own threads may change these too
  SavedSignal signals_[NSIG];
  bool any_signal_saved_ = false;
  int folder_ = -1;  // the working folder before the first change, open; -1: unchanged
  std::string folder_name_;
  SavedDescriptor descriptors_[kStandardDescriptors];
  std::string sanitizer_report_;

  void restore_environment(std::vector<std::string>& changes);
  void restore_signals(std::vector<std::string>& changes);
  void restore_folder(std::vector<std::string>& changes);
  void restore_descriptors(std::vector<std::string>& changes);
};

// The watch of the innermost call running, or null outside any call.
ProcessWatch* process_watch();

// A fork during a guarded body: true in the child process, whose copy of the
// call must not return into the host.
bool forked_in_call();

}  // namespace mexhost
