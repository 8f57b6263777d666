// queueobj: a C++ object behind a handle, in the manner of the class
// wrappers that keep objects alive between calls.
//   h = queueobj('new')           a new queue, as a uint64 handle
//   queueobj('push', h, x)        appends the elements of a real double x
//   [v, n] = queueobj('pop', h)   the oldest value, and how many are left
//   queueobj('delete', h)
// The objects live in a registry, so a stale or made-up handle is refused
// rather than followed; the plug-in is locked while any object lives, and
// its exit handler deletes what is left. A C++ exception is turned into the
// host's error at the entry point.
#include <cstdint>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>

#include "mex.h"

namespace {

class Queue {
 public:
  void push(double v) { values_.push_back(v); }
  double pop() {
    if (values_.empty()) throw std::runtime_error("The queue is empty.");
    double v = values_.front();
    values_.pop_front();
    return v;
  }
  std::size_t size() const { return values_.size(); }

 private:
  std::deque<double> values_;
};

std::map<std::uint64_t, Queue*> registry;
std::uint64_t next_id = 1;

void delete_all() {
  for (auto& entry : registry) delete entry.second;
  registry.clear();
}

std::uint64_t handle_of(const mxArray* h) {
  if (!mxIsUint64(h) || mxGetNumberOfElements(h) != 1)
    mexErrMsgIdAndTxt("queueobj:handle", "The handle must be a uint64 scalar from queueobj('new').");
  return *static_cast<const std::uint64_t*>(mxGetData(h));
}

Queue& queue_of(const mxArray* h) {
  auto it = registry.find(handle_of(h));
  if (it == registry.end()) throw std::invalid_argument("No queue has that handle (deleted, or never made).");
  return *it->second;
}

void run(const std::string& command, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (command == "new") {
    if (registry.empty()) mexLock();
    registry[next_id] = new Queue;
    plhs[0] = mxCreateNumericMatrix(1, 1, mxUINT64_CLASS, mxREAL);
    *static_cast<std::uint64_t*>(mxGetData(plhs[0])) = next_id++;
    return;
  }
  if (nrhs < 2) throw std::invalid_argument("queueobj('" + command + "', h, ...) needs a handle.");
  Queue& q = queue_of(prhs[1]);
  if (command == "push") {
    if (nrhs != 3 || !mxIsDouble(prhs[2]) || mxIsComplex(prhs[2]))
      throw std::invalid_argument("queueobj('push', h, x) takes a real double x.");
    const double* x = mxGetPr(prhs[2]);
    for (std::size_t k = 0; k < mxGetNumberOfElements(prhs[2]); ++k) q.push(x[k]);
  } else if (command == "pop") {
    plhs[0] = mxCreateDoubleScalar(q.pop());
    if (nlhs > 1) plhs[1] = mxCreateDoubleScalar(static_cast<double>(q.size()));
  } else if (command == "delete") {
    registry.erase(handle_of(prhs[1]));
    delete &q;
    if (registry.empty()) mexUnlock();
  } else {
    throw std::invalid_argument("Unknown command '" + command + "'.");
  }
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  mexAtExit(delete_all);
  char* command = nrhs > 0 ? mxArrayToString(prhs[0]) : nullptr;
  if (command == nullptr) mexErrMsgIdAndTxt("queueobj:usage", "The first argument is a command.");
  std::string error;
  try {
    run(command, nlhs, plhs, nrhs, prhs);
  } catch (const std::exception& e) {
    error = e.what();
  }
  mxFree(command);
  // Raised outside the catch, so that no C++ exception is in flight.
  if (!error.empty()) mexErrMsgIdAndTxt("queueobj:failed", "%s", error.c_str());
}
