// The interactive prompt of mexhost: line editing, history kept in the
// user's home, completion of names and of file names inside quotes, lines
// continued with "..." or an open bracket or block, and Ctrl-C that drops
// the line being typed instead of ending the session.
#pragma once

#include <functional>
#include <string>

#include "interpreter.h"

namespace mexhost {

// The history file: $HOME/.mexhost_history, or empty when HOME is not set.
std::string history_file();

// Reads and runs statements until Ctrl-D, or until run gives false (exit,
// quit); then writes the history. run runs one complete statement
// (reporting its failure itself); idle, when given, runs while the prompt
// waits, every 50 ms, and after each statement.
void interactive_session(lang::Interpreter& interpreter, const std::function<bool(const std::string&)>& run,
                         const std::function<void()>& idle = {});

}  // namespace mexhost
