#include "statement_errors.h"

#include <cctype>
#include <new>
#include <stdexcept>

#include "errors.h"

namespace mexhost::lang {

namespace {

// The array library refuses what it is given with a message that names its
// function ("mxGetClassID was given ..."): a fault of the language, which is
// told in the language's words. Its other refusals ("Out of memory: ...",
// "Requested array is too large.") are plain and kept.
bool names_a_host_function(const std::string& message) {
  const std::string word = message.substr(0, message.find_first_of(" :"));
  const bool library_prefix =
      (word.rfind("mx", 0) == 0 && word.size() > 2 && std::isupper(static_cast<unsigned char>(word[2]))) ||
      (word.rfind("mex", 0) == 0 && word.size() > 3 && std::isupper(static_cast<unsigned char>(word[3])));
  return library_prefix || word.find('_') != std::string::npos;
}

constexpr const char* kHostFault =
    "The host failed to carry out this statement: a fault of the host, not of the statement; please report it.";

// The message of the failure being handled, other than the language's own error.
std::string failure_message() {
  try {
    throw;
  } catch (const CallError& error) {
    return plain_message(error);
  } catch (const std::bad_alloc&) {
    return "Out of memory.";
  } catch (const std::length_error&) {
    return "Out of memory.";
  } catch (const SyntaxError& error) {  // of text a statement runs
    return error.what();
  } catch (...) {
    return kHostFault;
  }
}

}  // namespace

std::string plain_message(const CallError& error) {
  return names_a_host_function(error.message()) ? kHostFault : error.message();
}

void rethrow_as_statement_error(int line) {
  try {
    throw;
  } catch (RunError& error) {
    error.set_line(line);
    throw;
  } catch (const ExitRequest&) {  // exit or quit: the session ends once every caller has unwound
    throw;
  } catch (...) {
    RunError converted(failure_message());
    converted.set_line(line);
    throw converted;
  }
}

}  // namespace mexhost::lang
