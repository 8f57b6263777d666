/*
 * Finds code files by name, reads and parses them, and keeps each reading in a map the caller
 * owns. A lookup gives a path, and read_code_file turns it into a CodeFile, either the one already
 * held or a new one from parse_file. The order of functions and statements in the source decides
 * whether the file is a function file or a script. Files that cannot be read or parsed end in a
 * RunError naming the file.
 */
#include "code_files.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "errors.h"
#include "parser.h"

namespace mexhost::lang {

namespace {

// The carriage return counts as blank, so files with CRLF line ends give the same help. A blank
// line gives an empty view.
std::string_view trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The comment lines at the top (blank lines before them passed over); for a
// function file with none there, those right after its function line.
std::string leading_comments(const std::string& text, bool function_file) {
  std::istringstream lines(text);
  std::string line, help;
  bool in_comments = false, past_function = false;
  while (std::getline(lines, line)) {
    const std::string_view code = trimmed(line);
    if (!code.empty() && code[0] == '%') {
      in_comments = true;
      std::string_view said = code.substr(1);
      // One space after the '%' is dropped and any further ones stay, which keeps indented help
      // text aligned.
      if (!said.empty() && said[0] == ' ') said.remove_prefix(1);
      help += std::string(said) + "\n";
      continue;
    }
    if (in_comments) break;
    if (code.empty()) continue;
    // Code ends the search in a script at once, in a function file at the second line of code.
    if (!function_file || past_function) break;
    past_function = true;  // the function line: its comments may follow
  }
  return help;
}

// A RunError for a file that cannot be read or made sense of, naming it and the line.
[[noreturn]] void refuse_file(const std::string& shown, const std::string& message, int line) {
  RunError error(message);
  error.set_line(line);
  error.leave_file(shown);
  throw error;
}

std::shared_ptr<const CodeFile> parse_file(const std::filesystem::path& path, std::filesystem::file_time_type modified,
                                           std::uintmax_t size) {
  auto file = std::make_shared<CodeFile>();
  file->path = path;
  file->modified = modified;
  file->size = size;
  file->shown_name = path.filename().string();
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The test is on in, not on text: an empty file inserts no characters, which sets the fail bit
  // of text although the reading went well.
  if (!in) refuse_file(file->shown_name, "Cannot read " + path.string() + ".", 0);
  const std::string source = text.str();
  try {
    file->program = parse(source);
  } catch (const SyntaxError& error) {
    refuse_file(file->shown_name, error.what(), error.place().line);
  }
  const Program& program = file->program;
  auto before = [](SourcePlace a, SourcePlace b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
  };
  // The file's first item decides. Functions that follow a script's statements leave it a script,
  // with main null and locals empty.
  const bool function_first =
      !program.functions.empty() &&
      (program.statements.empty() || before(program.functions.front()->place, program.statements.front().place));
  if (function_first) {
    if (!program.statements.empty())
      refuse_file(file->shown_name, "A function file holds only functions: this statement stands outside them.",
                  program.statements.front().place.line);
    file->main = program.functions.front();
    // emplace keeps the first of two functions with the same name.
    for (const auto& f : program.functions) file->locals.emplace(f->name, f);
  }
  file->help = leading_comments(source, function_first);
  return file;
}

}  // namespace

std::optional<std::filesystem::path> find_code_file(const std::filesystem::path& folder, std::string_view name) {
  return PluginPath::find_in(folder, name, kCodeExtension);
}

std::optional<std::filesystem::path> find_code_file(const PluginPath& path, std::string_view name) {
  return path.find(name, kCodeExtension);
}

std::vector<std::string> code_file_names(const PluginPath& path) { return path.module_names(kCodeExtension); }

std::shared_ptr<const CodeFile> read_code_file(CodeFiles& files, const std::filesystem::path& given,
                                               std::shared_ptr<const CodeFile>& replaced) {
  std::error_code error;
  // By absolute path: the same relative path names another file after cd.
  const std::filesystem::path absolute = std::filesystem::absolute(given, error);
  const std::filesystem::path& path = error ? given : absolute;
  const std::filesystem::file_time_type modified = std::filesystem::last_write_time(path, error);
  // The size is not asked for after a failed time, so that error still holds the first failure. A
  // successful time clears whatever absolute left in error.
  const std::uintmax_t size = error ? 0 : std::filesystem::file_size(path, error);
  if (error) refuse_file(path.filename().string(), "Cannot read " + path.string() + ": " + error.message() + ".", 0);
  // Creates a null entry for a path not seen before, which the test below treats as not yet read.
  std::shared_ptr<const CodeFile>& known = files[path];
  if (known != nullptr && known->modified == modified && known->size == size) return known;
  // Parsing comes before the entry is touched: if it throws, the former reading stays in files and
  // replaced is unchanged.
  std::shared_ptr<const CodeFile> read = parse_file(path, modified, size);
  replaced = std::move(known);
  known = std::move(read);
  return known;
}

}  // namespace mexhost::lang
