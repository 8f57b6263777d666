// The command-line host: runs statements given with -e, a script file, or an
// interactive prompt, calling plug-ins found on the plug-in path.
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "crash_guard.h"
#include "errors.h"
#include "figure_export.h"
#include "figure_windows.h"
#include "file_replacement.h"
#include "interpreter.h"
#include "loader.h"
#include "mex_host.h"
#include "prompt.h"
#include "sanitizers.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kBadUsage = 2;

// What the program does, before its options.
constexpr const char* kUsage = R"(Usage: mexhost [OPTIONS] [-e STATEMENTS | FILE]

Runs statements of the host language and calls plug-ins (NAME.mexa64) by name.

  -e STATEMENTS   run the statements, then exit
  FILE            run the script FILE, then exit; the first error ends it
  (neither)       an interactive prompt with line editing, Tab completion and
                  history (kept in ~/.mexhost_history), left with exit, quit
                  or Ctrl-D; when standard input is not a terminal, its
                  statements are run as a script

Ctrl-C drops the line being typed, or stops the statement running at its
next safe point ("Operation interrupted"); the session and its variables stay.

Plug-ins are searched for in the current folder, then the --path folders in
the order given, then the plug-in folder of the build or installation this
program is in (../plugins or ../lib/mexhost/plugins), then the ':'-separated
folders in MEXHOST_PATH.

MEXHOST_MAX_INSTRUCTION_SET=avx2 (or sse2) caps the instruction sets of the
matmul and pageflip kernels: avx2 switches off their AVX-512 kernels, sse2
their AVX2 ones too.
)";

// After the options: the exit status and examples, each of which runs as
// printed from any folder (a test runs them).
constexpr const char* kClosing = R"(
Exit status: 0 on success, 1 when a statement fails (with -e, a script or
standard input) or standard output cannot be written (a full disk, a closed
pipe: the run stops there, saying so on standard error), 2 for bad usage (a
script that is a folder or unreadable, a --path that is not a folder, too).

Examples:
  mexhost -e 'C = matmul([1 2; 3 4], [5; 6])'
  mexhost --strict -e 'assert(isequal(pageflip(ones(2, 3)), ones(3, 2)))'
  mexhost --figures figures -e 'trigcurves();'
)";

enum class OptionKind {
  path,
  figures,
  echo,
  no_window,
  strict,
  strict_warnings_as_errors,
  fenced,
  fenced_before,
  version,
  help
};

// The options, as --help shows them and as the parser reads them: one table,
// so that the help text cannot drift from what the program takes.
struct OptionEntry {
  OptionKind kind;
  const char* name;
  const char* alias;        // a short form, or null
  const char* value;        // the value it takes, or null
  const char* description;  // its lines, each after the first indented
};

constexpr OptionEntry kOptions[] = {
    {OptionKind::path, "--path", nullptr, "DIR",
     "search DIR for plug-ins after the current folder; repeatable,\n"
     "searched in the order given. A DIR that does not exist is\nwarned of; one that is not a folder is an error"},
    {OptionKind::figures, "--figures", nullptr, "DIR",
     "at the end, write every open figure N as DIR/figureN.png,\nDIR/figureN.svg and DIR/figureN.pdf"},
    {OptionKind::echo, "--echo", nullptr, nullptr,
     "show each statement of -e, a script or standard input, and the\ncomments before it, "
     "before its output, after \">> \""},
    {OptionKind::no_window, "--no-window", nullptr, nullptr,
     "show no figure in a window at the prompt, even when DISPLAY\nnames a display (figures are shown only at the "
     "prompt)"},
    {OptionKind::strict, "--strict", nullptr, nullptr,
     "report as an error of the call, naming the plug-in: scratch\nmemory it freed without owning, a write just before "
     "or past\na block it can write (scratch, an array's data or indices), an\n"
     "argument it changed (put back), one array it stored in two\nplaces; and warn, keeping the call's results, of "
     "what hosts\ntolerate: scratch memory left for the host to free (freed),\nresults written past the requested "
     "count (destroyed), an\nargument read as a class it is not (mxGetPr or mxGetPi of one\nthat is not double, a "
     "typed accessor such as mxGetDoubles\ngiving null for it) when the call never asked its class, and a\n"
     "sparse argument whose values were read (mxGetPr, mxGetData, a\ntyped accessor) when the call never asked "
     "whether it is sparse\n(mxIsSparse, mxGetIr, mxGetJc, mxGetNzmax)"},
    {OptionKind::strict_warnings_as_errors, "--strict-warnings-as-errors", nullptr, nullptr,
     "as --strict, and its warnings are errors of the call too"},
    {OptionKind::fenced, "--fenced", nullptr, nullptr,
     "as --strict, and every block a plug-in can write ends where a\npage no access may reach begins, so that a stray "
     "access past\nit faults where it happens and is reported naming the block;\narguments are read-only, and lose "
     "all access when the call\nends. Costs a mapping (and a page) a block: for finding faults"},
    {OptionKind::fenced_before, "--fenced-before", nullptr, nullptr,
     "as --fenced, each block starting where such a page ends"},
    {OptionKind::version, "--version", nullptr, nullptr, "show the version, then exit"},
    {OptionKind::help, "--help", "-h", nullptr, "show this text, then exit"},
};

std::string help_text() {
  std::string text = kUsage;
  text += "\nOptions:\n";
  for (const OptionEntry& option : kOptions) {
    std::string names = option.alias ? std::string(option.alias) + ", " + option.name : option.name;
    if (option.value) names += std::string(" ") + option.value;
    std::string line = "  " + names;
    // A name too long for the column stands on a line of its own.
    if (line.size() > 16) {
      text += line + '\n';
      line.clear();
    }
    line.resize(18, ' ');
    std::string_view description = option.description;
    for (std::size_t start = 0; start <= description.size();) {
      const std::size_t end = std::min(description.find('\n', start), description.size());
      text += (start == 0 ? line : std::string(18, ' '));
      text += description.substr(start, end - start);
      text += '\n';
      start = end + 1;
    }
  }
  return text + kClosing;
}

const OptionEntry* find_option(std::string_view arg) {
  for (const OptionEntry& option : kOptions)
    if (arg == option.name || (option.alias && arg == option.alias)) return &option;
  return nullptr;
}

struct Options {
  std::vector<std::filesystem::path> path;
  std::optional<std::filesystem::path> figures;
  bool strict = false;
  bool strict_warnings_as_errors = false;
  mexhost::Fence fence = mexhost::Fence::none;
  bool no_window = false;
  bool echo = false;
  std::optional<std::string> statements;
  std::optional<std::filesystem::path> script;
};

int usage_error(const std::string& message) {
  std::fprintf(stderr, "mexhost: %s\nTry 'mexhost --help'.\n", message.c_str());
  return kBadUsage;
}

// A --path folder that exists but is not a folder is bad usage; one that does
// not exist is told and kept (it may appear later).
std::optional<int> check_path_folder(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    std::fprintf(stderr, "mexhost: warning: --path %s does not exist.\n", folder.c_str());
    return std::nullopt;
  }
  if (error) return usage_error("--path " + folder.string() + ": " + error.message() + ".");
  if (status.type() != std::filesystem::file_type::directory)
    return usage_error("--path " + folder.string() + " is not a folder.");
  return std::nullopt;
}

// Fills options; returns an exit status when the program should stop now.
std::optional<int> parse_options(int argc, char** argv, Options& options) {
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "-e") {
      if (k + 1 >= argc) return usage_error("-e needs a value.");
      if (options.statements) return usage_error("-e can be given once.");
      options.statements = argv[++k];
      continue;
    }
    const OptionEntry* option = find_option(arg);
    if (option == nullptr) {
      if (!arg.empty() && arg[0] == '-') return usage_error("unknown option " + arg + ".");
      if (options.script) return usage_error("only one script can run.");
      options.script = arg;
      continue;
    }
    std::string value;
    if (option->value) {
      if (k + 1 >= argc) return usage_error(arg + " needs a value.");
      value = argv[++k];
    }
    switch (option->kind) {
      case OptionKind::help: std::fputs(help_text().c_str(), stdout); return kSuccess;
      case OptionKind::version: std::printf("mexhost %s\n", MEXHOST_VERSION); return kSuccess;
      case OptionKind::strict: options.strict = true; break;
      case OptionKind::strict_warnings_as_errors: options.strict = options.strict_warnings_as_errors = true; break;
      case OptionKind::fenced: options.fence = mexhost::Fence::past; break;
      case OptionKind::fenced_before: options.fence = mexhost::Fence::before; break;
      case OptionKind::no_window: options.no_window = true; break;
      case OptionKind::echo: options.echo = true; break;
      case OptionKind::figures: options.figures = value; break;
      case OptionKind::path:
        if (std::optional<int> stop = check_path_folder(value)) return stop;
        options.path.emplace_back(value);
        break;
    }
  }
  if (options.statements && options.script) return usage_error("give -e STATEMENTS or a FILE, not both.");
  return std::nullopt;
}

// The current folder first (the one cd last made current), as users of such
// hosts expect; then the --path folders, the program's own plug-in folder (of
// the build or of the installation, whichever is there) and MEXHOST_PATH.
mexhost::PluginPath plugin_path(const Options& options) {
  mexhost::PluginPath path;
  path.search_current_folder_first();
  std::error_code error;
  for (const std::filesystem::path& folder : options.path) path.append(folder);
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path prefix = exe.parent_path().parent_path();
    for (const std::filesystem::path& own : {prefix / "plugins", prefix / "lib" / "mexhost" / "plugins"})
      if (std::filesystem::is_directory(own, error)) path.append(own);
  }
  for (const std::filesystem::path& folder : mexhost::environment_folders()) path.append(folder);
  return path;
}

void report(const std::string& text) {
  std::fflush(stdout);
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// Standard output that cannot be written (a full disk, a closed pipe) ends
// the run, said once on standard error; what the run printed is lost.
bool output_lost() {
  if (std::fflush(stdout) != 0) mexhost::note_console_error(errno);
  const int error = mexhost::console_error();
  if (error == 0) return false;
  static bool told = false;
  if (!told) report(std::string("mexhost: standard output cannot be written: ") + std::strerror(error) + ".\n");
  told = true;
  return true;
}

// What running some source came to: whether it failed, and the status
// exit or quit asked for.
struct Outcome {
  bool ok = true;
  std::optional<int> exit_status;
};

// Runs source; reports its failure. A script's error of any kind, syntax or
// run time, says the file and the line it happened at.
Outcome run_reported(mexhost::lang::Interpreter& interpreter, const std::string& source,
                     const std::string& script = "") {
  try {
    interpreter.run(source);
    return {!output_lost(), std::nullopt};
  } catch (const mexhost::lang::ExitRequest& request) {
    return {!output_lost(), request.status};
  } catch (const mexhost::lang::SyntaxError& error) {
    std::string text = mexhost::lang::describe(error, source);
    if (!script.empty()) text += "Error in " + script + " (line " + std::to_string(error.place().line) + ")\n";
    report(text);
  } catch (const mexhost::lang::RunError& error) {
    if (output_lost()) return {false, std::nullopt};  // the run was stopped for it
    std::string text = mexhost::lang::describe(error);
    if (!script.empty())
      text += "Error in " + script + (error.line() > 0 ? " (line " + std::to_string(error.line()) + ")" : "") + "\n";
    report(text);
  } catch (const std::bad_alloc&) {
    report("Error: Out of memory.\n");
  } catch (...) {  // the language lets nothing else out; the session goes on all the same
    report("Error: The host failed to run these statements: a fault of the host; please report it.\n");
  }
  return {false, std::nullopt};
}

// The script's text, or the usage error for a folder or a file that cannot be read.
std::optional<std::string> read_script(const std::filesystem::path& file, std::string& problem) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  std::string text;
  if (fd >= 0) {
    char buffer[65536];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    const int error = n < 0 ? errno : 0;
    close(fd);
    if (error == 0) return text;
    errno = error;
  }
  problem = errno == EISDIR ? file.string() + " is a folder, not a script."
                            : "cannot read " + file.string() + ": " + std::strerror(errno) + ".";
  return std::nullopt;
}

// Values shown split into columns that fit the terminal.
std::size_t terminal_width() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    const long n = std::strtol(columns, nullptr, 10);
    if (n > 0) return static_cast<std::size_t>(n);
  }
  return 80;
}

// The C heap, left to itself, maps blocks of a few hundred KiB afresh and
// trims freed memory on every call, so each call of a plug-in would fault
// its result and its scratch in anew. Fixed limits keep them recycled; up to
// 4 MiB, where the array library maps blocks of its own.
void keep_heap_pages() {
  constexpr int kMapThreshold = 4 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_TRIM_THRESHOLD, 4 * kMapThreshold);
}

// Cairo and fontconfig keep what they resolve for a font until the process
// ends; handing it back at exit leaves memory checkers a clean host.
void release_font_caches() {
  cairo_debug_reset_static_data();
  FcFini();
}

// A signal that ends the program while it writes a file (save, figure
// export) leaves no half-written new file behind; the old file is whole. A
// signal the program was started to ignore stays ignored.
void on_ending_signal(int signal) {
  mexhost::remove_unfinished_files();
  ::raise(signal);  // the default action, reset on entry, ends the program once this returns
}

void remove_unfinished_files_on_ending_signals() {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

// A write to a closed pipe fails with EPIPE, which the program reports,
// instead of ending it without a word. A handler rather than SIG_IGN, so that
// programs the session starts get the default again.
void on_closed_pipe(int) {}

void keep_writing_to_closed_pipes() {
  struct sigaction action {};
  action.sa_handler = on_closed_pipe;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

// The figures' windows at the prompt: none with --no-window, without a
// display, or when it cannot be opened.
std::unique_ptr<mexhost::graphics::FigureWindows> open_windows(const Options& options) {
  const char* display = std::getenv("DISPLAY");
  if (options.no_window || display == nullptr || *display == '\0') return nullptr;
  try {
    return std::make_unique<mexhost::graphics::FigureWindows>();
  } catch (const std::exception& error) {
    report(std::string("mexhost: ") + error.what() + "; figures are not shown.\n");
    return nullptr;
  }
}

// Plug-ins on the path built with AddressSanitizer need its runtime loaded
// first: the program starts again, once, with it preloaded. Should that
// fail, loading such a plug-in says what to run.
void start_again_with_sanitizer_runtimes(char** argv, const mexhost::PluginPath& path) {
  constexpr const char* kStartedAgain = "MEXHOST_SANITIZER_PRELOADED";
  if (std::getenv(kStartedAgain) != nullptr) return;
  const std::vector<std::string> runtimes = mexhost::runtimes_needed_in(path.folders());
  if (runtimes.empty()) return;
  std::string preload;
  for (const std::string& r : runtimes) preload += (preload.empty() ? "" : ":") + r;
  if (const char* given = std::getenv("LD_PRELOAD"); given != nullptr && *given != '\0')
    preload += std::string(":") + given;
  setenv("LD_PRELOAD", preload.c_str(), 1);
  setenv(kStartedAgain, "1", 1);
  execv("/proc/self/exe", argv);
}

// What the whole process keeps to: the heap, the font caches, crashes and
// Ctrl-C, the ending signals and closed pipes, standard output's buffering.
void set_process_policy() {
  keep_heap_pages();
  std::atexit(release_font_caches);
  // A plug-in's crash ends its call, not the session; Ctrl-C asks the host
  // to stop at its next safe point instead of ending it.
  mexhost::install_crash_handlers();
  mexhost::install_interrupt_handler();
  remove_unfinished_files_on_ending_signals();
  keep_writing_to_closed_pipes();
  // Output to a file or a pipe reaches it line by line, so that a crash loses
  // nothing printed before it (a terminal is written line by line already).
  if (!isatty(STDOUT_FILENO)) std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

// The interactive prompt, with the figures in windows; its outcome is that
// of the statement that ended it (exit), if any.
Outcome run_prompt(mexhost::lang::Interpreter& interpreter, const Options& options) {
  Outcome outcome;
  std::unique_ptr<mexhost::graphics::FigureWindows> windows = open_windows(options);
  std::function<void()> show_figures;
  // Windows that fail are closed; the session goes on without them.
  if (windows)
    show_figures = [&] {
      if (!windows) return;
      try {
        windows->refresh();
      } catch (const std::exception& error) {
        report(std::string("mexhost: the figure windows failed (") + error.what() +
               "); figures are no longer shown.\n");
        windows.reset();
      }
    };
  mexhost::interactive_session(
      interpreter,
      [&](const std::string& statement) {
        interpreter.workspace().format.width = terminal_width();
        outcome.exit_status = run_reported(interpreter, statement).exit_status;
        return !outcome.exit_status;
      },
      show_figures);
  return outcome;
}

// --figures DIR: every open figure written at the end; false when that failed, as said.
bool write_figures_at_end(const std::filesystem::path& dir) {
  try {
    mexhost::graphics::write_figures(dir);
    return true;
  } catch (const std::exception& error) {
    report(std::string("Error writing figures: ") + error.what() + "\n");
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (std::optional<int> stop = parse_options(argc, argv, options)) return *stop;
  start_again_with_sanitizer_runtimes(argv, plugin_path(options));
  set_process_policy();

  std::optional<std::string> script_source;
  if (options.script) {
    std::string problem;
    script_source = read_script(*options.script, problem);
    if (!script_source) return usage_error(problem);
  }

  mexhost::Loader loader(plugin_path(options), options.strict, options.strict_warnings_as_errors, options.fence);
  mexhost::lang::Interpreter interpreter(loader);
  interpreter.workspace().format.width = terminal_width();
  // At the prompt the statements are on the screen already.
  const bool interactive = !options.statements && !options.script && isatty(STDIN_FILENO);
  interpreter.echo_statements(options.echo && !interactive);

  Outcome outcome;
  if (options.statements) {
    outcome = run_reported(interpreter, *options.statements);
  } else if (options.script) {
    outcome = run_reported(interpreter, *script_source, options.script->string());
  } else if (isatty(STDIN_FILENO)) {
    outcome = run_prompt(interpreter, options);
  } else {
    // Piped statements run as a script does, their errors naming the line.
    std::ostringstream text;
    text << std::cin.rdbuf();
    outcome = run_reported(interpreter, text.str(), "standard input");
  }

  if (options.figures && !write_figures_at_end(*options.figures)) outcome.ok = false;
  // Every plug-in's exit handler, locked or not, while the session still exists.
  for (const std::string& failure : loader.end_session()) report("Warning: " + failure + "\n");
  const bool lost = output_lost();
  if (outcome.exit_status) return lost && *outcome.exit_status == 0 ? kFailure : *outcome.exit_status;
  return outcome.ok && !lost ? kSuccess : kFailure;
}
