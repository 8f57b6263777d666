/*
 * Turns subscripts into zero-based positions and reads the elements they name. A Selection checks
 * each subscript against the extent it sees and keeps one position list per subscript; paren reads
 * then copy the picked elements into a new array, while brace reads hand out cell elements that
 * share the cell's ownership. The walk over a Selection does no range checks of its own, so they
 * have to happen while it is built.
 */
#include "indexing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "errors.h"
#include "sparse_values.h"

namespace mexhost::lang {

namespace {

void check_cell(const mxArray* c) {
  if (mxGetClassID(c) == mxFUNCTION_CLASS)
    throw RunError("A function handle cannot be indexed with {}; it is called with (...).");
  if (mxGetClassID(c) != mxCELL_CLASS) throw RunError("Only a cell can be indexed with {}.");
}

std::string position_name(std::size_t k, std::size_t count) {
  return count == 1 ? std::string("Index") : "Index in position " + std::to_string(k + 1);
}

}  // namespace

std::string number_words(long double v) {
  if (is_nan_value(v)) return "NaN";
  if (is_inf_value(v)) return v < 0 ? "-Inf" : "Inf";
  if (v == std::floor(v) && std::fabs(v) < 0x1p64L)
    return v < 0 ? std::to_string(static_cast<long long>(v)) : std::to_string(static_cast<unsigned long long>(v));
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.17g", static_cast<double>(v));
  return buffer;
}

std::size_t subscript_extent(const Dims& dims, std::size_t k, std::size_t count) {
  // For a 2-by-3-by-4 array and two subscripts, k = 0 sees 2 and k = 1 sees 3 * 4 = 12; a lone
  // subscript sees all 24. Subscripts beyond the dimensions see 1, so x(2,1,1) works on a matrix.
  if (k + 1 < count) return k < dims.size() ? dims[k] : 1;
  std::size_t n = 1;
  for (std::size_t j = k; j < dims.size(); ++j) n *= dims[j];
  return n;
}

std::vector<std::size_t> subscript_positions(const Subscript& s, std::size_t limit, std::size_t k, std::size_t count,
                                             bool may_grow) {
  std::vector<std::size_t> out;
  if (s.all) {
    out.reserve(limit);
    for (std::size_t i = 0; i < limit; ++i) out.push_back(i);
    return out;
  }
  const mxArray* p = s.positions.get();
  const std::size_t n = mxGetNumberOfElements(p);
  const mxClassID c = mxGetClassID(p);
  // A mask gives the places of its true elements, so [1 0 1] gives 0 and 2. It may be longer than
  // the limit as long as the extra elements are false.
  if (c == mxLOGICAL_CLASS) {
    for (std::size_t i = 0; i < n; ++i) {
      if (real_at(p, i) == 0) continue;
      if (i >= limit && !may_grow)
        throw RunError(position_name(k, count) + " exceeds the array's bounds: a mask selects element " +
                       std::to_string(i + 1) + " of " + std::to_string(limit) + ".");
      out.push_back(i);
    }
    return out;
  }
  if (!is_numeric_like(c) || mxIsComplex(p))
    throw RunError(position_name(k, count) + " must hold whole numbers from 1, or be logical.");
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    long double v = real_at(p, i);
    // Written as !(v >= 1) so that NaN, which fails every comparison, is refused too. Infinity
    // passes on to the size tests below, which report it.
    if (!(v >= 1) || (v != std::floor(v) && !is_inf_value(v)))
      throw RunError(position_name(k, count) + " must hold whole numbers from 1, or be logical; " + number_words(v) +
                     " is not one.");
    if (v > static_cast<long double>(limit) && !may_grow)
      throw RunError(position_name(k, count) + " exceeds the array's bounds: " + number_words(v) + " is past " +
                     std::to_string(limit) + ".");
    // No array grows to 2^48 elements: beyond that an index only names a size too large to make.
    if (v > 0x1p48L)
      throw RunError(position_name(k, count) + " " + number_words(v) + " is too large to grow an array to.");
    // The tests above leave a whole number from 1 to 2^48, so the subtraction cannot wrap below
    // zero.
    out.push_back(static_cast<std::size_t>(v) - 1);
  }
  return out;
}

namespace {

// The shape of x(positions): a vector keeps x's orientation, else the
// positions' own shape.
Dims linear_result_dims(const mxArray* x, const Subscript& s, std::size_t selected) {
  if (s.all) return {selected, 1};
  const mxArray* p = s.positions.get();
  bool mask = mxGetClassID(p) == mxLOGICAL_CLASS;
  // A 1-by-5 x read with a 3-by-1 list gives 1-by-3. A scalar x is left out, so that it takes the
  // shape of the positions: x([1 1; 1 1]) is 2-by-2.
  if (is_vector(x) && !is_scalar(x) && (mask || is_vector(p)))
    return mxGetM(x) == 1 ? Dims{1, selected} : Dims{selected, 1};
  // A mask's own shape cannot serve, since only its true elements count.
  if (mask) return mxGetM(p) == 1 && mxGetNumberOfDimensions_730(p) == 2 ? Dims{1, selected} : Dims{selected, 1};
  return dims_of(p);
}

// What the subscripts pick: one position list per subscript, walked as an
// odometer with the first subscript fastest, which is column-major order.
class Selection {
 public:
  Selection(const mxArray* x, const std::vector<Subscript>& subscripts) {
    const Dims dims = dims_of(x);
    const std::size_t count = subscripts.size();
    for (std::size_t k = 0; k < count; ++k) {
      extents_.push_back(subscript_extent(dims, k, count));
      lists_.push_back(subscript_positions(subscripts[k], extents_.back(), k, count, false));
    }
    if (count == 1) {
      dims_ = linear_result_dims(x, subscripts[0], lists_[0].size());
    } else {
      for (const auto& l : lists_) dims_.push_back(l.size());
    }
  }

  const Dims& dims() const { return dims_; }

  // How many elements are picked, saturating instead of overflowing.
  std::size_t size() const {
    std::size_t total = 1;
    for (const auto& l : lists_) {
      if (l.empty()) return 0;
      // Repeated positions can push the product past size_t, so the limit is tested by division
      // before multiplying.
      total = total > static_cast<std::size_t>(-1) / l.size() ? static_cast<std::size_t>(-1) : total * l.size();
    }
    return total;
  }

  // Calls visit(j, source) for result element j and the linear position it comes from.
  template <typename Visit>
  void for_each(std::size_t total, Visit visit) const {
    // total must not exceed size(): with an empty list even the first step would read past its
    // end.
    std::vector<std::size_t> at(lists_.size(), 0);
    InterruptPoll poll;
    for (std::size_t j = 0; j < total; ++j) {
      poll.tick();
      // Lists {1, 0} and {2} on extents 3 and 4 visit 1 + 2 * 3 = 7, then 0 + 2 * 3 = 6.
      std::size_t linear = 0, stride = 1;
      for (std::size_t k = 0; k < lists_.size(); ++k) {
        linear += lists_[k][at[k]] * stride;
        stride *= extents_[k];
      }
      visit(j, linear);
      // A counter that reaches its list's end returns to 0 and carries into the next; the loop
      // stops at the first that does not.
      for (std::size_t k = 0; k < lists_.size() && ++at[k] == lists_[k].size(); ++k) at[k] = 0;
    }
  }

 private:
  Dims dims_;
  std::vector<std::size_t> extents_;
  std::vector<std::vector<std::size_t>> lists_;
};

}  // namespace

// x(subscripts...) of a sparse x selecting a matrix: sparse, its stored values
// read where they are.
Value sparse_selection(const mxArray* x, const Selection& s, const Dims& dims) {
  std::vector<std::pair<std::size_t, SparseEntry>> kept;  // by place in the result
  s.for_each(s.size(), [&](std::size_t j, std::size_t source) {
    const long double re = real_at(x, source), im = imag_at(x, source);
    // The result's height splits j into row and column: in a 3-by-2 result, j = 4 is row 1, column
    // 1. With zero rows nothing is visited, so the division never meets a zero.
    if (re != 0 || im != 0 || is_nan_value(re)) kept.push_back({j, {j % dims[0], j / dims[0], re, im}});
  });
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<SparseEntry> entries;
  for (const auto& k : kept) entries.push_back(k.second);
  return sparse_from_entries(mxGetClassID(x), mxIsComplex(x), dims[0], dims[1], entries);
}

Value index(const Value& x, const std::vector<Subscript>& subscripts) {
  if (subscripts.empty()) return x;
  Selection s(x.get(), subscripts);
  if (mxIsSparse(x.get()) && s.dims().size() == 2) return sparse_selection(x.get(), s, s.dims());
  // Made first, so that a selection too large to hold fails here, as the array library's error.
  ArrayPtr out = make_like(x.get(), s.dims(), mxIsComplex(x.get()));
  s.for_each(mxGetNumberOfElements(out.get()),
             [&](std::size_t j, std::size_t source) { copy_element(x.get(), source, out.get(), j); });
  return share(std::move(out));
}

Value cell_element(const Value& c, const std::vector<Subscript>& subscripts) {
  check_cell(c.get());
  if (subscripts.empty()) throw RunError("A cell index {} needs a position.");
  Selection s(c.get(), subscripts);
  // size() multiplies the list lengths, so a huge selection is refused without walking its
  // combinations; an empty one, as in c{[]}, is refused as well.
  if (s.size() != 1)
    throw RunError("A cell index {} must select exactly one element; this one selects " + std::to_string(s.size()) +
                   ".");
  std::size_t position = 0;
  s.for_each(1, [&](std::size_t, std::size_t source) { position = source; });
  const mxArray* element = mxGetCell_730(c.get(), position);
  if (element == nullptr) return empty_double();
  return Value(c, element);  // shares the cell's ownership: no copy
}

std::vector<Value> cell_elements(const Value& c, const std::vector<Subscript>& subscripts) {
  check_cell(c.get());
  if (subscripts.empty()) throw RunError("A cell index {} needs a position.");
  Selection s(c.get(), subscripts);
  std::vector<Value> out;
  s.for_each(s.size(), [&](std::size_t, std::size_t source) {
    const mxArray* element = mxGetCell_730(c.get(), source);
    out.push_back(element == nullptr ? empty_double() : Value(c, element));
  });
  return out;
}

std::size_t end_position(const mxArray* x, std::size_t k, std::size_t count) {
  // Uses the same folding as Selection, so end is the largest position this subscript accepts when
  // reading.
  return subscript_extent(dims_of(x), k, count);
}

}  // namespace mexhost::lang
