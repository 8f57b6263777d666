// The host API of libmx: what the host's own code (loader, graphics, language,
// program, tests) uses beyond the plug-in interface of mx.h. Everything here
// is exported from libmx.so; everything else in libmx is private to it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mx.h"

#define MEXHOST_API __attribute__((visibility("default")))

namespace mexhost {

// The host's error: raised by mexErrMsgTxt and by every host function that
// cannot do its job, caught only by the loader at the call boundary.
// Deliberately not a std::exception, so that a plug-in's catch of standard
// exceptions cannot swallow the error call on its way to the loader.
class MEXHOST_API CallError {
 public:
  explicit CallError(std::string message, std::string identifier = {});
  virtual ~CallError();
  const std::string& message() const { return message_; }
  const std::string& identifier() const { return identifier_; }  // such as "mypkg:badInput"; may be empty

 private:
  std::string message_;
  std::string identifier_;
};

[[noreturn]] MEXHOST_API void raise(std::string message);  // throws CallError
[[noreturn]] MEXHOST_API void raise_with_id(std::string identifier, std::string message);

// One plug-in call. Calls nest: begin_call inside an open call starts an
// inner one (raising CallError past a depth no sane program reaches), and
// each array belongs to the call that made it. end_call ends a call that returned: results that already have a
// place elsewhere are replaced by copies, the results (and their elements)
// pass to the host, every other array the call created is destroyed and
// every scratch block freed. abort_call ends a call that raised: it destroys
// all the call created and frees its blocks. Both give the misuse seen during
// the call, one sentence each; abort_call leaves leaks out (an error leaves
// no chance to free). end_call puts the misuse hosts tolerate (scratch left
// for the host to free) in warnings, or among the rest when that is null.
// watched: the call's arguments, whose reads as a class they are not, or as
// full when sparse, are noted for argument_misreads (strict mode watches
// them; empty: none).
// fence: the fenced strict mode, where every block the call makes (data,
// indices, scratch) lies against pages no access may reach, past it or
// before it, so that a stray access faults where it happens.
enum class Fence { none, past, before };
MEXHOST_API void begin_call(std::span<const mxArray* const> watched = {}, Fence fence = Fence::none);
MEXHOST_API std::vector<std::string> end_call(std::span<mxArray*> results,
                                              std::vector<std::string>* warnings = nullptr);
MEXHOST_API std::vector<std::string> abort_call();
MEXHOST_API bool call_open();
// The host's array a (may be null) as the open call is handed it read-only
// (mexGetVariablePtr): a itself, copied so that the call's end puts back
// what the plug-in wrote into it and reports it; in a fenced call a fenced
// read-only copy instead, whose pages lose all access when the call ends.
// Outside a call, a.
MEXHOST_API const mxArray* hand_out_read_only(const mxArray* a);
// Frames on the call stack now: open calls and the host at work inside them.
MEXHOST_API std::size_t call_depth();
// Ends a call whose plug-in crashed, and every frame begun inside it: depth
// is call_depth() before the call began. What they made is in an unknown
// state, so nothing of it is read or freed: their arrays stop existing for
// every check (a handle to one is refused) and their scratch blocks are
// never handed back.
MEXHOST_API void abandon_call(std::size_t depth);
// Ends the frames above depth (call_depth() once a call has begun) that its
// plug-in left open by jumping (longjmp) out of a call nested in its own:
// what they own passes to the call at depth, whose plug-in went on making
// arrays in them after the jump.
MEXHOST_API void fold_skipped_frames(std::size_t depth);
// The watched arguments of the call begun at depth (call_depth() before it
// began) that its plug-in read as a class they are not (mxGetPr or mxGetPi
// of one that is not double, a typed accessor that gives null for it) and
// whose class it never asked in the call, or, failing that, whose values it
// read while sparse (mxGetPr, mxGetPi, mxGetData, mxGetImagData, a typed
// accessor) without asking in the call whether it is sparse (mxIsSparse,
// mxGetIr, mxGetJc, mxGetNzmax): one phrase each, in order.
MEXHOST_API std::vector<std::string> argument_misreads(std::size_t depth);

// Interrupts (Ctrl-C). The program's SIGINT handler calls request_interrupt,
// which is async-signal-safe once the host's state exists (any host call
// makes it); the language and the host's services look at the request at
// their safe points and take it, so that it is acted on once.
MEXHOST_API void request_interrupt();
MEXHOST_API bool interrupt_requested();
MEXHOST_API bool take_interrupt();  // true, and the request cleared, when one was pending

// The open call's plug-in code starts to run on this thread (true), or has
// returned (false). While it runs, every host function it calls on that
// thread (mx* and mex*) first stops it when an interrupt is pending: takes
// the request and raises "Operation interrupted".
MEXHOST_API void plugin_code_runs(bool runs);
// The thread the host works on now (the one a Python session entered it
// on); the thread that makes a call is it too. Another thread that calls a
// host function from a plug-in's code while no call is open is refused: it
// ends there, with a message naming the plug-in, and nothing of the host is
// touched.
MEXHOST_API void host_works_on_this_thread();
// Where every interface function begins: the two checks above.
MEXHOST_API void enter_interface(const char* function);

// The host at work inside a plug-in call (the language running a statement
// for it): between suspend_call and resume_call no call is open, so what is
// made belongs to the host, and a plug-in call may begin and end.
MEXHOST_API void suspend_call();
// The open call's plug-in calls back into the host: what it wrote into the
// guard zones of its arrays and scratch blocks so far becomes its findings
// now, before the host reads them. suspend_call does it too.
MEXHOST_API void check_call_guards();
MEXHOST_API void resume_call();

// The open call's plug-in returned or is about to have the host read its
// arrays: what it wrote into 32-bit index copies reaches the arrays
// (size_views.h in libmx). suspend_call does it too.
MEXHOST_API void settle_index_views();

// The open call's array a (not stored in a cell or struct, nor a result)
// outlives the call: its plug-in destroys it in a later call or its exit
// handler. Raises for any other array.
MEXHOST_API void make_array_persistent(mxArray* a);
// The open call's scratch block outlives the call, until mxFree in a later
// one. Raises for a pointer that is not one of the call's blocks.
MEXHOST_API void make_memory_persistent(void* block);
// Destroys an array the host owns (no plug-in call's) and all its elements;
// null is ignored.
MEXHOST_API void destroy_host_array(mxArray* a);

// A 1-by-1 array of class function_handle with no data, owned by the host,
// holding payload: what the handle calls, which only its maker reads. Copies
// of the array (mxDuplicateArray, a cell's or struct's copies) share it; the
// last one destroyed releases it.
MEXHOST_API mxArray* create_function_handle_array(std::shared_ptr<const void> payload);
// The payload of a function_handle array; null for any other array.
MEXHOST_API const void* function_handle_payload(const mxArray* a);

struct ArrayDeleter {
  void operator()(mxArray* a) const { destroy_host_array(a); }
};
using ArrayPtr = std::unique_ptr<mxArray, ArrayDeleter>;

// True while a is an array of this host that has not been destroyed.
MEXHOST_API bool is_live_array(const mxArray* a);
// a holds its complex data in the interleaved layout, as a plug-in of that layout
// asked in its open call; mexCallMATLAB hands on a copy (mxDuplicateArray) in the host's.
MEXHOST_API bool is_interleaved(const mxArray* a);

// Copies of arrays the host owns, taken before a plug-in call so that what
// the call writes into them is seen and undone: each array's header, its
// dimension values, field names and data, and the same of every element.
// Kept from call to call, so that its buffers are reused.
struct ArrayCopy;  // one array's copy; private to libmx
class MEXHOST_API ArraySnapshots {
 public:
  ArraySnapshots();
  ArraySnapshots(const ArraySnapshots&) = delete;
  ArraySnapshots& operator=(const ArraySnapshots&) = delete;
  ~ArraySnapshots();

  void clear();
  // Copies a (null is ignored) as entry size() of the list. held: the caller
  // keeps a alive through the call (an argument); any other array is put
  // back only when it surely is still the one copied.
  void add(const mxArray* a, bool held);
  std::size_t size() const { return entries_; }
  // Puts back every array that differs from its copy; gives the entries
  // whose array (or an element of it) had changed, in order.
  std::vector<std::size_t> restore_changed();

 private:
  std::unique_ptr<std::vector<ArrayCopy>> copies_;
  std::size_t used_ = 0;  // copies_[0, used_) are this call's
  std::size_t entries_ = 0;
  std::uint64_t destroyed_before_ = 0;
};

// A hash of class, shape, data and (recursively) cell contents; equal arrays
// give equal values, and any change to an array almost surely changes it.
MEXHOST_API std::uint64_t fingerprint(const mxArray* a);
// A hash of the value alone: class, shape, field names and (recursively)
// contents, so that equal values give equal hashes wherever they are held
// (no element's address goes in; a null element hashes as []).
MEXHOST_API std::uint64_t value_hash(const mxArray* a);

MEXHOST_API std::vector<std::size_t> dims_of(const mxArray* a);  // its dimension values, first first
MEXHOST_API std::string shape_text(const mxArray* a, std::string_view separator = "x");  // "2x3x4"
MEXHOST_API void* imaginary_data(const mxArray* a);  // any numeric class; null for a real array
// What is wrong with a sparse array a plug-in made, or with one a holds (in
// cells and structs): one phrase, read only within its blocks; empty when
// every one is well-formed.
MEXHOST_API std::string sparse_fault(const mxArray* a);
// Every block a plug-in can write lies between guard zones that take a write
// up to 128 bytes before or past it. The writes into the zones of a's blocks
// and of those of every array it holds (a may be null, or no longer exist),
// one phrase each naming the block as of name ("result 1"); the zones are
// filled again, so that each write is reported once.
MEXHOST_API std::vector<std::string> guard_zone_writes(const mxArray* a, const std::string& name);

// The fenced strict mode's arrays. A copy of a (and all it holds), owned by
// the host, whose blocks lie against fences on that side and can be read but
// not written: what a fenced call is handed for an argument.
MEXHOST_API ArrayPtr fenced_copy(const mxArray* a, Fence fence);
// Destroys such a copy; its pages lose all access, and a later access
// through a pointer kept into them is reported as one into the blocks of
// name ("argument 2 of an earlier call").
MEXHOST_API void retire_fenced_copy(ArrayPtr copy, const std::string& name);
// What an access at address, which faulted, reached when it lies at the
// fence of a block (or in a retired one): "wrote past the end of the 32-byte
// data block of result 1, a 1x4 double array, at byte 32 from its start",
// naming the call's results and arguments as such; empty when it is no
// fenced block's.
MEXHOST_API std::string fenced_access(std::uintptr_t address, bool write, std::span<mxArray* const> results,
                                      std::span<const mxArray* const> arguments);

MEXHOST_API const char* class_name(mxClassID class_id);   // "double", "char", "cell", ...
MEXHOST_API const char* class_name_of(const mxArray* a);  // the name of a's class

// UTF-8 of 16-bit character codes: surrogate pairs become one four-byte
// character; a lone surrogate keeps its three-byte form.
MEXHOST_API std::string utf8_from_codes(const mxChar* codes, std::size_t count);

// Large data blocks, of kLargeBlockBytes and more, come from the system as
// mappings of their own. Those of destroyed arrays are kept for the next
// array of the same size, which then pays no page faults (only the zeroing):
// at most kKeptBytesLimit bytes in all, the latest kept first; each is handed
// back to the system once unused for kKeptBlockSeconds (seen when any array
// is made or destroyed), or by release_kept_blocks, which the prompt calls
// whenever it waits for input.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{4} << 20;
inline constexpr std::size_t kKeptBytesLimit = std::size_t{256} << 20;
inline constexpr double kKeptBlockSeconds = 1.0;
struct KeptBlocksInfo {
  std::size_t blocks;
  std::size_t bytes;  // as mapped: whole pages
};
MEXHOST_API KeptBlocksInfo kept_blocks();
// Hands back the blocks kept unused for at least that long (all of them, by default).
MEXHOST_API void release_kept_blocks(double unused_seconds = 0);

// Hands the real data block of a host array to another owner (the Python
// module gives it to NumPy), so that a result is not copied: a becomes an
// empty array of its class. Only for a real numeric, logical or char array
// with elements; gives a null block for any other. The owner frees the block
// with release_taken_data, with no call open or in one.
struct TakenData {
  void* block = nullptr;
  std::size_t capacity = 0;
};
MEXHOST_API TakenData take_data(mxArray* a);
MEXHOST_API void release_taken_data(const TakenData& data);
// A real numeric or logical array of that class and shape whose data is the
// caller's block, column-major, aligned for the class: the host reads it,
// writes it only to put back what a plug-in changed, and never frees it. The
// block must outlive the array. Raises as array creation does.
MEXHOST_API ArrayPtr lend_data(mxClassID class_id, std::span<const std::size_t> dims, void* block);

// Ends an open call as abort_call does and frees the host's own scratch
// blocks, so that a test starts from a clean array library. Arrays the host
// holds stay as they are.
MEXHOST_API void reset_array_state();

}  // namespace mexhost
