/*
 * Ties a function handle to an array by keeping it in the deleter of the shared pointer:
 * make_function_handle puts it there, and function_handle_of takes it out again through
 * std::get_deleter.
 */
#include "function_handles.h"

#include <utility>

#include "errors.h"
#include "mx_host.h"

namespace mexhost::lang {

namespace {

// Destroys the array as ArrayDeleter does, and holds what the handle calls.
struct HandleDeleter {
  std::shared_ptr<const FunctionHandle> handle;
  void operator()(const mxArray* a) const { destroy_host_array(const_cast<mxArray*>(a)); }
};

}  // namespace

Value make_function_handle(std::shared_ptr<const FunctionHandle> handle) {
  return Value(create_function_handle_array(), HandleDeleter{std::move(handle)});
}

bool is_function_handle(const mxArray* a) { return mxGetClassID(a) == mxFUNCTION_CLASS; }

const FunctionHandle* function_handle_of(const Value& v) {
  if (!is_function_handle(v.get())) return nullptr;
  // The deleter is found only through Values sharing the original control block; an array of the
  // handle class owned any other way gives null and is refused.
  const HandleDeleter* d = std::get_deleter<HandleDeleter>(v);
  if (d == nullptr || !d->handle)
    throw RunError("This function handle was copied into a cell or struct, which cannot hold one yet.");
  return d->handle.get();
}

std::string handle_text(const FunctionHandle& h) { return h.name.empty() ? h.text : "@" + h.name; }

}  // namespace mexhost::lang
