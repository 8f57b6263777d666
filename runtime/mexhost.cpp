// The command-line host: runs statements given with -e, a script file, or an
// interactive prompt, calling plug-ins found on the plug-in path.
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "crash_guard.h"
#include "errors.h"
#include "figure_export.h"
#include "figure_windows.h"
#include "interpreter.h"
#include "loader.h"
#include "mex_host.h"
#include "prompt.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kBadUsage = 2;

constexpr const char* kHelp = R"(Usage: mexhost [OPTIONS] [-e STATEMENTS | FILE]

Runs statements of the host language and calls plug-ins (NAME.mexa64) by name.

  -e STATEMENTS   run the statements, then exit
  FILE            run the script FILE, then exit; the first error ends it
  (neither)       an interactive prompt with line editing, Tab completion and
                  history (kept in ~/.mexhost_history), left with exit, quit
                  or Ctrl-D; when standard input is not a terminal, its
                  statements are run as a script

Ctrl-C drops the line being typed, or stops the statement running at its
next safe point ("Operation interrupted"); the session and its variables stay.

Options:
  --path DIR      search DIR for plug-ins; repeatable, searched in the order
                  given and before the default path: the plug-in folder of the
                  build or installation this program is in (../plugins or
                  ../lib/mexhost/plugins) and the ':'-separated folders in
                  MEXHOST_PATH
  --figures DIR   at the end, write every open figure N as DIR/figureN.png and
                  DIR/figureN.svg
  --no-window     show no figure in a window at the prompt, even when DISPLAY
                  names a display (figures are shown only at the prompt)
  --strict        report as an error of the call, naming the plug-in: scratch
                  memory it leaked, freed without owning or wrote around, an
                  argument it changed (put back), one array it stored in two
                  places
  -h, --help      show this text

Exit status: 0 on success, 1 when a statement fails (with -e, a script or
standard input), 2 for bad usage (a script that is a folder or unreadable too).
)";

struct Options {
  std::vector<std::filesystem::path> path;
  std::optional<std::filesystem::path> figures;
  bool strict = false;
  bool no_window = false;
  std::optional<std::string> statements;
  std::optional<std::filesystem::path> script;
};

int usage_error(const std::string& message) {
  std::fprintf(stderr, "mexhost: %s\nTry 'mexhost --help'.\n", message.c_str());
  return kBadUsage;
}

// Fills options; returns an exit status when the program should stop now.
std::optional<int> parse_options(int argc, char** argv, Options& options) {
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kHelp, stdout);
      return kSuccess;
    }
    if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "--no-window") {
      options.no_window = true;
    } else if (arg == "--path" || arg == "--figures" || arg == "-e") {
      if (k + 1 >= argc) return usage_error(arg + " needs a value.");
      const std::string value = argv[++k];
      if (arg == "--path") options.path.emplace_back(value);
      if (arg == "--figures") options.figures = value;
      if (arg == "-e") {
        if (options.statements) return usage_error("-e can be given once.");
        options.statements = value;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return usage_error("unknown option " + arg + ".");
    } else {
      if (options.script) return usage_error("only one script can run.");
      options.script = arg;
    }
  }
  if (options.statements && options.script) return usage_error("give -e STATEMENTS or a FILE, not both.");
  return std::nullopt;
}

mexhost::PluginPath plugin_path(const Options& options) {
  mexhost::PluginPath path(options.path);
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    path.append(exe.parent_path().parent_path() / "plugins");                      // in the build
    path.append(exe.parent_path().parent_path() / "lib" / "mexhost" / "plugins");  // installed
  }
  if (const char* env = std::getenv("MEXHOST_PATH")) {
    std::stringstream folders(env);
    std::string folder;
    while (std::getline(folders, folder, ':'))
      if (!folder.empty()) path.append(folder);
  }
  return path;
}

void report(const std::string& text) {
  std::fflush(stdout);
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// Runs source; reports its failure and gives false. A script's error says
// the file and the line it happened at.
bool run_reported(mexhost::lang::Interpreter& interpreter, const std::string& source, const std::string& script = "") {
  try {
    interpreter.run(source);
    std::fflush(stdout);
    return true;
  } catch (const mexhost::lang::SyntaxError& error) {
    report(mexhost::lang::describe(error, source));
  } catch (const mexhost::lang::RunError& error) {
    std::string text = mexhost::lang::describe(error);
    if (!script.empty() && error.line() > 0)
      text += "Error in " + script + " (line " + std::to_string(error.line()) + ")\n";
    report(text);
  }
  return false;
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

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (std::optional<int> stop = parse_options(argc, argv, options)) return *stop;
  keep_heap_pages();
  std::atexit(release_font_caches);
  // A plug-in's crash ends its call, not the session; Ctrl-C asks the host
  // to stop at its next safe point instead of ending it.
  mexhost::install_crash_handlers();
  mexhost::install_interrupt_handler();

  std::optional<std::string> script_source;
  if (options.script) {
    std::string problem;
    script_source = read_script(*options.script, problem);
    if (!script_source) return usage_error(problem);
  }

  mexhost::Loader loader(plugin_path(options), options.strict);
  mexhost::lang::Interpreter interpreter(loader);
  interpreter.workspace().format.width = terminal_width();

  bool ok = true;
  if (options.statements) {
    ok = run_reported(interpreter, *options.statements);
  } else if (options.script) {
    ok = run_reported(interpreter, *script_source, options.script->string());
  } else if (isatty(STDIN_FILENO)) {
    std::unique_ptr<mexhost::graphics::FigureWindows> windows = open_windows(options);
    std::function<void()> show_figures;
    if (windows) show_figures = [&] { windows->refresh(); };
    mexhost::interactive_session(
        interpreter,
        [&](const std::string& statement) {
          interpreter.workspace().format.width = terminal_width();
          run_reported(interpreter, statement);
        },
        show_figures);
  } else {
    std::ostringstream text;
    text << std::cin.rdbuf();
    ok = run_reported(interpreter, text.str());
  }

  if (options.figures) {
    try {
      mexhost::graphics::write_figures(*options.figures);
    } catch (const std::exception& error) {
      report(std::string("Error writing figures: ") + error.what() + "\n");
      ok = false;
    }
  }
  return ok ? kSuccess : kFailure;
}
