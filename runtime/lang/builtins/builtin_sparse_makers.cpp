// Sparse matrices made whole: speye, sprand, sprandn.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "sparse_values.h"

namespace mexhost::lang {

namespace {

// The m-by-n size a sparse maker is given: (n), (m, n) or ([m n]).
std::pair<std::size_t, std::size_t> matrix_size(std::span<const Value> args, const char* name) {
  // The arguments must be the size alone, so random_sparse cuts off its density before calling
  // this.
  const Dims dims = size_arguments(args);
  if (dims.size() != 2) throw RunError(std::string(name) + " makes matrices of two dimensions only.");
  return {dims[0], dims[1]};
}

// speye(n), speye(m, n): the sparse identity.
std::vector<Value> speye(Workspace&, std::span<const Value> args, int) {
  const auto [m, n] = matrix_size(args, "speye");
  std::vector<SparseEntry> entries;
  // The shorter side bounds the diagonal: speye(2, 3) gets ones at (0, 0) and (1, 1), counted from
  // 0.
  for (std::size_t k = 0; k < std::min(m, n); ++k) entries.push_back({k, k, 1, 0});
  return {sparse_from_entries(mxDOUBLE_CLASS, false, m, n, entries)};
}

// sprand(m, n, density), sprandn(m, n, density): about density * m * n
// distinct places (chosen evenly) holding uniform numbers in (0, 1), or
// normal ones; sprand(S): S's places with uniform numbers.
template <bool normal>
std::vector<Value> random_sparse(Workspace& ws, std::span<const Value> args, int) {
  const char* name = normal ? "sprandn" : "sprand";
  // Draws count numbers as a column through the built-in rand or randn, in the caller's workspace.
  auto draw = [&](std::size_t count) {
    const Value sizes[] = {double_scalar(static_cast<double>(count)), double_scalar(1)};
    return find_builtin(normal ? "randn" : "rand")->function(ws, std::span<const Value>(sizes), 1)[0];
  };
  std::vector<SparseEntry> entries;
  std::size_t m = 0, n = 0;
  // This form skips the count check; a call without arguments goes to the other branch and is
  // refused there.
  if (args.size() == 1) {
    const mxArray* s = args[0].get();
    if (!mxIsSparse(s)) throw RunError(std::string(name) + "(S) takes a sparse matrix.");
    m = mxGetM(s), n = mxGetN(s);
    // Only the places of these entries matter; their values are overwritten below.
    entries = sparse_entries(s);
  } else {
    check_arg_count(args, 3, 3);
    std::tie(m, n) = matrix_size(args.first(2), name);
    const double density = real_scalar_of(args[2].get(), "The density");
    if (!(density >= 0 && density <= 1)) throw RunError(std::string("The density of ") + name + " is from 0 to 1.");
    // Multiplied as doubles, since a product of two large std::size_t values could wrap around.
    const double cells = static_cast<double>(m) * static_cast<double>(n);
    // For 3-by-4 and a density of 0.3, 3.6 is rounded to 4 places.
    const auto count = static_cast<std::size_t>(std::round(density * cells));
    // Also keeps the divisions by m below from meeting zero: without rows there are no cells, so
    // count is 0.
    if (count > 0) {
      const Value total = double_scalar(cells), taken = double_scalar(static_cast<double>(count));
      const Value perm_args[] = {total, taken};
      // randperm gives distinct numbers from 1, so no two entries fall on one place; the loop
      // below shifts them to start from 0.
      Value places = find_builtin("randperm")->function(ws, std::span<const Value>(perm_args), 1)[0];
      std::vector<std::size_t> sorted(count);
      for (std::size_t k = 0; k < count; ++k) sorted[k] = static_cast<std::size_t>(real_at(places.get(), k)) - 1;
      // Ascending linear places put the entries in column-major order.
      std::sort(sorted.begin(), sorted.end());
      // With m = 3, place 7 is row 7 % 3 = 1 of column 7 / 3 = 2. The value is filled in later.
      for (std::size_t place : sorted) entries.push_back({place % m, place / m, 0, 0});
    }
  }
  const Value values = draw(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    entries[k].re = real_at(values.get(), k);
    // Entries taken from a complex S would otherwise keep their old imaginary parts.
    entries[k].im = 0;
  }
  return {sparse_from_entries(mxDOUBLE_CLASS, false, m, n, entries)};
}

// sprandn shares the template, so it takes the one-argument form sprandn(S) too.
constexpr BuiltinEntry kEntries[] = {
    {"speye", speye, 1, "speye(n), speye(m, n): the sparse identity matrix"},
    {"sprand", random_sparse<false>, 1,
     "sprand(m, n, density): about density*m*n uniform numbers in random places; sprand(S): at S's places"},
    {"sprandn", random_sparse<true>, 1, "sprandn(m, n, density): as sprand, with normally distributed numbers"},
};

}  // namespace

std::span<const BuiltinEntry> sparse_maker_builtins() { return kEntries; }

}  // namespace mexhost::lang
