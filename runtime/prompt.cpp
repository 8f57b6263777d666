#include "prompt.h"

#include <readline/history.h>
#include <readline/readline.h>
#include <signal.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "errors.h"
#include "mex_host.h"
#include "mx_host.h"
#include "parser.h"

namespace mexhost {

namespace {

constexpr int kHistoryLines = 1000;
constexpr const char* kPrompt = ">> ";
constexpr const char* kContinuation = ".. ";

// Readline calls back plain functions; the one session running is here.
struct Session {
  lang::Interpreter* interpreter = nullptr;
  const std::function<bool(const std::string&)>* run = nullptr;  // false: the session ends
  std::string history;
  std::string pending;  // lines of a statement not complete yet
  bool done = false;
};
Session session;

// A statement is incomplete while a bracket, a block or a "..." line is open.
// Readline calls back through C, which no exception may cross: any other
// failure is the statement's to report when it runs.
bool is_incomplete(const std::string& text) {
  try {
    lang::parse(text);
  } catch (const lang::SyntaxError& error) {
    return error.incomplete();
  } catch (...) {
  }
  return false;
}

// exit or quit alone, with or without a status: the lines that end a session.
bool ends_session(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  for (const char* word : {"exit", "quit"}) {
    const std::size_t n = std::strlen(word);
    if (line.compare(first, n, word) == 0 &&
        (first + n == line.size() || std::strchr(" \t(;", line[first + n]) != nullptr))
      return true;
  }
  return false;
}

// Each line once when typed twice in a row; never the line that ended the
// session, so that recalling the last line does not end the next one.
void remember(const std::string& line) {
  if (line.empty() || ends_session(line)) return;
  if (HIST_ENTRY* last = history_get(history_base + history_length - 1); last != nullptr && line == last->line) return;
  add_history(line.c_str());
  if (session.history.empty()) return;
  // Appended at once, so that a session that ends abruptly keeps its lines.
  if (append_history(1, session.history.c_str()) != 0) write_history(session.history.c_str());
}

void on_line(char* line) {
  if (line == nullptr) {  // Ctrl-D
    std::fputs("\n", stdout);
    if (!session.pending.empty()) (*session.run)(session.pending);  // says what is left open
    session.done = true;
    rl_callback_handler_remove();  // no prompt after the last
    return;
  }
  std::string text = line;
  std::free(line);
  remember(text);
  session.pending += session.pending.empty() ? text : "\n" + text;
  if (is_incomplete(session.pending)) {
    rl_set_prompt(kContinuation);
    return;
  }
  std::string statement;
  statement.swap(session.pending);
  const bool go_on = (*session.run)(statement);
  take_interrupt();
  if (!go_on) {
    session.done = true;
    rl_callback_handler_remove();
    return;
  }  // a Ctrl-C after the statement's last safe point is spent
  rl_set_prompt(kPrompt);
}

// Ctrl-C at the prompt: the line and any lines it continues are dropped.
void drop_line() {
  rl_callback_sigcleanup();
  rl_replace_line("", 0);
  session.pending.clear();
  std::fputs("\n", stdout);
  rl_set_prompt(kPrompt);
  rl_on_new_line();
  rl_redisplay();
}

char* next_name(const char* text, int state) {
  static std::vector<std::string> names;
  static std::size_t next = 0;
  if (state == 0) {
    next = 0;
    try {
      names = session.interpreter->completions(text);
    } catch (...) {  // no exception crosses readline's C frames: nothing is offered
      names.clear();
    }
  }
  return next < names.size() ? strdup(names[next++].c_str()) : nullptr;
}

// Names outside quotes; file names inside them. A completed name, or a
// file name and its closing quote, is followed by what the user types
// next (a parenthesis, a field, a comma), not by a space.
char** complete(const char* text, int, int) {
  rl_completion_append_character = '\0';
  if (rl_completion_quote_character == '\'') return nullptr;  // readline completes the file name
  rl_attempted_completion_over = 1;
  return rl_completion_matches(text, next_name);
}

}  // namespace

std::string history_file() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return "";
  return (std::filesystem::path(home) / ".mexhost_history").string();
}

void interactive_session(lang::Interpreter& interpreter, const std::function<bool(const std::string&)>& run,
                         const std::function<void()>& idle) {
  session = Session{&interpreter, &run, history_file(), "", false};
  using_history();
  if (!session.history.empty()) read_history(session.history.c_str());
  // The program's own SIGINT handler sees Ctrl-C, at the prompt and while a statement runs.
  rl_catch_signals = 0;
  rl_readline_name = "mexhost";
  rl_completer_quote_characters = "'";
  // Not '/', which would cut a file name short after its quote.
  rl_basic_word_break_characters = const_cast<char*>(" \t\n'\"(),;=+-*\\^[]{}<>&|~:");
  rl_attempted_completion_function = complete;
  rl_callback_handler_install(kPrompt, on_line);
  // A Ctrl-C that comes while readline handles a key, before the wait, is
  // still pending when the wait begins: SIGINT stays blocked from the check
  // until pselect waits, so it either is seen by the check or ends the wait.
  sigset_t interrupt, unblocked;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  while (!session.done) {
    if (idle) idle();
    // Waiting for the user: the large blocks kept for the next statement go back.
    release_kept_blocks();
    fd_set input;
    FD_ZERO(&input);
    FD_SET(STDIN_FILENO, &input);
    const timespec wait{0, 50 * 1000 * 1000};
    sigprocmask(SIG_BLOCK, &interrupt, &unblocked);
    const bool interrupted = take_interrupt();
    const int ready =
        interrupted ? -1 : pselect(STDIN_FILENO + 1, &input, nullptr, nullptr, idle ? &wait : nullptr, &unblocked);
    const int wait_error = errno;
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    if (ready < 0) {
      if (interrupted || (wait_error == EINTR && take_interrupt())) drop_line();
      continue;
    }
    if (ready > 0) rl_callback_read_char();
  }
  rl_callback_handler_remove();
  if (!session.history.empty()) history_truncate_file(session.history.c_str(), kHistoryLines);
}

}  // namespace mexhost
