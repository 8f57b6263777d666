// Rearranging arrays: diag, triu, tril, cat, permute, squeeze, meshgrid,
// ndgrid, sub2ind, ind2sub, fftshift, ifftshift, rot90. Each copies elements
// of any class unchanged.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "builtins.h"
#include "concatenation.h"
#include "errors.h"

namespace mexhost::lang {

namespace {

// A whole number argument that may be negative, such as a diagonal's offset.
long long whole_argument(const Value& v, const char* what) {
  const double d = real_scalar_of(v.get(), what);
  if (d != std::floor(d) || std::fabs(d) > 1e15) throw RunError(std::string(what) + " must be a whole number.");
  return static_cast<long long>(d);
}

// A subscript or index as an error shows it: whole numbers without a point.
std::string number_words(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

void check_matrix(const mxArray* x, const char* name) {
  if (mxGetNumberOfDimensions_730(x) > 2)
    throw RunError(std::string(name) + " takes matrices of two dimensions; this is " + shape_text(x) + ".");
}

// diag(v, k): a square matrix with v on diagonal k; diag(A, k): diagonal k of
// A as a column.
std::vector<Value> diag(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  check_matrix(x, "diag");
  const long long k = args.size() == 2 ? whole_argument(args[1], "The diagonal") : 0;
  const std::size_t offset = static_cast<std::size_t>(k < 0 ? -k : k);
  if (mxGetM(x) == 1 || mxGetN(x) == 1) {
    const std::size_t n = mxGetNumberOfElements(x);
    const std::size_t side = n + offset;
    const std::size_t dims[2] = {side, side};
    ArrayPtr out = make_like(x, dims, mxIsComplex(x));
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t row = k < 0 ? i + offset : i, column = k < 0 ? i : i + offset;
      copy_element(x, i, out.get(), row + column * side);
    }
    return {share(std::move(out))};
  }
  const std::size_t m = mxGetM(x), n = mxGetN(x);
  const std::size_t first_row = k < 0 ? offset : 0, first_column = k < 0 ? 0 : offset;
  const std::size_t count = first_row >= m || first_column >= n ? 0 : std::min(m - first_row, n - first_column);
  const std::size_t dims[2] = {count, 1};
  ArrayPtr out = make_like(x, dims, mxIsComplex(x));
  for (std::size_t i = 0; i < count; ++i) copy_element(x, (first_row + i) + (first_column + i) * m, out.get(), i);
  return {without_zero_imaginary(share(std::move(out)))};
}

// triu(A, k), tril(A, k): A with the elements below (above) diagonal k zeroed.
template <bool upper>
std::vector<Value> triangle(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  check_matrix(x, upper ? "triu" : "tril");
  if (!is_numeric_like(mxGetClassID(x)))
    throw RunError(std::string(upper ? "triu" : "tril") + " takes numbers; this is a " + class_name_of(x) + " value.");
  const long long k = args.size() == 2 ? whole_argument(args[1], "The diagonal") : 0;
  Dims dims = dims_of(x);
  ArrayPtr out = make_like(x, dims, mxIsComplex(x));
  const std::size_t m = mxGetM(x), n = mxGetN(x);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < m; ++i) {
      const long long above = static_cast<long long>(j) - static_cast<long long>(i);
      if (upper ? above >= k : above <= k) copy_element(x, i + j * m, out.get(), i + j * m);
    }
  return {share(std::move(out))};
}

// cat(dim, a, b, ...): the arrays joined along dimension dim.
std::vector<Value> cat(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, static_cast<std::size_t>(-1));
  const std::size_t dim = dimension_argument(args[0]);
  std::vector<Value> parts(args.begin() + 1, args.end());
  if (parts.empty()) return {empty_double()};
  return {concatenate_along(parts, dim)};
}

// The element of x at the subscripts at (zero-based, one per dimension of
// dims, the dimensions of x padded with ones).
std::size_t linear_index(const Dims& dims, const std::vector<std::size_t>& at) {
  std::size_t index = 0, stride = 1;
  for (std::size_t k = 0; k < dims.size(); ++k) {
    index += at[k] * stride;
    stride *= dims[k];
  }
  return index;
}

// Each element of out, in order, from the element of x that source gives for
// the subscripts of out's element.
template <typename Source>
void fill_by_subscripts(const mxArray* x, mxArray* out, const Dims& out_dims, Source source) {
  const std::size_t n = mxGetNumberOfElements(out);
  std::vector<std::size_t> at(out_dims.size(), 0);
  InterruptPoll poll;
  for (std::size_t i = 0; i < n; ++i) {
    copy_element(x, source(at), out, i);
    poll.tick();
    for (std::size_t k = 0; k < at.size() && ++at[k] == out_dims[k]; ++k) at[k] = 0;
  }
}

// permute(x, order): dimension k of the result is dimension order(k) of x.
std::vector<Value> permute(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  const mxArray* x = args[0].get();
  const mxArray* o = args[1].get();
  const std::size_t rank = mxGetNumberOfElements(o);
  Dims dims = dims_of(x);
  if (rank < dims.size())
    throw RunError("The order of permute must name every dimension of the array: it has " +
                   std::to_string(dims.size()) + ".");
  dims.resize(rank, 1);
  std::vector<std::size_t> order(rank);
  std::vector<bool> seen(rank, false);
  for (std::size_t k = 0; k < rank; ++k) {
    const double d = static_cast<double>(real_at(o, k));
    if (d != std::floor(d) || d < 1 || d > static_cast<double>(rank) || seen[static_cast<std::size_t>(d) - 1])
      throw RunError("The order of permute must hold each of 1 to " + std::to_string(rank) + " once.");
    order[k] = static_cast<std::size_t>(d) - 1;
    seen[order[k]] = true;
  }
  Dims out_dims(rank);
  for (std::size_t k = 0; k < rank; ++k) out_dims[k] = dims[order[k]];
  ArrayPtr out = make_like(x, out_dims, mxIsComplex(x));
  std::vector<std::size_t> from(rank);
  fill_by_subscripts(x, out.get(), out_dims, [&](const std::vector<std::size_t>& at) {
    for (std::size_t k = 0; k < rank; ++k) from[order[k]] = at[k];
    return linear_index(dims, from);
  });
  return {share(std::move(out))};
}

// squeeze(x): x without its dimensions of 1; a matrix stays as it is.
std::vector<Value> squeeze(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* x = args[0].get();
  const Dims dims = dims_of(x);
  if (dims.size() <= 2) return {args[0]};
  Dims kept;
  for (std::size_t d : dims)
    if (d != 1) kept.push_back(d);
  while (kept.size() < 2) kept.push_back(1);
  ArrayPtr out = make_like(x, kept, mxIsComplex(x));
  const std::size_t n = mxGetNumberOfElements(x);
  for (std::size_t i = 0; i < n; ++i) copy_element(x, i, out.get(), i);
  return {share(std::move(out))};
}

// The elements of a vector as a double copy; name is the function's.
std::vector<double> vector_values(const mxArray* v, const char* name) {
  if (!is_numeric_like(mxGetClassID(v)) || mxIsComplex(v)) throw RunError(std::string(name) + " takes real vectors.");
  std::vector<double> values(mxGetNumberOfElements(v));
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(real_at(v, i));
  return values;
}

// [X, Y, Z] = meshgrid(x, y, z): the grid with x along the rows' length (the
// second dimension) and y down the columns; ndgrid puts its first vector
// down the first dimension. One vector serves for all.
template <bool mesh>
std::vector<Value> grid(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, mesh ? 3 : static_cast<std::size_t>(-1));
  const char* name = mesh ? "meshgrid" : "ndgrid";
  const std::size_t rank = std::max<std::size_t>(args.size() == 1 ? std::max(nlhs, 2) : args.size(), 2);
  std::vector<std::vector<double>> vectors;
  for (std::size_t k = 0; k < rank; ++k) vectors.push_back(vector_values(args[args.size() == 1 ? 0 : k].get(), name));
  // For meshgrid, dimension 1 runs along y (the second vector) and dimension 2 along x.
  auto vector_of_dimension = [&](std::size_t d) { return mesh && d < 2 ? 1 - d : d; };
  Dims dims(rank);
  for (std::size_t d = 0; d < rank; ++d) dims[d] = vectors[vector_of_dimension(d)].size();
  std::vector<Value> results;
  for (std::size_t r = 0; r < std::max<std::size_t>(1, std::min<std::size_t>(nlhs, rank)); ++r) {
    ArrayPtr out = make_array(mxDOUBLE_CLASS, dims);
    double* data = mxGetPr(out.get());
    std::size_t varying = 0;  // the dimension along which result r's vector runs
    for (std::size_t d = 0; d < rank; ++d)
      if (vector_of_dimension(d) == r) varying = d;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < varying; ++d) stride *= dims[d];
    const std::size_t n = mxGetNumberOfElements(out.get());
    for (std::size_t i = 0; i < n; ++i) data[i] = vectors[r][(i / stride) % dims[varying]];
    results.push_back(share(std::move(out)));
  }
  return results;
}

// The sizes of an array given as sub2ind and ind2sub take them: a row of at least one.
Dims size_vector(const Value& v) {
  const std::vector<double> values = vector_values(v.get(), "The size");
  if (values.empty()) throw RunError("The size must hold at least one dimension.");
  Dims dims;
  for (double d : values) {
    if (d < 0 || d != std::floor(d)) throw RunError("The size must hold whole numbers from 0.");
    dims.push_back(static_cast<std::size_t>(d));
  }
  return dims;
}

// sub2ind(size, i, j, ...): the linear indices of the subscripts, which must
// lie within the size; the subscripts' arrays are of one size (or scalars).
std::vector<Value> sub2ind(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, static_cast<std::size_t>(-1));
  Dims dims = size_vector(args[0]);
  const std::size_t given = args.size() - 1;
  if (dims.size() < given) dims.resize(given, 1);
  // Dimensions beyond the subscripts given fold into the last one given.
  for (std::size_t k = given; k < dims.size(); ++k) dims[given - 1] *= dims[k];
  const mxArray* shaped = args[1].get();
  for (std::size_t k = 1; k <= given; ++k) {
    if (!is_numeric_like(mxGetClassID(args[k].get()))) throw RunError("The subscripts must be numbers.");
    if (!is_scalar(args[k].get())) {
      if (!is_scalar(shaped) && dims_of(shaped) != dims_of(args[k].get()))
        throw RunError("The subscripts must be arrays of one size.");
      shaped = args[k].get();
    }
  }
  Dims out_dims = dims_of(shaped);
  ArrayPtr out = make_array(mxDOUBLE_CLASS, out_dims);
  double* data = mxGetPr(out.get());
  const std::size_t n = mxGetNumberOfElements(out.get());
  for (std::size_t i = 0; i < n; ++i) {
    double index = 0, stride = 1;
    for (std::size_t k = 0; k < given; ++k) {
      const mxArray* s = args[k + 1].get();
      const double sub = static_cast<double>(real_at(s, is_scalar(s) ? 0 : i));
      if (sub != std::floor(sub) || sub < 1 || sub > static_cast<double>(dims[k]))
        throw RunError("Subscript " + std::to_string(k + 1) + " is out of range: " + number_words(sub) +
                       " is not within 1 to " + std::to_string(dims[k]) + ".");
      index += (sub - 1) * stride;
      stride *= static_cast<double>(dims[k]);
    }
    data[i] = index + 1;
  }
  return {share(std::move(out))};
}

// [i, j, ...] = ind2sub(size, index): the subscripts of linear indices; the
// last result takes the dimensions beyond it; one result is the index itself.
std::vector<Value> ind2sub(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 2, 2);
  Dims dims = size_vector(args[0]);
  const std::size_t outputs = static_cast<std::size_t>(std::max(nlhs, 1));
  if (dims.size() < outputs) dims.resize(outputs, 1);
  for (std::size_t k = outputs; k < dims.size(); ++k) dims[outputs - 1] *= dims[k];
  dims.resize(outputs);
  std::size_t total = 1;
  for (std::size_t d : dims) total *= d;
  const mxArray* ind = args[1].get();
  if (!is_numeric_like(mxGetClassID(ind))) throw RunError("The indices must be numbers.");
  Dims out_dims = dims_of(ind);
  std::vector<ArrayPtr> outs;
  for (std::size_t k = 0; k < outputs; ++k) outs.push_back(make_array(mxDOUBLE_CLASS, out_dims));
  const std::size_t n = mxGetNumberOfElements(ind);
  for (std::size_t i = 0; i < n; ++i) {
    const double index = static_cast<double>(real_at(ind, i));
    if (index != std::floor(index) || index < 1 || index > static_cast<double>(total))
      throw RunError("Index " + number_words(index) + " is out of range: not within 1 to " + std::to_string(total) +
                     ".");
    std::size_t rest = static_cast<std::size_t>(index) - 1;
    for (std::size_t k = 0; k < outputs; ++k) {
      mxGetPr(outs[k].get())[i] = static_cast<double>(rest % dims[k] + 1);
      rest /= dims[k];
    }
  }
  std::vector<Value> results;
  for (ArrayPtr& out : outs) results.push_back(share(std::move(out)));
  return results;
}

// fftshift(x), ifftshift(x): x circularly shifted by half its length in each
// dimension (or in dimension dim), so that the zero frequency is central;
// ifftshift undoes it for odd lengths too.
template <bool inverse>
std::vector<Value> frequency_shift(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  const Dims dims = dims_of(x);
  std::vector<std::size_t> shift(dims.size(), 0);
  const std::size_t only = args.size() == 2 ? dimension_argument(args[1]) : static_cast<std::size_t>(-1);
  for (std::size_t k = 0; k < dims.size(); ++k)
    if (only == static_cast<std::size_t>(-1) || k == only) shift[k] = inverse ? dims[k] / 2 : (dims[k] + 1) / 2;
  ArrayPtr out = make_like(x, dims, mxIsComplex(x));
  std::vector<std::size_t> from(dims.size());
  fill_by_subscripts(x, out.get(), dims, [&](const std::vector<std::size_t>& at) {
    for (std::size_t k = 0; k < dims.size(); ++k) from[k] = (at[k] + shift[k]) % dims[k];
    return linear_index(dims, from);
  });
  return {share(std::move(out))};
}

// rot90(A, k): A turned k quarter turns anticlockwise.
std::vector<Value> rot90(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 2);
  const mxArray* x = args[0].get();
  check_matrix(x, "rot90");
  const long long k = args.size() == 2 ? whole_argument(args[1], "The number of turns") : 1;
  const int turns = static_cast<int>(((k % 4) + 4) % 4);
  const std::size_t m = mxGetM(x), n = mxGetN(x);
  const Dims out_dims = turns % 2 == 0 ? Dims{m, n} : Dims{n, m};
  ArrayPtr out = make_like(x, out_dims, mxIsComplex(x));
  fill_by_subscripts(x, out.get(), out_dims, [&](const std::vector<std::size_t>& at) {
    const std::size_t i = at[0], j = at[1];
    switch (turns) {
      case 1: return j + (n - 1 - i) * m;
      case 2: return (m - 1 - i) + (n - 1 - j) * m;
      case 3: return (m - 1 - j) + i * m;
      default: return i + j * m;
    }
  });
  return {share(std::move(out))};
}

constexpr BuiltinEntry kEntries[] = {
    {"diag", diag, 1, "diag(v, k): a square matrix with vector v on diagonal k (0); diag(A, k): that diagonal of A"},
    {"triu", triangle<true>, 1, "triu(A, k): A with the elements below diagonal k (0) made zero"},
    {"tril", triangle<false>, 1, "tril(A, k): A with the elements above diagonal k (0) made zero"},
    {"cat", cat, 1, "cat(dim, a, b, ...): the arrays joined along dimension dim"},
    {"permute", permute, 1, "permute(x, order): x with its dimensions reordered: dimension k is x's order(k)"},
    {"squeeze", squeeze, 1, "squeeze(x): x without its dimensions of length 1 (a matrix is kept)"},
    {"meshgrid", grid<true>, 3, "[X, Y] = meshgrid(x, y), [X, Y, Z] = meshgrid(x, y, z): grids, x along each row"},
    {"ndgrid", grid<false>, kManyOutputs, "[X1, X2, ...] = ndgrid(x1, x2, ...): grids, xk along dimension k"},
    {"sub2ind", sub2ind, 1, "sub2ind(size, i, j, ...): the linear indices of subscripts into an array of that size"},
    {"ind2sub", ind2sub, kManyOutputs, "[i, j, ...] = ind2sub(size, index): the subscripts of linear indices"},
    {"fftshift", frequency_shift<false>, 1, "fftshift(x), fftshift(x, dim): the zero frequency moved to the centre"},
    {"ifftshift", frequency_shift<true>, 1, "ifftshift(x), ifftshift(x, dim): undoes fftshift"},
    {"rot90", rot90, 1, "rot90(A, k): A turned k (1) quarter turns anticlockwise"},
};

}  // namespace

std::span<const BuiltinEntry> layout_builtins() { return kEntries; }

}  // namespace mexhost::lang
