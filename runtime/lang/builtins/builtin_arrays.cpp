// Array makers: zeros, ones, eye, rand, randn, randi, randperm and their seed rng, linspace, reshape, repmat.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include "builtins.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

std::vector<Value> zeros(Workspace&, std::span<const Value> args, int) { return {filled_array(args, 0)}; }
std::vector<Value> ones(Workspace&, std::span<const Value> args, int) { return {filled_array(args, 1)}; }

// eye(n), eye(m, n), eye([m n]), with a class name last if given.
std::vector<Value> eye(Workspace&, std::span<const Value> args, int) {
  mxClassID c = mxDOUBLE_CLASS;
  if (!args.empty() && mxGetClassID(args.back().get()) == mxCHAR_CLASS) {
    c = class_named(args.back().get());
    args = args.first(args.size() - 1);
  }
  Dims dims = size_arguments(args);
  if (dims.size() != 2) throw RunError("eye makes matrices of two dimensions only.");
  ArrayPtr out = make_array(c, dims);
  // Only the diagonal is visited, so that eye(1e9, 0) returns at once.
  const std::size_t diagonal = std::min(dims[0], dims[1]);
  for (std::size_t k = 0; k < diagonal; ++k) set_element(out.get(), k + k * dims[0], 1);
  return {share(std::move(out))};
}

// linspace(a, b, n): n points from a to b, the last exactly b.
std::vector<Value> linspace(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 3);
  const double a = real_scalar_of(args[0].get(), "The start");
  const double b = real_scalar_of(args[1].get(), "The end");
  double n = 100;
  if (args.size() == 3) n = std::floor(real_scalar_of(args[2].get(), "The number of points"));
  if (std::isnan(n)) throw RunError("The number of points cannot be NaN.");
  const std::size_t count = n < 1 ? 0 : n > 1e12 ? static_cast<std::size_t>(1e12) : static_cast<std::size_t>(n);
  const std::size_t dims[2] = {1, count};
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
  double* data = mxGetPr(out.get());
  InterruptPoll poll;
  for (std::size_t k = 0; k + 1 < count; ++k) {
    data[k] = a + static_cast<double>(k) * ((b - a) / static_cast<double>(count - 1));
    poll.tick();
  }
  if (count != 0) data[count - 1] = b;
  return {share(std::move(out))};
}

// A uniform number in (0, 1) from the session's sequence, as rand gives it.
double uniform(Workspace& ws) { return (static_cast<double>(ws.random() >> 11) + 0.5) * 0x1.0p-53; }

// A whole number in [0, n) from the session's sequence, every one equally likely.
std::uint64_t below(Workspace& ws, std::uint64_t n) {
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % n;
  std::uint64_t r;
  do r = ws.random();
  while (r >= limit);
  return r % n;
}

// rand('seed', S) restarts the sequence; otherwise numbers in (0, 1) in the
// sizes given, the same sequence for the same seed on every machine.
std::vector<Value> rand(Workspace& ws, std::span<const Value> args, int) {
  if (!args.empty() && mxGetClassID(args[0].get()) == mxCHAR_CLASS) {
    if (text_of(args[0].get()) != "seed" || args.size() != 2) throw RunError("Use rand('seed', S) to seed.");
    double seed = real_scalar_of(args[1].get(), "The seed");
    if (!(seed >= 0) || seed != std::floor(seed) || seed > 1.8e19)
      throw RunError("The seed must be a whole number from 0.");
    ws.random.seed(static_cast<std::uint64_t>(seed));
    return {};
  }
  Dims dims = size_arguments(args);
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
  double* data = mxGetPr(out.get());
  const std::size_t n = mxGetNumberOfElements(out.get());
  for (std::size_t i = 0; i < n; ++i) data[i] = uniform(ws);
  return {share(std::move(out))};
}

// randn(n), randn(m, n, ...): standard normal numbers, by the polar method
// from rand's sequence, so that a seed gives the same numbers everywhere.
std::vector<Value> randn(Workspace& ws, std::span<const Value> args, int) {
  Dims dims = size_arguments(args);
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
  double* data = mxGetPr(out.get());
  const std::size_t n = mxGetNumberOfElements(out.get());
  InterruptPoll poll;
  for (std::size_t i = 0; i < n; i += 2) {
    double u, v, r;
    do {
      u = 2 * uniform(ws) - 1;
      v = 2 * uniform(ws) - 1;
      r = u * u + v * v;
    } while (r >= 1 || r == 0);
    const double scale = std::sqrt(-2 * std::log(r) / r);
    data[i] = u * scale;
    if (i + 1 < n) data[i + 1] = v * scale;
    poll.tick();
  }
  return {share(std::move(out))};
}

// randi(imax, sizes...), randi([imin imax], sizes...): whole numbers drawn
// evenly from the range, as doubles.
std::vector<Value> randi(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, static_cast<std::size_t>(-1));
  const mxArray* range = args[0].get();
  const std::size_t bounds = mxGetNumberOfElements(range);
  if (!is_numeric_like(mxGetClassID(range)) || (bounds != 1 && bounds != 2))
    throw RunError("The range of randi is imax or [imin imax].");
  const double low = bounds == 2 ? static_cast<double>(real_at(range, 0)) : 1;
  const double high = static_cast<double>(real_at(range, bounds - 1));
  if (low != std::floor(low) || high != std::floor(high) || !(low <= high) || high - low >= 0x1p53)
    throw RunError("The range of randi must be whole numbers, the first at most the last.");
  Dims dims = size_arguments(args.subspan(1));
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
  double* data = mxGetPr(out.get());
  const std::size_t n = mxGetNumberOfElements(out.get());
  const auto count = static_cast<std::uint64_t>(high - low) + 1;
  for (std::size_t i = 0; i < n; ++i) data[i] = low + static_cast<double>(below(ws, count));
  return {share(std::move(out))};
}

// randperm(n), randperm(n, k): k (n) distinct numbers of 1 to n in random order.
std::vector<Value> randperm(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const double n = real_scalar_of(args[0].get(), "The count");
  const double k = args.size() == 2 ? real_scalar_of(args[1].get(), "The number taken") : n;
  if (n != std::floor(n) || n < 0 || n >= 0x1p53 || k != std::floor(k) || k < 0 || k > n)
    throw RunError("randperm(n, k) takes whole numbers with 0 <= k <= n.");
  const auto total = static_cast<std::uint64_t>(n), taken = static_cast<std::uint64_t>(k);
  const std::size_t dims[2] = {1, static_cast<std::size_t>(taken)};
  ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
  double* data = mxGetPr(out.get());
  // The first k steps of a shuffle of 1..n; the values moved are kept in a
  // map, so that k of a huge n takes memory for k only.
  std::unordered_map<std::uint64_t, std::uint64_t> moved;
  auto at = [&](std::uint64_t i) {
    const auto found = moved.find(i);
    return found == moved.end() ? i : found->second;
  };
  for (std::uint64_t i = 0; i < taken; ++i) {
    const std::uint64_t j = i + below(ws, total - i);
    const std::uint64_t chosen = at(j);
    moved[j] = at(i);
    data[i] = static_cast<double>(chosen + 1);
  }
  return {share(std::move(out))};
}

// rng(S), rng(S, 'twister'), rng('default') (the seed a session starts with),
// rng('shuffle') (a seed from the clock): restarts rand's sequence.
std::vector<Value> rng(Workspace& ws, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  if (args.size() == 2 && text_argument(args[1], "The generator") != "twister")
    throw RunError("rng takes the generator 'twister' only; '" + text_of(args[1].get()) + "' is not supported.");
  std::uint64_t seed = Workspace::kDefaultSeed;
  if (mxGetClassID(args[0].get()) == mxCHAR_CLASS) {
    const std::string how = text_of(args[0].get());
    if (how == "shuffle")
      seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    else if (how != "default")
      throw RunError("rng takes a seed, 'default' or 'shuffle'; '" + how + "' is not supported.");
  } else {
    const double s = real_scalar_of(args[0].get(), "The seed");
    if (!(s >= 0) || s != std::floor(s) || s >= 0x1p32)
      throw RunError("The seed must be a whole number from 0 below 2^32.");
    seed = static_cast<std::uint64_t>(s);
  }
  ws.random.seed(seed);
  return {};
}

// reshape(x, m, n, ...) or reshape(x, [m n ...]); one size given as [] is
// whatever the element count leaves.
std::vector<Value> reshape(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, static_cast<std::size_t>(-1));
  const mxArray* x = args[0].get();
  const std::size_t count = mxGetNumberOfElements(x);
  Dims dims;
  std::size_t open = static_cast<std::size_t>(-1);
  if (args.size() == 2) {
    dims = size_arguments(args.subspan(1));
    if (mxGetNumberOfElements(args[1].get()) < 2) throw RunError("Give at least two sizes.");
  } else {
    for (std::size_t k = 1; k < args.size(); ++k) {
      if (mxGetNumberOfElements(args[k].get()) == 0) {
        if (open != static_cast<std::size_t>(-1)) throw RunError("Only one size can be left open with [].");
        open = dims.size();
        dims.push_back(1);
      } else {
        dims.push_back(size_arguments(args.subspan(k, 1)).front());
      }
    }
  }
  std::size_t product = 1;
  for (std::size_t d : dims) product *= d;
  if (open != static_cast<std::size_t>(-1)) {
    if (product == 0 || count % product != 0)
      throw RunError("The open size cannot be found: " + std::to_string(count) + " elements do not divide evenly.");
    dims[open] = count / product;
    product = count;
  }
  if (product != count)
    throw RunError("reshape cannot change the number of elements: " + std::to_string(count) + " into " +
                   std::to_string(product) + ".");
  ArrayPtr out = make_like(x, dims, mxIsComplex(x));
  for (std::size_t i = 0; i < count; ++i) copy_element(x, i, out.get(), i);
  return {share(std::move(out))};
}

// repmat(x, m, n, ...) or repmat(x, [m n ...]); repmat(x, n) is n by n.
// Driven by the result's elements, so that no repetition of nothing loops.
std::vector<Value> repmat(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, static_cast<std::size_t>(-1));
  const mxArray* x = args[0].get();
  Dims times = size_arguments(args.subspan(1));
  Dims source = dims_of(x);
  const std::size_t rank = std::max(times.size(), source.size());
  times.resize(rank, 1);
  source.resize(rank, 1);
  Dims dims(rank);
  for (std::size_t k = 0; k < rank; ++k) {
    if (source[k] != 0 && times[k] > static_cast<std::size_t>(-1) / source[k])
      throw RunError("Requested array is too large.");
    dims[k] = source[k] * times[k];
  }
  ArrayPtr out = make_like(x, dims, mxIsComplex(x));
  const std::size_t n = mxGetNumberOfElements(out.get());
  std::vector<std::size_t> at(rank, 0);
  InterruptPoll poll;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t from = 0, stride = 1;
    for (std::size_t k = 0; k < rank; ++k) {
      from += (at[k] % source[k]) * stride;
      stride *= source[k];
    }
    copy_element(x, from, out.get(), i);
    poll.tick();
    for (std::size_t k = 0; k < rank && ++at[k] == dims[k]; ++k) at[k] = 0;
  }
  return {share(std::move(out))};
}

constexpr BuiltinEntry kEntries[] = {
    {"zeros", zeros, 1, "zeros(n), zeros(m, n, ...), zeros(..., 'class'): an array of zeros"},
    {"ones", ones, 1, "ones(n), ones(m, n, ...), ones(..., 'class'): an array of ones"},
    {"eye", eye, 1, "eye(n), eye(m, n), eye(..., 'class'): ones on the diagonal, zeros elsewhere"},
    {"rand", rand, 1, "rand(n), rand(m, n, ...): uniform numbers in (0, 1); rand('seed', S) restarts them"},
    {"randn", randn, 1, "randn(n), randn(m, n, ...): normally distributed numbers, of mean 0 and deviation 1"},
    {"randi", randi, 1, "randi(imax, m, n, ...), randi([imin imax], ...): whole numbers drawn evenly from the range"},
    {"randperm", randperm, 1, "randperm(n), randperm(n, k): k (n) distinct whole numbers of 1 to n, in random order"},
    {"rng", rng, 0, "rng(S), rng('default'), rng('shuffle'): restarts rand's numbers from a seed"},
    {"linspace", linspace, 1, "linspace(a, b), linspace(a, b, n): n (100) points from a to b, both included"},
    {"reshape", reshape, 1, "reshape(x, m, n, ...), reshape(x, [m n ...]): the same elements in another shape"},
    {"repmat", repmat, 1, "repmat(x, m, n, ...), repmat(x, [m n ...]): copies of x tiled m by n"},
};

}  // namespace

std::span<const BuiltinEntry> array_builtins() { return kEntries; }

}  // namespace mexhost::lang
