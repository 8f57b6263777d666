#include "program_checks.h"

#include <malloc.h>
#include <time.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

#include "errors.h"
#include "graphics_objects.h"
#include "interpreter.h"
#include "mex_host.h"

// The sanitizers' count of the bytes allocated now; absent without them.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace mexhost::programs {
namespace {

// A statement of a generated program loops a few times over small values;
// one still running after this much processor time is stopped by the
// interrupt (Ctrl-C) and reported. Generous, for the sanitizers' slower code.
constexpr auto kStatementBudget = std::chrono::seconds(10);

// A statement showing more than this (a value of millions of elements made
// from small ones, as repmat(x, 'text') does) is stopped as Ctrl-C would:
// not a fault, and what it assigned before it showed stays.
constexpr std::size_t kOutputLimit = std::size_t{1} << 20;

// A statement still running when its time is up that holds this much more
// memory than when it began works on millions of elements (small values
// grow fast: repmat(x, 'abc')); it is stopped, and is no hang.
constexpr std::int64_t kBigWork = std::int64_t{8} << 20;

std::atomic<std::int64_t> statement_deadline{0};   // in cpu_ticks(); 0 while none runs
std::atomic<std::int64_t> memory_when_stopped{0};  // allocated_bytes() when the watchdog stopped it

// Bytes the program has allocated and not freed.
std::int64_t allocated_bytes() {
  if (__sanitizer_get_current_allocated_bytes != nullptr)
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
  return static_cast<std::int64_t>(mallinfo2().uordblks + mallinfo2().hblkhd);
}

// Process CPU time in nanoseconds: the budget holds however loaded the machine is.
std::int64_t cpu_ticks() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

void start_watchdog() {
  static std::once_flag started;
  std::call_once(started, [] {
    take_interrupt();  // the host's state exists before the watchdog reaches it
    std::thread([] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::int64_t deadline = statement_deadline.load();
        if (deadline != 0 && cpu_ticks() > deadline) {
          memory_when_stopped = allocated_bytes();
          request_interrupt();
        }
      }
    }).detach();
  });
}

using Hashes = std::map<std::string, std::uint64_t>;

Hashes variable_hashes(lang::Workspace& workspace) {
  Hashes hashes;
  for (const auto& [name, value] : workspace.frames.front().variables) hashes[name] = value_hash(value.get());
  for (const auto& [name, value] : workspace.globals) hashes["global " + name] = value_hash(value.get());
  return hashes;
}

std::string changes(const Hashes& before, const Hashes& after) {
  std::string names;
  for (const auto& [name, hash] : after) {
    auto old = before.find(name);
    if (old == before.end())
      names += " " + name + " (new)";
    else if (old->second != hash)
      names += " " + name;
  }
  for (const auto& [name, hash] : before)
    if (after.count(name) == 0) names += " " + name + " (gone)";
  return names;
}

bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The fixture plug-ins misuse the host functions on purpose, and what they
// and the host's reports of it say may name the functions; lasterr and
// lastwarn repeat such a report of an earlier statement.
bool names_fixture_plugin(const std::string& text) {
  for (const char* name :
       {"misbehaves", "interface_probe", "needs_missing", "noentry", "oldversion", "lasterr", "lastwarn"})
    if (text.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace

// "a fault of the host" is how the language reports a fault of its own that
// it caught: still a finding.
std::string internal_text(const std::string& text) {
  // The host's reports on a plug-in name the interface functions it misused
  // or lacks, as they should.
  if (text.find("Strict check:") != std::string::npos || text.find("Cannot load plug-in") != std::string::npos)
    return {};
  for (const char* shown :
       {"null array handle", "std::", "terminate called", "what():", "basic_string", "vector::", "filesystem error",
        "bad_alloc", "bad_function_call", "stoull", "stoi", "stod", "out_of_range", "invalid_argument", "PluginError",
        "CallError", "Assertion `", "a fault of the host"}) {
    if (text.find(shown) != std::string::npos) return shown;
  }
  // An array-library or plug-in-interface function: mx or mex, then a
  // capital. The fixture needs_missing asks for host functions named
  // mxMadeUp... and mexMadeUp..., which its refusal rightly names.
  for (std::size_t at = 0; (at = text.find('m', at)) != std::string::npos; ++at) {
    if (at > 0 && identifier_char(text[at - 1])) continue;
    std::size_t next;
    if (text.compare(at, 2, "mx") == 0)
      next = at + 2;
    else if (text.compare(at, 3, "mex") == 0)
      next = at + 3;
    else
      continue;
    if (next < text.size() && std::isupper(static_cast<unsigned char>(text[next])) &&
        text.compare(next, 6, "MadeUp") != 0) {
      std::size_t end = next;
      while (end < text.size() && identifier_char(text[end])) ++end;
      return text.substr(at, end - at);
    }
  }
  return {};
}

std::vector<std::string> check_program(Loader& loader, const Program& program, std::size_t* running) {
  start_watchdog();
  std::vector<std::string> findings;
  std::string console;
  bool cut = false;  // stopped for its output or its size, as Ctrl-C would: no finding
  const ConsoleSink previous = set_console_sink([&console, &cut](std::string_view bytes) {
    if (console.size() < kOutputLimit) {
      console.append(bytes);
    } else if (!cut) {
      cut = true;
      request_interrupt();
    }
  });
  {
    lang::Interpreter interpreter(loader);
    for (std::size_t k = 0; k < program.size(); ++k) {
      const Statement& s = program[k];
      if (running != nullptr) *running = k + 1;
      auto fail = [&](const std::string& what) {
        findings.push_back("statement " + std::to_string(k + 1) + " (" + s.text + "): " + what);
      };
      const Hashes before = variable_hashes(interpreter.workspace());
      console.clear();
      cut = false;
      memory_when_stopped = 0;
      const std::int64_t memory_before = allocated_bytes();
      bool failed = false;
      std::string message;  // of the error, when it failed
      statement_deadline = cpu_ticks() + std::chrono::nanoseconds(kStatementBudget).count();
      try {
        interpreter.run(s.text);
      } catch (const lang::SyntaxError& error) {
        fail(std::string("not read: ") + error.what());
        failed = true;
      } catch (const lang::RunError& error) {
        failed = true;
        message = lang::describe(error);
        if (error.interrupted() && memory_when_stopped > memory_before + kBigWork) cut = true;
        if (error.interrupted() && !cut) fail("still running after the time allowed");
        const std::string internal = internal_text(message);
        if (!internal.empty() && !names_fixture_plugin(s.text)) fail("message shows \"" + internal + "\": " + message);
        if (s.property == Property::succeeds) fail("failed: " + message);
      } catch (const std::exception& error) {
        fail(std::string("threw a C++ exception past the language: ") + error.what());
        failed = true;
      } catch (...) {
        fail("threw something that is not an error of the language");
        failed = true;
      }
      statement_deadline = 0;
      take_interrupt();
      if (cut) continue;
      const std::string shown = internal_text(console);
      if (!shown.empty() && !names_fixture_plugin(s.text)) fail("output shows \"" + shown + "\": " + console);
      const Hashes after = variable_hashes(interpreter.workspace());
      switch (s.property) {
        case Property::unchanged_on_failure:
          // Showing a value of millions of elements may run out of memory
          // after the value was assigned; an array that cannot be made says
          // "Out of memory: cannot create ...".
          if (message == "Error: Out of memory.\n") break;
          if (failed && before != after) fail("failed, yet changed" + changes(before, after) + ": " + message);
          break;
        case Property::keeps_variable: {
          auto old = before.find(s.variable);
          auto now = after.find(s.variable);
          if (old != before.end() && (now == after.end() || now->second != old->second))
            fail("changed " + s.variable + ", which it only read");
          break;
        }
        case Property::changes_nothing:
          if (before != after) fail("changed" + changes(before, after));
          break;
        case Property::succeeds:
        case Property::compound: break;
      }
    }
  }
  graphics::close_all_figures();
  set_console_sink(previous);
  return findings;
}

}  // namespace mexhost::programs
