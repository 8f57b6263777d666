// Array makers: zeros, ones, rand, reshape.
#include <cmath>
#include <string>

#include "builtins.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

// The sizes, and a class name when the last argument is text.
Value filled(std::span<const Value> args, long double value) {
  mxClassID c = mxDOUBLE_CLASS;
  // The class name is cut off before the sizes are read: zeros(2, 3, 'int8') leaves 2 and 3 as
  // sizes. With no text at the end the class stays double.
  if (!args.empty() && mxGetClassID(args.back().get()) == mxCHAR_CLASS) {
    c = class_named(args.back().get());
    args = args.first(args.size() - 1);
  }
  Dims dims = size_arguments(args);
  ArrayPtr out = make_array(c, dims);
  // For zeros nothing is written, which relies on make_array handing out zeroed elements.
  if (value != 0) {
    const std::size_t n = mxGetNumberOfElements(out.get());
    for (std::size_t i = 0; i < n; ++i) set_element(out.get(), i, value);
  }
  return share(std::move(out));
}

std::vector<Value> zeros(Workspace&, std::span<const Value> args, int) { return {filled(args, 0)}; }
std::vector<Value> ones(Workspace&, std::span<const Value> args, int) { return {filled(args, 1)}; }

// rand('seed', S) restarts the sequence; otherwise numbers in (0, 1) in the
// sizes given, the same sequence for the same seed on every machine.
std::vector<Value> rand(Workspace& ws, std::span<const Value> args, int) {
  if (!args.empty() && mxGetClassID(args[0].get()) == mxCHAR_CLASS) {
    if (text_of(args[0].get()) != "seed" || args.size() != 2) throw RunError("Use rand('seed', S) to seed.");
    double seed = real_scalar_of(args[1].get(), "The seed");
    // The negated comparison also refuses NaN, and the upper bound, just under 2^64, refuses
    // infinity and keeps the cast below within range.
    if (!(seed >= 0) || seed != std::floor(seed) || seed > 1.8e19)
      throw RunError("The seed must be a whole number from 0.");
    // The generator lives in the workspace, so the seed governs the later calls that use the same
    // workspace.
    ws.random.seed(static_cast<std::uint64_t>(seed));
    return {};
  }
  Dims dims = size_arguments(args);
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
  double* data = mxGetPr(out.get());
  const std::size_t n = mxGetNumberOfElements(out.get());
  // One draw is taken per element in storage order, so from the same seed 2-by-3 and 3-by-2 hold
  // the same sequence of numbers.
  for (std::size_t i = 0; i < n; ++i)
    data[i] = (static_cast<double>(ws.random() >> 11) + 0.5) * 0x1.0p-53;
  return {share(std::move(out))};
}

// reshape(x, m, n, ...) or reshape(x, [m n ...]); one size given as [] is
// whatever the element count leaves.
std::vector<Value> reshape(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, static_cast<std::size_t>(-1));
  const mxArray* x = args[0].get();
  const std::size_t count = mxGetNumberOfElements(x);
  Dims dims;
  // The largest size_t marks that no size has been left open; otherwise this holds the position of
  // the [] in dims.
  std::size_t open = static_cast<std::size_t>(-1);
  if (args.size() == 2) {
    dims = size_arguments(args.subspan(1));
    if (mxGetNumberOfElements(args[1].get()) < 2) throw RunError("Give at least two sizes.");
  } else {
    for (std::size_t k = 1; k < args.size(); ++k) {
      if (mxGetNumberOfElements(args[k].get()) == 0) {
        if (open != static_cast<std::size_t>(-1)) throw RunError("Only one size can be left open with [].");
        open = dims.size();
        // A placeholder of 1 keeps the product below equal to that of the known sizes.
        dims.push_back(1);
      } else {
        dims.push_back(size_arguments(args.subspan(k, 1)).front());
      }
    }
  }
  std::size_t product = 1;
  for (std::size_t d : dims) product *= d;
  if (open != static_cast<std::size_t>(-1)) {
    // Testing for a zero product first avoids dividing by zero. With 12 elements, sizes 3 and []
    // leave 12 / 3 = 4, while 5 and [] are refused because 2 remain.
    if (product == 0 || count % product != 0)
      throw RunError("The open size cannot be found: " + std::to_string(count) + " elements do not divide evenly.");
    dims[open] = count / product;
    product = count;
  }
  if (product != count)
    throw RunError("reshape cannot change the number of elements: " + std::to_string(count) + " into " +
                   std::to_string(product) + ".");
  ArrayPtr out = make_array(mxGetClassID(x), dims, mxIsComplex(x));
  // Elements keep their linear index, so only the dimensions change and the column-by-column order
  // stays.
  for (std::size_t i = 0; i < count; ++i) copy_element(x, i, out.get(), i);
  return {share(std::move(out))};
}

constexpr BuiltinEntry kEntries[] = {{"zeros", zeros}, {"ones", ones}, {"rand", rand}, {"reshape", reshape}};

}  // namespace

// The span points into the static table, so it stays valid after the call.
std::span<const BuiltinEntry> array_builtins() { return kEntries; }

}  // namespace mexhost::lang
