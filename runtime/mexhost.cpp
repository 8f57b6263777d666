// The command-line host: runs statements given with -e, a script file, or an
// interactive prompt, calling plug-ins found on the plug-in path.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <readline/history.h>
#include <readline/readline.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "errors.h"
#include "figure_export.h"
#include "interpreter.h"
#include "loader.h"
#include "parser.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kBadUsage = 2;

constexpr const char* kHelp = R"(Usage: mexhost [OPTIONS] [-e STATEMENTS | FILE]

Runs statements of the host language and calls plug-ins (NAME.mexa64) by name.

  -e STATEMENTS   run the statements, then exit
  FILE            run the script FILE, then exit; the first error ends it
  (neither)       an interactive prompt with line editing and history, left
                  with exit or Ctrl-D; when standard input is not a terminal,
                  its statements are run as a script

Options:
  --path DIR      search DIR for plug-ins; repeatable, searched in the order
                  given and before the default path: the plug-in folder of the
                  build or installation this program is in (../plugins or
                  ../lib/mexhost/plugins) and the ':'-separated folders in
                  MEXHOST_PATH
  --figures DIR   at the end, write every open figure N as DIR/figureN.png and
                  DIR/figureN.svg
  --strict        report as an error of the call, naming the plug-in: scratch
                  memory it leaked or freed without owning, an argument it
                  changed, one array it stored in two places
  -h, --help      show this text

Exit status: 0 on success, 1 when a statement fails (with -e, a script or
standard input), 2 for bad usage.
)";

struct Options {
  std::vector<std::filesystem::path> path;
  std::optional<std::filesystem::path> figures;
  bool strict = false;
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
    path.append(exe.parent_path().parent_path() / "plugins");                       // in the build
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

// Runs source; reports its failure and gives false.
bool run_reported(mexhost::lang::Interpreter& interpreter, const std::string& source) {
  try {
    interpreter.run(source);
    std::fflush(stdout);
    return true;
  } catch (const mexhost::lang::SyntaxError& error) {
    report(mexhost::lang::describe(error, source));
  } catch (const mexhost::lang::RunError& error) {
    report(mexhost::lang::describe(error));
  }
  return false;
}

// Reads a statement, asking for more lines while a [ or { is open, until
// end of input or "exit".
void interactive_session(mexhost::lang::Interpreter& interpreter) {
  std::string pending;
  for (;;) {
    char* line = readline(pending.empty() ? ">> " : ".. ");
    if (line == nullptr) {
      std::fputs("\n", stdout);
      if (!pending.empty()) run_reported(interpreter, pending);  // says what is left open
      return;
    }
    std::string text = line;
    std::free(line);
    if (pending.empty() && (text == "exit" || text == "quit")) return;
    if (!text.empty()) add_history(text.c_str());
    pending += pending.empty() ? text : "\n" + text;
    try {
      mexhost::lang::parse(pending);
    } catch (const mexhost::lang::SyntaxError& error) {
      if (error.incomplete()) continue;
    }
    run_reported(interpreter, pending);
    pending.clear();
  }
}

std::optional<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (std::optional<int> stop = parse_options(argc, argv, options)) return *stop;
  keep_heap_pages();
  std::atexit(release_font_caches);

  mexhost::Loader loader(plugin_path(options), options.strict);
  mexhost::lang::Interpreter interpreter(loader);

  bool ok = true;
  if (options.statements) {
    ok = run_reported(interpreter, *options.statements);
  } else if (options.script) {
    std::optional<std::string> source = read_file(*options.script);
    if (!source) return usage_error("cannot read " + options.script->string() + ".");
    ok = run_reported(interpreter, *source);
  } else if (isatty(STDIN_FILENO)) {
    interactive_session(interpreter);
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
