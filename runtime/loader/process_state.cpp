/*
 * Records process-wide state around a plug-in call and puts back what differs afterwards. The
 * constructor reads the floating-point control words and makes the watch current; the before_
 * methods then save a signal action, the folder or a descriptor once, ahead of its first change.
 * restore() compares the present state with what was saved, repairs the differences and describes
 * them. The destructor only closes leftover copies and makes the outer watch current again, so
 * restore() must run before it, and watches must end in the reverse order of their making.
 */
#include "process_state.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "crash_guard.h"

namespace mexhost {

namespace {

// Atomic because process_watch() may be read on threads other than the one that runs the call.
std::atomic<ProcessWatch*> current_watch{nullptr};
volatile sig_atomic_t forked = 0;

// Copies of what the plug-in may change are kept above the descriptors it
// is likely to use, and never given to a program it runs.
constexpr int kLowestCopy = 10;

unsigned short read_x87_control() {
  unsigned short word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void write_x87_control(unsigned short word) { asm volatile("fldcw %0" : : "m"(word)); }

unsigned read_mxcsr() {
  unsigned word;
  asm volatile("stmxcsr %0" : "=m"(word));
  return word;
}

void write_mxcsr(unsigned word) { asm volatile("ldmxcsr %0" : : "m"(word)); }

// The SSE unit's control bits: the exception flags it sets as it computes
// are no change of the environment.
constexpr unsigned kMxcsrControl = 0xffc0;
// Exception masks (0x3f), precision (0x300), rounding (0xc00) and infinity control (0x1000); the
// reserved bits are left out of the comparison.
constexpr unsigned kX87Control = 0x1f3f;

// Both units encode rounding in this order, so one table serves the two.
const char* rounding_name(unsigned mode) {
  static const char* const names[] = {"to nearest", "downward", "upward", "toward zero"};
  return names[mode & 3];
}

// The traps a control word enables: its exception masks that are clear.
std::string enabled_traps(unsigned masks) {
  static const char* const names[] = {"invalid operation", "denormal operand", "division by zero",
                                      "overflow",          "underflow",        "inexact result"};
  std::string list;
  for (int bit = 0; bit < 6; ++bit)
    if ((masks & (1u << bit)) == 0) list += (list.empty() ? "" : ", ") + std::string(names[bit]);
  return list;
}

// What differs between two states of the two units, as a list of phrases.
std::string environment_changes(unsigned short x87_before, unsigned mxcsr_before, unsigned short x87_after,
                                unsigned mxcsr_after) {
  std::vector<std::string> parts;
  // The rounding field is bits 13-14 of MXCSR and bits 10-11 of the x87 word. MXCSR going from
  // 0x1f80 to 0x5f80 gives 2, "upward". When both units changed, the SSE mode is the one named.
  const unsigned rounding = (mxcsr_after >> 13) & 3, x87_rounding = (x87_after >> 10) & 3;
  if (rounding != ((mxcsr_before >> 13) & 3) || x87_rounding != ((x87_before >> 10) & 3u))
    parts.push_back("rounding " + std::string(rounding != ((mxcsr_before >> 13) & 3) ? rounding_name(rounding)
                                                                                     : rounding_name(x87_rounding)));
  // A clear mask bit enables a trap, so the AND leaves a bit clear when either unit traps: SSE
  // masks 0x3f with x87 masks 0x3b give 0x3b, reported as "division by zero".
  const unsigned traps = ((mxcsr_after >> 7) & 0x3f) & (x87_after & 0x3f);
  if (traps != (((mxcsr_before >> 7) & 0x3f) & (x87_before & 0x3fu))) {
    const std::string enabled = enabled_traps(traps);
    parts.push_back(enabled.empty() ? "no traps" : "traps of " + enabled);
  }
  if ((mxcsr_after ^ mxcsr_before) & 0x8000)
    parts.push_back(mxcsr_after & 0x8000 ? "flush to zero" : "no flush to zero");
  if ((mxcsr_after ^ mxcsr_before) & 0x40)
    parts.push_back(mxcsr_after & 0x40 ? "denormals as zero" : "no denormals as zero");
  if ((x87_after ^ x87_before) & 0x300) parts.push_back("another x87 precision");
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

constexpr int kRestorer = 0x04000000;  // the kernel's SA_RESTORER flag

// The C library adds its restorer to every action it installs; the default
// action and ignoring take no flags or mask.
bool same_action(const struct sigaction& a, const struct sigaction& b) {
  // The C library keeps sa_handler and sa_sigaction in the same storage, so this compares handlers
  // of both kinds.
  if (reinterpret_cast<void*>(a.sa_handler) != reinterpret_cast<void*>(b.sa_handler)) return false;
  if (a.sa_handler == SIG_DFL || a.sa_handler == SIG_IGN) return true;
  if ((a.sa_flags & ~kRestorer) != (b.sa_flags & ~kRestorer)) return false;
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&a.sa_mask, s) != sigismember(&b.sa_mask, s)) return false;
  return true;
}

// sigabbrev_np gives "INT" for SIGINT and null for a number it has no name for, such as a
// real-time signal.
std::string signal_name(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

// Equal device and inode mean the same file, even when it was opened separately; a descriptor that
// fstat refuses matches nothing.
bool same_file(int a, int b) {
  struct stat x {
  }, y{};
  return fstat(a, &x) == 0 && fstat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

std::string folder_now() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "another folder";
}

const char* stream_name(int fd) {
  static const char* const names[] = {"standard input", "standard output", "standard error"};
  return names[fd];
}

// Standard input gives null, as it has no output to flush.
FILE* stream_of(int fd) { return fd == 1 ? stdout : fd == 2 ? stderr : nullptr; }

// Runs in the child on the thread that forked, so a fork from a thread that is not guarded leaves
// the flag alone.
void on_fork_child() {
  if (guarding_this_thread()) forked = 1;
}

}  // namespace

// plugin_ is a reference: the string passed must outlive the watch.
ProcessWatch::ProcessWatch(const std::string& plugin)
    : plugin_(plugin), outer_(current_watch.load()), x87_control_(read_x87_control()), mxcsr_(read_mxcsr()) {
  // Registered once for the process, since a pthread_atfork handler cannot be taken back and each
  // watch would otherwise add another.
  static const bool fork_seen = (pthread_atfork(nullptr, nullptr, on_fork_child), true);
  (void)fork_seen;
  current_watch.store(this);
}

ProcessWatch::~ProcessWatch() {
  current_watch.store(outer_);
  if (folder_ >= 0) close(folder_);
  for (SavedDescriptor& d : descriptors_)
    if (d.copy >= 0) close(d.copy);
}

std::vector<std::string> ProcessWatch::restore() {
  std::vector<std::string> changes;
  // Checked at every call because no bound function announces a change of the control words;
  // reading them needs no system call.
  restore_environment(changes);
  // The common call changed nothing else: it pays no system call.
  if (!any_signal_saved_ && folder_ < 0 && !descriptors_[0].saved && !descriptors_[1].saved && !descriptors_[2].saved)
    return changes;
  const std::lock_guard<std::mutex> hold(lock_);
  restore_signals(changes);
  restore_folder(changes);
  restore_descriptors(changes);
  return changes;
}

void ProcessWatch::restore_environment(std::vector<std::string>& changes) {
  const unsigned short x87 = read_x87_control();
  const unsigned mxcsr = read_mxcsr();
  if ((x87 & kX87Control) == (x87_control_ & kX87Control) && (mxcsr & kMxcsrControl) == (mxcsr_ & kMxcsrControl))
    return;
  changes.push_back("changed the floating-point environment (" + environment_changes(x87_control_, mxcsr_, x87, mxcsr) +
                    "); the host put it back.");
  write_x87_control(x87_control_);
  // Control bits come from the saved word and exception flags from the present one: saved 0x1f80
  // and present 0x5fa0 give 0x1fa0, which undoes the rounding and keeps the inexact flag.
  write_mxcsr((mxcsr_ & kMxcsrControl) | (mxcsr & ~kMxcsrControl));
}

void ProcessWatch::restore_signals(std::vector<std::string>& changes) {
  std::string changed;
  for (int s = 1; s < NSIG; ++s) {
    if (!signals_[s].saved) continue;
    signals_[s].saved = false;
    struct sigaction now {};
    // Querying first means an action the plug-in put back itself is not reported.
    if (sigaction(s, nullptr, &now) != 0 || same_action(now, signals_[s].action)) continue;
    sigaction(s, &signals_[s].action, nullptr);
    changed += (changed.empty() ? "" : ", ") + signal_name(s);
  }
  any_signal_saved_ = false;
  if (!changed.empty()) changes.push_back("changed the action of " + changed + "; the host put it back.");
}

void ProcessWatch::restore_folder(std::vector<std::string>& changes) {
  if (folder_ < 0) return;
  const int before = folder_;
  // Cleared early so that the destructor does not close the descriptor a second time and a later
  // change is saved afresh.
  folder_ = -1;
  const int now = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A present folder that cannot be opened counts as changed.
  const bool changed = now < 0 || !same_file(now, before);
  if (now >= 0) close(now);
  if (changed) {
    // Read before fchdir, after which the name would be that of the old folder.
    const std::string moved_to = folder_now();
    if (fchdir(before) == 0)
      changes.push_back("changed the working folder to " + moved_to + "; the host put back " + folder_name_ + ".");
  }
  close(before);
}

void ProcessWatch::restore_descriptors(std::vector<std::string>& changes) {
  for (int fd = 0; fd < kStandardDescriptors; ++fd) {
    SavedDescriptor& d = descriptors_[fd];
    if (!d.saved) continue;
    if (d.stream_closed) changes.push_back("closed " + std::string(stream_name(fd)) + "; the host kept it open.");
    const bool open_now = fcntl(fd, F_GETFD) != -1;
    // A copy of -1 means the descriptor was closed, so being open now is the change. Otherwise the
    // change is that it is closed or refers to another file.
    const bool changed = d.copy < 0 ? open_now : !open_now || !same_file(fd, d.copy);
    if (changed) {
      // What the plug-in wrote goes where it wrote it, before the stream goes back.
      if (FILE* stream = stream_of(fd)) std::fflush(stream);
      if (d.copy < 0) {
        close(fd);
      } else {
        // dup2 replaces whatever is open at fd, and the new descriptor does not inherit the copy's
        // close-on-exec flag, so programs started later still get the stream.
        dup2(d.copy, fd);
      }
      // A closed stream has its own phrase above; a second one for the same descriptor would
      // repeat it.
      if (!d.stream_closed)
        changes.push_back(std::string(open_now ? "redirected " : "closed ") + stream_name(fd) +
                          "; the host put it back.");
    }
    if (d.copy >= 0) close(d.copy);
    d = {};
  }
}

void ProcessWatch::before_signal_change(int signal) {
  if (signal <= 0 || signal >= NSIG) return;
  const std::lock_guard<std::mutex> hold(lock_);
  SavedSignal& s = signals_[signal];
  // Only the state before the first change is kept; saving again would record the plug-in's own
  // action as the one to put back.
  if (s.saved) return;
  s.saved = sigaction(signal, nullptr, &s.action) == 0;
  any_signal_saved_ = any_signal_saved_ || s.saved;
}

void ProcessWatch::before_folder_change() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (folder_ >= 0) return;
  // An open descriptor, unlike a path, still leads back if the folder is renamed meanwhile; the
  // name is kept for the message only.
  folder_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ >= 0) folder_name_ = folder_now();
}

void ProcessWatch::before_descriptor_change(int fd) {
  if (fd < 0 || fd >= kStandardDescriptors) return;
  const std::lock_guard<std::mutex> hold(lock_);
  SavedDescriptor& d = descriptors_[fd];
  if (d.saved) return;
  d.saved = true;
  // Fails with -1 when fd is closed, which restore_descriptors reads as "close it again".
  d.copy = fcntl(fd, F_DUPFD_CLOEXEC, kLowestCopy);
}

void ProcessWatch::note_standard_stream_closed(int fd) {
  // Called before the lock is taken, because it takes the same non-recursive mutex itself. fd must
  // be 0, 1 or 2, as it indexes descriptors_ below.
  before_descriptor_change(fd);
  const std::lock_guard<std::mutex> hold(lock_);
  descriptors_[fd].stream_closed = true;
}

void ProcessWatch::note_sanitizer_report(std::string report) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (sanitizer_report_.empty()) sanitizer_report_ = std::move(report);
}

ProcessWatch* process_watch() { return current_watch.load(); }

bool forked_in_call() { return forked != 0; }

}  // namespace mexhost
