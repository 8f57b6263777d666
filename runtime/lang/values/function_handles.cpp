#include "function_handles.h"

#include <utility>

#include "mx_host.h"

namespace mexhost::lang {

Value make_function_handle(std::shared_ptr<const FunctionHandle> handle) {
  return share(ArrayPtr(create_function_handle_array(std::move(handle))));
}

bool is_function_handle(const mxArray* a) { return mxGetClassID(a) == mxFUNCTION_CLASS; }

const FunctionHandle* function_handle_of(const mxArray* a) {
  return static_cast<const FunctionHandle*>(function_handle_payload(a));
}

std::string handle_text(const FunctionHandle& h) { return h.name.empty() ? h.text : "@" + h.name; }

}  // namespace mexhost::lang
