// Files and folders: fopen, fclose, fgetl, fgets, fread, fwrite, ferror, feof,
// frewind, fileread, delete, pwd, cd, dir, ls. Paths are the user's own,
// used as given: the file system's permissions decide what opens.
#include <fnmatch.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "file_names.h"
#include "mex_host.h"

namespace mexhost::lang {

namespace {

int fid_number(const Value& fid) {
  const double f = real_scalar_of(fid.get(), "The file identifier");
  if (f != std::floor(f) || f < 0 || f > 1e9) throw RunError("The file identifier must be a whole number from 0.");
  return static_cast<int>(f);
}

OpenFile& open_file(Workspace& ws, const Value& fid) {
  const auto it = ws.files.by_id.find(fid_number(fid));
  if (it == ws.files.by_id.end()) throw RunError("Invalid file identifier. Use fopen to open a file.");
  return it->second;
}

// "r", "w", "a", "r+", "w+", "a+", each with "b" or "t" added (files are bytes either way).
bool valid_mode(const std::string& mode) {
  std::string m = mode;
  std::erase_if(m, [](char c) { return c == 'b' || c == 't'; });
  return m == "r" || m == "w" || m == "a" || m == "r+" || m == "w+" || m == "a+";
}

// fid = fopen(name), fopen(name, mode); [fid, message] = fopen(...): fid is
// -1 and the message says why when the file cannot be opened.
std::vector<Value> fopen(Workspace& ws, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 3);
  const std::string name = file_name_argument(args[0], "The file name");
  const std::string mode = args.size() >= 2 ? text_argument(args[1], "The mode") : "r";
  if (!valid_mode(mode))
    throw RunError("The mode is one of 'r', 'w', 'a', 'r+', 'w+' and 'a+'; '" + mode + "' is not.");
  std::string open_mode = mode;
  std::erase(open_mode, 't');
  if (open_mode.find('b') == std::string::npos) open_mode += 'b';
  std::error_code error;
  std::FILE* stream =
      std::filesystem::is_directory(name, error) ? nullptr : std::fopen(name.c_str(), open_mode.c_str());
  if (stream == nullptr) {
    const std::string message = std::filesystem::is_directory(name, error) ? "Is a directory" : std::strerror(errno);
    if (nlhs < 2) return {double_scalar(-1)};
    return {double_scalar(-1), text_row(message)};
  }
  const int fid = ws.files.next++;
  ws.files.by_id[fid] = OpenFile{std::unique_ptr<std::FILE, StreamClose>(stream), name, mode};
  if (nlhs < 2) return {double_scalar(fid)};
  return {double_scalar(fid), text_row("")};
}

// fclose(fid), fclose('all'): 0 once closed; -1 when what was written did
// not all reach the file (a write or the close failed).
std::vector<Value> fclose(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  if (mxGetClassID(args[0].get()) == mxCHAR_CLASS) {
    if (text_of(args[0].get()) != "all") throw RunError("fclose takes a file identifier or 'all'.");
    bool failed = false;
    for (auto& [fid, f] : ws.files.by_id) failed = (std::fclose(f.stream.release()) != 0 || f.error != 0) || failed;
    ws.files.by_id.clear();
    return {double_scalar(failed ? -1 : 0)};
  }
  OpenFile& f = open_file(ws, args[0]);
  const bool failed = std::fclose(f.stream.release()) != 0 || f.error != 0;
  ws.files.by_id.erase(fid_number(args[0]));
  return {double_scalar(failed ? -1 : 0)};
}

// fgetl(fid), fgets(fid): the next line without (fgetl) or with (fgets) its
// line break; -1 at the end of the file.
template <bool keep_break>
std::vector<Value> get_line(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  std::FILE* f = open_file(ws, args[0]).stream.get();
  std::string line;
  int c = 0;
  while ((c = std::fgetc(f)) != EOF) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  if (line.empty() && c == EOF) return {double_scalar(-1)};
  if (!keep_break && !line.empty() && line.back() == '\n') line.pop_back();
  return {text_row(line)};
}

// fread(fid), fread(fid, count), fread(fid, count, 'uint8' | 'char' |
// '*char' | 'uint8=>char' | '*uint8'): the bytes as a column of doubles, or
// as char or uint8; [A, count] = fread(...).
std::vector<Value> fread(Workspace& ws, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 3);
  std::FILE* f = open_file(ws, args[0]).stream.get();
  std::size_t limit = static_cast<std::size_t>(-1);
  if (args.size() >= 2 && mxGetNumberOfElements(args[1].get()) != 0) {
    const double n = real_scalar_of(args[1].get(), "The count");
    if (!(n >= 0)) throw RunError("The count must be a number from 0, or Inf.");
    if (n < 1e15) limit = static_cast<std::size_t>(n);
  }
  mxClassID c = mxDOUBLE_CLASS;
  if (args.size() == 3) {
    const std::string precision = text_argument(args[2], "The precision");
    if (precision == "*char" || precision == "uint8=>char" || precision == "char=>char")
      c = mxCHAR_CLASS;
    else if (precision == "*uint8" || precision == "uint8=>uint8")
      c = mxUINT8_CLASS;
    else if (precision != "uint8" && precision != "uchar" && precision != "char")
      throw RunError("fread reads bytes: 'uint8', 'char', '*uint8' or '*char'; '" + precision + "' is not supported.");
  }
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < limit) {
    const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
    const std::size_t got = std::fread(buffer, 1, want, f);
    bytes.append(buffer, got);
    if (got < want) break;
  }
  const std::size_t dims[2] = {bytes.size(), 1};
  ArrayPtr out = make_array(c, dims);
  for (std::size_t i = 0; i < bytes.size(); ++i) set_element(out.get(), i, static_cast<unsigned char>(bytes[i]));
  std::vector<Value> results = {share(std::move(out))};
  if (nlhs > 1) results.push_back(double_scalar(static_cast<double>(bytes.size())));
  return results;
}

// fwrite(fid, A): A's elements as bytes (uint8, saturated), in column
// order; fwrite(fid, A, 'uint8' | 'char'); the count written.
std::vector<Value> fwrite(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 2, 3);
  open_file(ws, args[0]);
  const mxArray* a = args[1].get();
  if (!is_numeric_like(mxGetClassID(a)) || mxIsComplex(a))
    throw RunError(std::string("fwrite writes real numbers and text; this is a ") + class_name_of(a) + " value.");
  if (args.size() == 3) {
    const std::string precision = text_argument(args[2], "The precision");
    if (precision != "uint8" && precision != "uchar" && precision != "char")
      throw RunError("fwrite writes bytes: 'uint8' or 'char'; '" + precision + "' is not supported.");
  }
  const Value bytes = converted(args[1], mxUINT8_CLASS);
  const std::size_t n = mxGetNumberOfElements(bytes.get());
  const std::size_t written =
      n == 0 ? 0 : write_to_file(ws, args[0], {static_cast<const char*>(mxGetData(bytes.get())), n});
  return {double_scalar(static_cast<double>(written))};
}

// message = ferror(fid), [message, errnum] = ferror(fid): why a write to
// the file failed ('' and 0 while none did), once what the stream holds is
// written; ferror(fid, 'clear') forgets it.
std::vector<Value> ferror(Workspace& ws, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 2);
  OpenFile& f = open_file(ws, args[0]);
  const bool writes = f.mode.find_first_of("wa+") != std::string::npos;
  errno = 0;
  if (writes && std::fflush(f.stream.get()) != 0 && f.error == 0) f.error = errno != 0 ? errno : EIO;
  if (args.size() == 2) {
    if (text_argument(args[1], "The option") != "clear") throw RunError("ferror takes 'clear' as its option.");
    f.error = 0;
    std::clearerr(f.stream.get());
  }
  std::vector<Value> results = {text_row(f.error == 0 ? "" : std::strerror(f.error))};
  if (nlhs > 1) results.push_back(double_scalar(f.error));
  return results;
}

std::vector<Value> feof(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  std::FILE* f = open_file(ws, args[0]).stream.get();
  // At the end once nothing is left to read, as a loop of fgetl expects.
  const int c = std::fgetc(f);
  if (c != EOF) std::ungetc(c, f);
  return {logical_scalar(c == EOF)};
}

std::vector<Value> frewind(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  std::rewind(open_file(ws, args[0]).stream.get());
  return {};
}

// fileread(name): the whole file as text, read as UTF-8.
std::vector<Value> fileread(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const std::string name = file_name_argument(args[0], "The file name");
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) throw RunError("Cannot read " + name + ": it is a folder.");
  std::unique_ptr<std::FILE, StreamClose> f(std::fopen(name.c_str(), "rb"));
  if (!f) throw RunError("Cannot read " + name + ": " + std::strerror(errno) + ".");
  std::string text;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f.get())) > 0;) text.append(buffer, got);
  return {text_row(text)};
}

// Whether a file name's last part holds a wildcard: * for any run of
// characters, ? for any one.
bool has_wildcard(const std::string& name) {
  return std::filesystem::path(name).filename().string().find_first_of("*?") != std::string::npos;
}

// The entries a name gives, sorted by name: a folder's (with . and .. first
// when asked for), the files of a folder whose names match a wildcard (those
// starting with '.' only when the pattern does), or the one file named.
std::vector<std::filesystem::directory_entry> entries_of(const std::string& where, bool with_dots) {
  std::error_code error;
  std::vector<std::filesystem::directory_entry> entries;
  const bool wildcard = has_wildcard(where);
  const std::filesystem::path folder =
      wildcard ? std::filesystem::path(where).parent_path() : std::filesystem::path(where);
  const std::string pattern = std::filesystem::path(where).filename().string();
  const std::filesystem::path listed = folder.empty() ? "." : folder;
  if (!wildcard && !std::filesystem::is_directory(where, error)) {
    if (!std::filesystem::exists(where, error)) return entries;
    entries.emplace_back(where);
    return entries;
  }
  for (const auto& e : std::filesystem::directory_iterator(listed, error))
    if (!wildcard || fnmatch(pattern.c_str(), e.path().filename().c_str(), FNM_PERIOD) == 0) entries.push_back(e);
  if (error && !(wildcard && error == std::errc::no_such_file_or_directory))
    throw RunError("Cannot list " + listed.string() + ": " + error.message() + ".");
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  if (with_dots && !wildcard)
    entries.insert(entries.begin(),
                   {std::filesystem::directory_entry(listed / "."), std::filesystem::directory_entry(listed / "..")});
  return entries;
}

// delete(name), delete name, delete('*.tmp'): removes a file (not a
// folder), or every file a wildcard matches.
std::vector<Value> delete_file(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const std::string name = file_name_argument(args[0], "The file name");
  std::error_code error;
  if (has_wildcard(name)) {
    const std::vector<std::filesystem::directory_entry> matched = entries_of(name, false);
    if (matched.empty()) warn("No file matches '" + name + "'.");
    for (const auto& e : matched)
      if (!e.is_directory(error) && (!std::filesystem::remove(e.path(), error) || error))
        throw RunError("Cannot delete " + e.path().string() + ": " + error.message() + ".");
    return {};
  }
  if (std::filesystem::is_directory(name, error)) throw RunError("delete removes files; " + name + " is a folder.");
  if (!std::filesystem::exists(std::filesystem::symlink_status(name, error))) {
    warn("File '" + name + "' not found.");
    return {};
  }
  if (!std::filesystem::remove(name, error) || error)
    throw RunError("Cannot delete " + name + ": " + error.message() + ".");
  return {};
}

std::vector<Value> pwd(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 0, 0);
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) throw RunError("The current folder cannot be read: " + error.message() + ".");
  return {text_row(file_name_text(here.string()))};
}

// cd: shows the current folder; cd(folder), cd folder: makes it the current one.
std::vector<Value> cd(Workspace& ws, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 0, 1);
  if (args.empty()) {
    const Value here = pwd(ws, args, 1)[0];
    if (nlhs == 1) return {here};
    console_write(file_name_bytes(text_of(here.get())) + "\n");  // as the system has it
    return {};
  }
  const std::string folder = file_name_argument(args[0], "The folder");
  std::error_code error;
  std::filesystem::current_path(folder, error);
  if (error) throw RunError("Cannot change the current folder to " + folder + ": " + error.message() + ".");
  return {};
}

// dir, dir(name), ls: the names in a folder (dir with . and ..), or those a
// wildcard matches (dir('data/*.csv')), shown; d = dir(...): a struct array
// with name, folder, bytes and isdir.
template <bool with_dots>
std::vector<Value> dir(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 0, 1);
  const std::string where = args.empty() ? "." : file_name_argument(args[0], "The folder");
  const std::vector<std::filesystem::directory_entry> entries = entries_of(where, with_dots);
  if (nlhs == 0) {
    std::string text;
    for (const auto& e : entries)
      text += e.path().filename().string() + (e.is_directory() ? "/" : "") + "\n";  // as the system has it
    if (entries.empty()) warn("Nothing matches " + where + ".");
    console_write(text);
    return {};
  }
  const char* fields[] = {"name", "folder", "bytes", "isdir"};
  ArrayPtr out(mxCreateStructMatrix_730(entries.size(), 1, 4, fields));
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const auto& e = entries[k];
    std::error_code error;
    const bool folder = e.is_directory(error);
    const std::uintmax_t bytes = folder ? 0 : e.file_size(error);
    mxSetFieldByNumber_730(out.get(), k, 0, mxCreateString(file_name_text(e.path().filename().string()).c_str()));
    // The folder holding the entry, without a trailing "." (so . and .. name the folder listed).
    std::filesystem::path holder = std::filesystem::absolute(e.path().parent_path(), error).lexically_normal();
    if (!holder.has_filename() && holder.has_parent_path() && holder != holder.root_path())
      holder = holder.parent_path();
    mxSetFieldByNumber_730(out.get(), k, 1, mxCreateString(file_name_text(holder.string()).c_str()));
    mxSetFieldByNumber_730(out.get(), k, 2, mxCreateDoubleScalar(error ? 0 : static_cast<double>(bytes)));
    mxSetFieldByNumber_730(out.get(), k, 3, mxCreateLogicalScalar(folder));
  }
  return {share(std::move(out))};
}

constexpr BuiltinEntry kEntries[] = {
    {"fopen", fopen, 2,
     "fid = fopen(name, mode), [fid, message] = fopen(...): opens a file; -1 and why when it cannot"},
    {"fclose", fclose, 1, "fclose(fid), fclose('all'): closes files"},
    {"fgetl", get_line<false>, 1, "fgetl(fid): the next line without its line break; -1 at the end"},
    {"fgets", get_line<true>, 1, "fgets(fid): the next line with its line break; -1 at the end"},
    {"fread", fread, 2, "fread(fid), fread(fid, n), fread(fid, n, '*char'): the bytes, as a column"},
    {"fwrite", fwrite, 1, "fwrite(fid, A), fwrite(fid, A, 'uint8'): A's elements as bytes; the count written"},
    {"ferror", ferror, 2,
     "message = ferror(fid), [message, errnum] = ferror(fid): why a write to the file failed; ferror(fid, 'clear')"},
    {"feof", feof, 1, "feof(fid): whether nothing is left to read"},
    {"frewind", frewind, 0, "frewind(fid): back to the start of the file"},
    {"fileread", fileread, 1, "fileread(name): the whole file as text"},
    {"delete", delete_file, 0, "delete(name), delete name: removes a file"},
    {"pwd", pwd, 1, "pwd: the current folder"},
    {"cd", cd, 1, "cd: the current folder; cd(folder): makes folder the current one"},
    {"dir", dir<true>, 1,
     "dir, dir(folder), dir('*.txt'): the names in a folder, . and .. first, or those matched; d = dir(...): a struct"},
    {"ls", dir<false>, 1, "ls, ls(folder), ls('*.txt'): the names in a folder, or those matched"},
};

}  // namespace

std::size_t write_to_file(Workspace& ws, const Value& fid, std::string_view bytes) {
  OpenFile& f = open_file(ws, fid);
  // The stream writes its buffer when it fills: a write that fails there
  // takes fewer bytes than it was given, and the stream keeps the error.
  errno = 0;
  const std::size_t taken = std::fwrite(bytes.data(), 1, bytes.size(), f.stream.get());
  if ((taken != bytes.size() || std::ferror(f.stream.get())) && f.error == 0) f.error = errno != 0 ? errno : EIO;
  return taken;
}

std::span<const BuiltinEntry> text_file_builtins() { return kEntries; }

}  // namespace mexhost::lang
