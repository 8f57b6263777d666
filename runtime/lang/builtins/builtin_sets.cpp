// Functions of sets: ismember, setdiff, intersect, union. Members are
// numbers (real values; every NaN distinct) or texts (a cell of texts, where
// a text beside it counts as one member).
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "builtins.h"
#include "concatenation.h"
#include "errors.h"
#include "text_codes.h"

namespace mexhost::lang {

namespace {

// The members of one argument: an array of numbers, or a cell of texts.
struct Members {
  Value source;  // what the members are copied from, of the class of the result
  std::vector<long double> numbers;
  std::vector<std::u16string> texts;
  bool text = false;

  std::size_t size() const { return text ? texts.size() : numbers.size(); }
  bool less(std::size_t a, const Members& other, std::size_t b) const {
    if (text) return texts[a] < other.texts[b];
    if (is_nan_value(numbers[a])) return false;
    return is_nan_value(other.numbers[b]) || numbers[a] < other.numbers[b];
  }
  bool same(std::size_t a, const Members& other, std::size_t b) const {
    return text ? texts[a] == other.texts[b] : numbers[a] == other.numbers[b];
  }
};

std::u16string codes_of(const mxArray* e) {
  const mxChar* codes = mxGetChars(e);
  return std::u16string(codes, codes + mxGetNumberOfElements(e));
}

// The members of x; as texts when either argument is a cell.
Members members_of(const Value& x, bool as_texts, const char* name) {
  Members m;
  m.text = as_texts;
  const mxArray* a = x.get();
  if (as_texts) {
    if (mxGetClassID(a) == mxCHAR_CLASS && mxGetM(a) <= 1) {
      m.texts.push_back(codes_of(a));
      m.source = make_cell({{x}});
      return m;
    }
    if (!is_text_cell(a)) throw RunError(std::string(name) + " takes a cell of texts beside a cell of texts.");
    for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) m.texts.push_back(codes_of(mxGetCell_730(a, i)));
    m.source = x;
    return m;
  }
  if (!is_numeric_like(mxGetClassID(a)))
    throw RunError(std::string(name) + " takes numbers or texts; this is a " + class_name_of(a) + " value.");
  if (mxIsComplex(a)) throw RunError(std::string(name) + " of complex values is not supported.");
  for (std::size_t i = 0; i < mxGetNumberOfElements(a); ++i) m.numbers.push_back(real_at(a, i));
  m.source = x;
  return m;
}

bool either_cell(std::span<const Value> args) {
  return mxGetClassID(args[0].get()) == mxCELL_CLASS || mxGetClassID(args[1].get()) == mxCELL_CLASS;
}

// The indices of m's elements in ascending order, equal ones kept in order.
std::vector<std::size_t> sorted_order(const Members& m) {
  std::vector<std::size_t> order(m.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) { return m.less(p, m, q); });
  return order;
}

// Where each element of a is found in b: the lowest index of an equal
// element of b, or none (NaN is never found).
std::vector<std::size_t> places_in(const Members& a, const Members& b) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const std::vector<std::size_t> order = sorted_order(b);
  std::vector<std::size_t> places(a.size(), kNone);
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto it = std::lower_bound(order.begin(), order.end(), i,
                               [&](std::size_t in_b, std::size_t in_a) { return b.less(in_b, a, in_a); });
    if (it != order.end() && b.same(*it, a, i) && (a.text || !is_nan_value(a.numbers[i]))) places[i] = *it;
  }
  return places;
}

// [tf, loc] = ismember(a, s): whether each element of a is in s, and the
// lowest index of it there (0 where it is not).
std::vector<Value> ismember(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  const bool texts = either_cell(args);
  const Members a = members_of(args[0], texts, "ismember");
  const Members s = members_of(args[1], texts, "ismember");
  const std::vector<std::size_t> places = places_in(a, s);
  const Dims dims = texts && mxGetClassID(args[0].get()) == mxCHAR_CLASS ? Dims{1, 1} : dims_of(args[0].get());
  ArrayPtr found = make_array(mxLOGICAL_CLASS, dims);
  ArrayPtr where = make_array(mxDOUBLE_CLASS, dims);
  for (std::size_t i = 0; i < places.size(); ++i) {
    const bool in = places[i] != static_cast<std::size_t>(-1);
    logical_data(found.get())[i] = in;
    mxGetPr(where.get())[i] = in ? static_cast<double>(places[i] + 1) : 0;
  }
  return {share(std::move(found)), share(std::move(where))};
}

// One member of a set result: element index of argument side (0 or 1).
struct Pick {
  int side;
  std::size_t index;
};

// Whether the result of a set function is a row: when the arguments that
// give it members are rows (or empty), as the function's first argument
// decides for setdiff.
bool row_result(std::span<const Value> sides) {
  bool row = true;
  for (const Value& v : sides) {
    const mxArray* a = v.get();
    const bool is_row = mxGetNumberOfDimensions_730(a) == 2 && mxGetM(a) == 1;
    row = row && (is_row || mxGetNumberOfElements(a) == 0 || mxGetClassID(a) == mxCHAR_CLASS);
  }
  return row;
}

// The members picked, distinct, sorted (or in the order picked, stable).
std::vector<Pick> distinct(const std::vector<Pick>& picks, const Members* sides[2], bool stable) {
  std::vector<std::size_t> order(picks.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  auto less = [&](std::size_t p, std::size_t q) {
    return sides[picks[p].side]->less(picks[p].index, *sides[picks[q].side], picks[q].index);
  };
  std::stable_sort(order.begin(), order.end(), less);
  std::vector<std::size_t> kept;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Pick& p = picks[order[k]];
    const bool nan = !sides[p.side]->text && is_nan_value(sides[p.side]->numbers[p.index]);
    const Pick* before = k == 0 ? nullptr : &picks[order[k - 1]];
    if (before == nullptr || nan || !sides[p.side]->same(p.index, *sides[before->side], before->index))
      kept.push_back(order[k]);
  }
  if (stable) std::sort(kept.begin(), kept.end());
  std::vector<Pick> result;
  for (std::size_t k : kept) result.push_back(picks[k]);
  return result;
}

// The set result of the picks, as a row or a column, with the indices into
// each side of its members (from 1) as further results.
std::vector<Value> set_result(const std::vector<Pick>& picks, const Members* sides[2], bool row) {
  const std::size_t n = picks.size();
  const Dims dims = row ? Dims{1, n} : Dims{n, 1};
  const Value model = sides[0]->source;
  ArrayPtr out = make_like(model.get(), dims);
  const Value other = sides[1] == nullptr || sides[0]->text ? sides[1] == nullptr ? model : sides[1]->source
                                                            : converted(sides[1]->source, mxGetClassID(model.get()));
  std::vector<double> first_index, second_index;
  for (std::size_t k = 0; k < n; ++k) {
    const Pick& p = picks[k];
    copy_element(p.side == 0 ? model.get() : other.get(), p.index, out.get(), k);
    (p.side == 0 ? first_index : second_index).push_back(static_cast<double>(p.index + 1));
  }
  auto column = [](const std::vector<double>& v) {
    ArrayPtr a = make_array(mxDOUBLE_CLASS, Dims{v.size(), 1});
    std::copy(v.begin(), v.end(), mxGetPr(a.get()));
    return share(std::move(a));
  };
  return {share(std::move(out)), column(first_index), column(second_index)};
}

bool stable_option(std::span<const Value> args, const char* name) {
  if (args.size() < 3) return false;
  const std::string option = text_argument(args[2], "The option");
  if (option != "stable" && option != "sorted")
    throw RunError(std::string(name) + " takes the options 'sorted' and 'stable'; '" + option + "' is not supported.");
  return option == "stable";
}

// [c, ia] = setdiff(a, b): the distinct members of a not in b, with c = a(ia).
std::vector<Value> setdiff(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 3);
  const bool texts = either_cell(args);
  const Members a = members_of(args[0], texts, "setdiff"), b = members_of(args[1], texts, "setdiff");
  const std::vector<std::size_t> places = places_in(a, b);
  std::vector<Pick> picks;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (places[i] == static_cast<std::size_t>(-1)) picks.push_back({0, i});
  const Members* sides[2] = {&a, &b};
  std::vector<Value> r =
      set_result(distinct(picks, sides, stable_option(args, "setdiff")), sides, row_result(args.first(1)));
  return {r[0], r[1]};
}

// [c, ia, ib] = intersect(a, b): the distinct members of both, c = a(ia) = b(ib).
std::vector<Value> intersect(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 3);
  const bool texts = either_cell(args);
  const Members a = members_of(args[0], texts, "intersect"), b = members_of(args[1], texts, "intersect");
  const std::vector<std::size_t> places = places_in(a, b);
  std::vector<Pick> picks;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (places[i] != static_cast<std::size_t>(-1)) picks.push_back({0, i});
  const Members* sides[2] = {&a, &b};
  picks = distinct(picks, sides, stable_option(args, "intersect"));
  std::vector<Value> r = set_result(picks, sides, row_result(args.first(2)));
  ArrayPtr in_b = make_array(mxDOUBLE_CLASS, Dims{picks.size(), 1});
  for (std::size_t k = 0; k < picks.size(); ++k)
    mxGetPr(in_b.get())[k] = static_cast<double>(places[picks[k].index] + 1);
  return {r[0], r[1], share(std::move(in_b))};
}

// [c, ia, ib] = union(a, b): the distinct members of either; those of a come
// from a (ia), the rest from b (ib).
std::vector<Value> set_union(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 3);
  const bool texts = either_cell(args);
  const Members a = members_of(args[0], texts, "union"), b = members_of(args[1], texts, "union");
  std::vector<Pick> picks;
  for (std::size_t i = 0; i < a.size(); ++i) picks.push_back({0, i});
  for (std::size_t i = 0; i < b.size(); ++i) picks.push_back({1, i});
  const Members* sides[2] = {&a, &b};
  return set_result(distinct(picks, sides, stable_option(args, "union")), sides, row_result(args.first(2)));
}

constexpr BuiltinEntry kEntries[] = {
    {"ismember", ismember, 2, "[tf, loc] = ismember(a, s): whether each element of a is in s, and where (0: not)"},
    {"setdiff", setdiff, 2, "[c, ia] = setdiff(a, b), setdiff(a, b, 'stable'): the members of a not in b, sorted"},
    {"intersect", intersect, 3, "[c, ia, ib] = intersect(a, b), intersect(..., 'stable'): the members of both"},
    {"union", set_union, 3, "[c, ia, ib] = union(a, b), union(..., 'stable'): the members of either, sorted"},
};

}  // namespace

std::span<const BuiltinEntry> set_builtins() { return kEntries; }

}  // namespace mexhost::lang
