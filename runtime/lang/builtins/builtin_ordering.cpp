// Functions of order and arrangement: sort, unique, fliplr, flipud, circshift.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "along.h"
#include "builtins.h"
#include "errors.h"
#include "text_codes.h"

namespace mexhost::lang {

namespace {

// What sort and unique order by: the numbers of a numeric array (real parts;
// complex values are refused), or the texts of a cell of texts.
struct Keys {
  std::vector<long double> numbers;
  std::vector<std::u16string> texts;
  bool text = false;

  // Ascending, NaN after every number.
  bool less(std::size_t a, std::size_t b) const {
    if (text) return texts[a] < texts[b];
    if (is_nan_value(numbers[a])) return false;
    return is_nan_value(numbers[b]) || numbers[a] < numbers[b];
  }
  bool same(std::size_t a, std::size_t b) const { return text ? texts[a] == texts[b] : numbers[a] == numbers[b]; }
};

Keys keys_of(const mxArray* x, const char* name) {
  Keys keys;
  const std::size_t n = mxGetNumberOfElements(x);
  if (mxGetClassID(x) == mxCELL_CLASS) {
    if (!is_text_cell(x)) throw RunError(std::string(name) + " of a cell takes a cell of texts only.");
    keys.text = true;
    for (std::size_t i = 0; i < n; ++i) {
      const mxArray* e = mxGetCell_730(x, i);
      const mxChar* codes = mxGetChars(e);
      keys.texts.emplace_back(codes, codes + mxGetNumberOfElements(e));
    }
    return keys;
  }
  check_numbers(x, name);
  if (mxIsComplex(x)) throw RunError(std::string(name) + " of complex values is not supported.");
  for (std::size_t i = 0; i < n; ++i) keys.numbers.push_back(real_at(x, i));
  return keys;
}

// sort(x), sort(x, dim), sort(x, mode), sort(x, dim, mode), [s, k] = sort(...):
// each line along the dimension in order, equal elements kept in their
// order; mode 'ascend' (NaN last) or 'descend' (NaN first).
std::vector<Value> sort(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 3);
  const mxArray* x = args[0].get();
  bool descend = false;
  std::optional<std::size_t> dim;
  for (std::size_t k = 1; k < args.size(); ++k) {
    if (mxGetClassID(args[k].get()) == mxCHAR_CLASS) {
      const std::string mode = text_of(args[k].get());
      if (mode != "ascend" && mode != "descend") throw RunError("The sort mode is 'ascend' or 'descend'.");
      descend = mode == "descend";
    } else if (k == 1) {
      dim = dimension_argument(args[k]);
    } else {
      throw RunError("Write sort(x, dim, mode): the mode must be 'ascend' or 'descend'.");
    }
  }
  const Keys keys = keys_of(x, "sort");
  const Along a = along(x, dim, false);
  Dims dims = dims_of(x);
  ArrayPtr out = make_like(x, dims);
  ArrayPtr where = make_array(mxDOUBLE_CLASS, dims);
  std::vector<std::size_t> order(a.length);
  // An empty array may still count lines by the million million (1x0x25x...): none has an element.
  const std::size_t lines = mxGetNumberOfElements(x) == 0 ? 0 : a.lines();
  for (std::size_t r = 0; r < lines; ++r) {
    for (std::size_t l = 0; l < a.length; ++l) order[l] = a.start(r) + l * a.inner;
    // Descending keeps equal elements in their order too, NaN first.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t p, std::size_t q) { return descend ? keys.less(q, p) : keys.less(p, q); });
    for (std::size_t l = 0; l < a.length; ++l) {
      const std::size_t to = a.start(r) + l * a.inner;
      copy_element(x, order[l], out.get(), to);
      mxGetPr(where.get())[to] = static_cast<double>((order[l] - a.start(r)) / a.inner + 1);
    }
  }
  if (nlhs > 1) return {share(std::move(out)), share(std::move(where))};
  return {share(std::move(out))};
}

// unique(x), unique(x, 'stable'), [u, i, j] = unique(...): the distinct
// elements sorted (or in the order first met), x(i) == u and u(j) == x; a
// row for a row, else a column. Every NaN is distinct.
std::vector<Value> unique(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  bool stable = false;
  if (args.size() == 2) {
    const std::string option = text_argument(args[1], "The option");
    if (option != "stable" && option != "sorted")
      throw RunError("unique takes the options 'sorted' and 'stable'; '" + option + "' is not supported.");
    stable = option == "stable";
  }
  const Keys keys = keys_of(x, "unique");
  const std::size_t n = mxGetNumberOfElements(x);
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) { return keys.less(p, q); });
  // first[k]: the first element of x equal to order's k-th; group[i]: the group of element i.
  std::vector<std::size_t> firsts, group(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = order[k];
    const bool nan = !keys.text && is_nan_value(keys.numbers[i]);
    if (k == 0 || nan || !keys.same(i, order[k - 1])) firsts.push_back(i);
    group[i] = firsts.size() - 1;
  }
  std::vector<std::size_t> rank(firsts.size());  // a group's place in the result
  std::iota(rank.begin(), rank.end(), std::size_t{0});
  if (stable) {
    std::vector<std::size_t> by_place(firsts.size());
    std::iota(by_place.begin(), by_place.end(), std::size_t{0});
    std::sort(by_place.begin(), by_place.end(), [&](std::size_t p, std::size_t q) { return firsts[p] < firsts[q]; });
    for (std::size_t k = 0; k < by_place.size(); ++k) rank[by_place[k]] = k;
  }
  const std::size_t count = firsts.size();
  const bool two = mxGetNumberOfDimensions_730(x) == 2;
  const Dims dims = two && mxGetM(x) == 1                     ? Dims{1, count}
                    : two && mxGetM(x) == 0 && mxGetN(x) == 0 ? Dims{0, 0}
                                                              : Dims{count, 1};
  ArrayPtr u = make_like(x, dims);
  ArrayPtr first_places = make_array(mxDOUBLE_CLASS, Dims{count, 1});
  for (std::size_t g = 0; g < count; ++g) {
    copy_element(x, firsts[g], u.get(), rank[g]);
    mxGetPr(first_places.get())[rank[g]] = static_cast<double>(firsts[g] + 1);
  }
  std::vector<Value> results = {share(std::move(u))};
  if (nlhs > 1) results.push_back(share(std::move(first_places)));
  if (nlhs > 2) {
    ArrayPtr groups = make_array(mxDOUBLE_CLASS, Dims{n, 1});
    for (std::size_t i = 0; i < n; ++i) mxGetPr(groups.get())[i] = static_cast<double>(rank[group[i]] + 1);
    results.push_back(share(std::move(groups)));
  }
  return results;
}

// x with its elements moved by shift[d] places along each dimension d,
// wrapping around (a negative shift moves toward the start).
Value shifted(const mxArray* x, const std::vector<long long>& shift) {
  Dims dims = dims_of(x);
  const std::size_t n = mxGetNumberOfElements(x);
  ArrayPtr out = make_like(x, dims, mxIsComplex(x));
  std::vector<std::size_t> place(dims.size(), 0);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t to = 0, stride = 1;
    for (std::size_t d = 0; d < dims.size(); ++d) {
      const long long size = static_cast<long long>(dims[d]);
      long long p = static_cast<long long>(place[d]) + (d < shift.size() ? shift[d] % size : 0);
      p = ((p % size) + size) % size;
      to += static_cast<std::size_t>(p) * stride;
      stride *= dims[d];
    }
    copy_element(x, i, out.get(), to);
    for (std::size_t d = 0; d < dims.size() && ++place[d] == dims[d]; ++d) place[d] = 0;
  }
  return share(std::move(out));
}

long long whole_shift(long double v) {
  if (is_nan_value(v) || v != std::floor(v) || std::fabs(v) > 1e15) throw RunError("Shifts must be whole numbers.");
  return static_cast<long long>(v);
}

// circshift(x, k): k places along the first dimension that is not 1, or
// along each dimension for a vector k; circshift(x, k, dim).
std::vector<Value> circshift(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 3);
  const mxArray* x = args[0].get();
  const mxArray* k = args[1].get();
  if (!is_numeric_like(mxGetClassID(k)) || mxIsComplex(k) || !(is_vector(k) || is_scalar(k)))
    throw RunError("The shift must be a number or a row of numbers.");
  std::vector<long long> shift;
  if (args.size() == 3) {
    if (!is_scalar(k)) throw RunError("With a dimension, the shift must be one number.");
    shift.assign(dimension_argument(args[2]) + 1, 0);
    shift.back() = whole_shift(real_at(k, 0));
  } else if (is_scalar(k)) {
    const Along a = along(x, std::nullopt, false);
    shift.assign(a.k + 1, 0);
    shift.back() = whole_shift(real_at(k, 0));
  } else {
    for (std::size_t d = 0; d < mxGetNumberOfElements(k); ++d) shift.push_back(whole_shift(real_at(k, d)));
  }
  if (mxGetNumberOfElements(x) == 0) return {args[0]};
  return {shifted(x, shift)};
}

// fliplr, flipud: the columns (rows) in reverse order; two dimensions only.
template <bool columns>
std::vector<Value> flip(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* x = args[0].get();
  if (mxGetNumberOfDimensions_730(x) > 2)
    throw RunError(std::string(columns ? "fliplr" : "flipud") + " takes matrices of two dimensions; this is " +
                   shape_text(x) + ".");
  const std::size_t m = mxGetM(x), n = mxGetN(x);
  Dims dims = dims_of(x);
  ArrayPtr out = make_like(x, dims, mxIsComplex(x));
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < m; ++i) {
      const std::size_t from = columns ? i + (n - 1 - j) * m : (m - 1 - i) + j * m;
      copy_element(x, from, out.get(), i + j * m);
    }
  return {share(std::move(out))};
}

constexpr BuiltinEntry kEntries[] = {
    {"sort", sort, 2,
     "sort(x), sort(x, dim), sort(x, 'descend'), [s, k] = sort(x): in order along a dimension; texts of a cell too"},
    {"unique", unique, 3,
     "unique(x), unique(x, 'stable'), [u, i, j] = unique(x): the distinct elements, x(i) == u, u(j) == x"},
    {"fliplr", flip<true>, 1, "fliplr(x): the columns in reverse order"},
    {"flipud", flip<false>, 1, "flipud(x): the rows in reverse order"},
    {"circshift", circshift, 1,
     "circshift(x, k), circshift(x, k, dim), circshift(x, [k1 k2 ...]): elements moved round"},
};

}  // namespace

std::span<const BuiltinEntry> ordering_builtins() { return kEntries; }

}  // namespace mexhost::lang
