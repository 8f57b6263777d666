#include "assignment.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "errors.h"
#include "sparse_values.h"

namespace mexhost::lang {

namespace {

bool is_empty_matrix(const mxArray* a) {
  return a == nullptr ||
         (mxGetClassID(a) == mxDOUBLE_CLASS && mxGetNumberOfDimensions_730(a) == 2 && mxGetM(a) == 0 && mxGetN(a) == 0);
}

// The class of x once v is written into it.
mxClassID assigned_class(const mxArray* x, const mxArray* v) {
  const mxClassID cv = mxGetClassID(v);
  if (is_empty_matrix(x)) return cv;
  const mxClassID cx = mxGetClassID(x);
  if (cx == cv) return cx;
  if (cx == mxCELL_CLASS)
    throw RunError(std::string("A ") + class_name(cv) +
                   " value cannot be stored with () into a cell: write c(i) = {value}, or c{i} = value.");
  if (cv == mxCELL_CLASS || !is_numeric_like(cv) || !is_numeric_like(cx))
    throw RunError(std::string("A ") + class_name(cv) + " value cannot be stored into a " + class_name(cx) + " array.");
  if (is_integer_class(cx)) return cx;
  if (is_integer_class(cv)) return cv;
  if (cx == mxSINGLE_CLASS || cv == mxSINGLE_CLASS) return mxSINGLE_CLASS;
  return mxDOUBLE_CLASS;
}

// Where the subscripts put their elements, and the shape that makes.
struct Placement {
  Dims dims;                                    // of the result
  std::vector<std::vector<std::size_t>> lists;  // positions of each subscript
  std::vector<std::size_t> strides;             // of each subscript in the result
  std::size_t count = 1;                        // positions selected
  bool grows = false;
};

Placement linear_placement(const Dims& old, std::size_t numel, const Subscript& s) {
  Placement p;
  p.lists.push_back(subscript_positions(s, numel, 0, 1, true));
  std::size_t reach = 0;
  for (std::size_t i : p.lists[0]) reach = std::max(reach, i + 1);
  p.dims = old;
  if (reach > numel) {
    p.grows = true;
    if (old.size() == 2 && old[0] == 1)
      p.dims = {1, reach};
    else if (old.size() == 2 && old[1] == 1 && old[0] > 1)
      p.dims = {reach, 1};
    else if (numel == 0)
      p.dims = {1, reach};
    else
      throw RunError("A linear index past the end can grow only a vector; give a subscript for each dimension.");
  }
  p.strides = {1};
  p.count = p.lists[0].size();
  return p;
}

Placement placement(const mxArray* x, const std::vector<Subscript>& subscripts, const mxArray* v) {
  const Dims old = x == nullptr ? Dims{0, 0} : dims_of(x);
  const std::size_t count = subscripts.size();
  if (count == 1) return linear_placement(old, x == nullptr ? 0 : mxGetNumberOfElements(x), subscripts[0]);
  bool trailing_ones = true;  // the dimensions the last subscript folds are all 1
  for (std::size_t j = count; j < old.size(); ++j) trailing_ones = trailing_ones && old[j] == 1;
  const Dims v_dims = dims_of(v);
  Placement p;
  Dims extents;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t extent = subscript_extent(old, k, count);
    std::vector<std::size_t> list;
    if (subscripts[k].all && extent == 0 && !is_scalar(v)) {
      // ":" over an empty dimension takes its size from the value.
      const std::size_t size = k < v_dims.size() ? v_dims[k] : 1;
      for (std::size_t i = 0; i < size; ++i) list.push_back(i);
    } else {
      list = subscript_positions(subscripts[k], extent, k, count, true);
    }
    std::size_t reach = extent;
    for (std::size_t i : list) reach = std::max(reach, i + 1);
    if (reach != extent) {
      p.grows = true;
      if (k + 1 == count && !trailing_ones)
        throw RunError("The last subscript spans several dimensions and cannot grow them; give a subscript for each.");
    }
    extents.push_back(reach);
    p.count *= list.size();
    p.lists.push_back(std::move(list));
  }
  // The elements beyond the subscripts' dimensions would have no place in
  // the grown shape.
  if (p.grows && !trailing_ones)
    throw RunError("The array has more dimensions than subscripts and cannot grow; give a subscript for each.");
  if (old.size() > count && !p.grows) {
    p.dims = old;
  } else {
    p.dims = extents;
    while (p.dims.size() > 2 && p.dims.back() == 1) p.dims.pop_back();
  }
  std::size_t stride = 1;
  for (std::size_t e : extents) {
    p.strides.push_back(stride);
    stride *= e;
  }
  return p;
}

// Calls visit(j, position) for the j-th position selected, first subscript
// fastest. Ctrl-C stops it only where interruptible: a write in place runs
// to its end, so that it never leaves the array half-written.
template <typename Visit>
void for_each_position(const Placement& p, bool interruptible, Visit visit) {
  if (p.count == 0) return;
  std::vector<std::size_t> at(p.lists.size(), 0);
  InterruptPoll poll;
  for (std::size_t j = 0; j < p.count; ++j) {
    std::size_t linear = 0;
    for (std::size_t k = 0; k < p.lists.size(); ++k) linear += p.lists[k][at[k]] * p.strides[k];
    visit(j, linear);
    if (interruptible) poll.tick();
    for (std::size_t k = 0; k < p.lists.size() && ++at[k] == p.lists[k].size(); ++k) at[k] = 0;
  }
}

// Calls visit(i, position) for each element i of x, with its position in
// an array of the grown shape new_dims, each at the same subscripts.
template <typename Visit>
void for_each_grown(const mxArray* x, const Dims& new_dims, Visit visit) {
  Dims old = dims_of(x);
  const std::size_t n = mxGetNumberOfElements(x);
  if (n == 0) return;
  Dims grown = new_dims;
  grown.resize(std::max(grown.size(), old.size()), 1);
  old.resize(grown.size(), 1);
  std::vector<std::size_t> at(old.size(), 0);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t linear = 0, stride = 1;
    for (std::size_t k = 0; k < old.size(); ++k) {
      linear += at[k] * stride;
      stride *= grown[k];
    }
    visit(i, linear);
    for (std::size_t k = 0; k < old.size() && ++at[k] == old[k]; ++k) at[k] = 0;
  }
}

// Whether x's elements keep their linear positions in the grown shape: the
// dimensions before the first that grows are the same, and x spans none
// after it (a vector growing along itself, a matrix gaining columns).
bool grows_at_its_end(const mxArray* x, const Dims& new_dims) {
  Dims old = dims_of(x);
  Dims grown = new_dims;
  grown.resize(std::max(grown.size(), old.size()), 1);
  old.resize(grown.size(), 1);
  std::size_t k = 0;
  while (k < old.size() && old[k] == grown[k]) ++k;
  for (++k; k < old.size(); ++k)
    if (old[k] != 1) return false;
  return true;
}

// The elements of x into the grown array to, each at the same subscripts.
void copy_grown(const mxArray* x, mxArray* to, const Dims& new_dims) {
  const std::size_t n = mxGetNumberOfElements(x);
  const mxClassID c = mxGetClassID(x);
  if (c == mxGetClassID(to) && c != mxCELL_CLASS && c != mxSTRUCT_CLASS && !mxIsSparse(x) &&
      mxIsComplex(x) == mxIsComplex(to) && grows_at_its_end(x, new_dims)) {
    // Numbers in one run: a loop growing x(end + 1) copies x each time.
    const std::size_t bytes = n * mxGetElementSize(x);
    if (bytes == 0) return;
    std::memcpy(mxGetData(to), mxGetData(x), bytes);
    if (mxIsComplex(x)) std::memcpy(mxGetImagData(to), mxGetImagData(x), bytes);
    return;
  }
  for_each_grown(x, new_dims, [&](std::size_t i, std::size_t linear) {
    if (c == mxCELL_CLASS || c == mxGetClassID(to))
      copy_element(x, i, to, linear);
    else
      set_element(to, linear, real_at(x, i), imag_at(x, i));
  });
}

// The elements of a cell or struct array x, which nothing else holds, moved
// into the grown array to of its class and fields, except the one at
// position skip, which a store has already filled.
void move_grown(mxArray* x, mxArray* to, const Dims& new_dims, std::size_t skip) {
  const bool cell = mxGetClassID(x) == mxCELL_CLASS;
  const int fields = cell ? 0 : mxGetNumberOfFields(x);
  for_each_grown(x, new_dims, [&](std::size_t i, std::size_t linear) {
    if (linear == skip) return;
    // Taken out of x first: an array is stored in one place at a time.
    if (cell) {
      mxArray* element = mxGetCell_730(x, i);
      mxSetCell_730(x, i, nullptr);
      mxSetCell_730(to, linear, element);
      return;
    }
    for (int f = 0; f < fields; ++f) {
      mxArray* value = mxGetFieldByNumber_730(x, i, f);
      mxSetFieldByNumber_730(x, i, f, nullptr);
      mxSetFieldByNumber_730(to, linear, f, value);
    }
  });
}

// Element from of struct v becomes element position of to: v's fields are
// added to to, and to's other fields emptied there.
// The copies are made before to changes, so that running out of memory
// leaves it as it was.
void store_struct(const mxArray* v, std::size_t from, mxArray* to, std::size_t position) {
  const int v_fields = mxGetNumberOfFields(v);
  std::vector<ArrayPtr> copies;
  for (int f = 0; f < v_fields; ++f) {
    const mxArray* value = mxGetFieldByNumber_730(v, from, f);
    copies.emplace_back(value == nullptr ? nullptr : mxDuplicateArray(value));
  }
  for (int f = 0; f < v_fields; ++f) mxAddField(to, mxGetFieldNameByNumber(v, f));
  const int count = mxGetNumberOfFields(to);
  for (int f = 0; f < count; ++f) {
    const int in_v = mxGetFieldNumber(v, mxGetFieldNameByNumber(to, f));
    mxArray* old = mxGetFieldByNumber_730(to, position, f);
    mxSetFieldByNumber_730(to, position, f, in_v < 0 ? nullptr : copies[static_cast<std::size_t>(in_v)].release());
    destroy_host_array(old);
  }
}

void store(const mxArray* v, std::size_t from, mxArray* to, std::size_t position) {
  if (mxGetClassID(to) == mxSTRUCT_CLASS) return store_struct(v, from, to, position);
  if (mxGetClassID(to) == mxCELL_CLASS) {
    mxArray* old = mxGetCell_730(to, position);
    const mxArray* element = mxGetCell_730(v, from);
    mxSetCell_730(to, position, element == nullptr ? nullptr : mxDuplicateArray(element));
    destroy_host_array(old);
    return;
  }
  set_element(to, position, real_at(v, from), imag_at(v, from));
}

// The elements of v, which must be one or one for each position.
std::size_t values_for(const Placement& p, const mxArray* v) {
  const std::size_t nv = mxGetNumberOfElements(v);
  if (nv != 1 && nv != p.count)
    throw RunError("The left side selects " + std::to_string(p.count) + (p.count == 1 ? " element" : " elements") +
                   " and the right side holds " + std::to_string(nv) +
                   "; they must agree, or the right side be one element.");
  return nv;
}

Value assign(Value&& x, const std::vector<Subscript>& subscripts, const Value& v, bool one_element) {
  if (subscripts.empty()) throw RunError("An assignment into x() needs a subscript.");
  const mxArray* px = x.get();
  const Placement p = placement(px, subscripts, v.get());
  if (one_element && p.count != 1)
    throw RunError("A cell index {} must select exactly one element; this one selects " + std::to_string(p.count) +
                   ".");
  const std::size_t nv = values_for(p, v.get());
  const mxClassID c = assigned_class(px, v.get());
  const bool complex = (px != nullptr && mxIsComplex(px) && !is_empty_matrix(px)) || mxIsComplex(v.get());
  // In place only where no store can fail half-way: numbers are set, and a
  // cell or struct element takes a copy made before it changes.
  const bool in_place = px != nullptr && x.use_count() == 1 && !p.grows && mxGetClassID(px) == c &&
                        mxIsComplex(px) == complex && ((c != mxCELL_CLASS && c != mxSTRUCT_CLASS) || p.count == 1);
  // One element stored into a cell or struct array that grows and that the
  // caller alone holds (c{end + 1} = v, s(k).f = v in a loop): the store is
  // made first, into the new array, and only then are x's elements moved
  // there, not copied; a failed store leaves x as it was.
  // (Not while a plug-in's call is open, where an element taken out of an
  // array is given to the call.)
  const bool move = px != nullptr && x.use_count() == 1 && p.grows && p.count == 1 && mxGetClassID(px) == c &&
                    (c == mxCELL_CLASS || c == mxSTRUCT_CLASS) && !call_open();
  ArrayPtr made;
  mxArray* target = nullptr;
  if (in_place) {
    target = const_cast<mxArray*>(px);  // the caller held the only reference
  } else {
    const bool x_is_model = px != nullptr && mxGetClassID(px) == mxSTRUCT_CLASS;
    made = c == mxSTRUCT_CLASS ? make_like(x_is_model ? px : v.get(), p.dims) : make_array(c, p.dims, complex);
    target = made.get();
    if (px != nullptr && !is_empty_matrix(px) && !move) copy_grown(px, target, p.dims);
  }
  std::size_t stored_at = 0;
  for_each_position(p, !in_place, [&](std::size_t j, std::size_t position) {
    store(v.get(), nv == 1 ? 0 : j, target, position);
    stored_at = position;
  });
  if (move) move_grown(const_cast<mxArray*>(px), target, p.dims, stored_at);
  return in_place ? std::move(x) : share(std::move(made));
}

// What a deletion from a sparse matrix made of its full form: sparse again
// where it can be (a double or logical matrix).
Value kept_sparse(const Value& a) {
  const mxArray* p = a.get();
  if ((!mxIsDouble(p) && !mxIsLogical(p)) || mxGetNumberOfDimensions_730(p) > 2) return a;
  return sparse_of(a);
}

// x(subscripts) = v for a sparse x: its stored values and the new ones make
// a sparse matrix again, never its full form (which a large one may not
// fit in memory for). A result of another class, or of more dimensions, is full.
Value assign_sparse(const Value& x, const std::vector<Subscript>& subscripts, const Value& v) {
  const mxArray* px = x.get();
  const Placement p = placement(px, subscripts, v.get());
  const mxClassID c = assigned_class(px, v.get());
  if ((c != mxDOUBLE_CLASS && c != mxLOGICAL_CLASS) || p.dims.size() > 2)
    return assign(full_of(x), subscripts, v, false);
  const std::size_t nv = values_for(p, v.get());
  const std::size_t m = p.dims[0];
  std::map<std::size_t, std::pair<long double, long double>> values;  // by linear position in the result
  for (const SparseEntry& e : sparse_entries(px)) values[e.row + e.column * m] = {e.re, e.im};
  for_each_position(p, true, [&](std::size_t j, std::size_t position) {
    const std::size_t from = nv == 1 ? 0 : j;
    values[position] = {real_at(v.get(), from), imag_at(v.get(), from)};
  });
  std::vector<SparseEntry> entries;
  bool complex = false;
  for (const auto& [position, value] : values) {
    const auto [re, im] = value;
    if (re == 0 && im == 0) continue;  // NaN is kept
    entries.push_back({position % m, position / m, re, im});
    complex = complex || im != 0;
  }
  return sparse_from_entries(c, complex, m, p.dims[1], entries);
}

// Whether subscript k covers every position of its extent.
bool covers(const Subscript& s, std::size_t extent, std::size_t k, std::size_t count) {
  if (s.all) return true;
  std::vector<bool> seen(extent, false);
  for (std::size_t i : subscript_positions(s, extent, k, count, false)) seen[i] = true;
  return std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
}

// x(i, :) = [] or x(:, j) = [] for a sparse x, from its stored values,
// never its full form; a linear deletion goes through the full form.
Value delete_sparse(const Value& x, const std::vector<Subscript>& subscripts) {
  if (subscripts.size() != 2) return kept_sparse(delete_part(full_of(x), subscripts));
  const mxArray* px = x.get();
  const Dims old = dims_of(px);
  Dims view{subscript_extent(old, 0, 2), subscript_extent(old, 1, 2)};
  std::size_t along = 2;  // the one subscript that does not cover its dimension
  for (std::size_t k = 0; k < 2; ++k) {
    if (covers(subscripts[k], view[k], k, 2)) continue;
    if (along != 2) throw RunError("Deleting needs every subscript but one to be ':'.");
    along = k;
  }
  std::vector<bool> removed(along == 2 ? view[0] : view[along], along == 2);
  if (along != 2)
    for (std::size_t i : subscript_positions(subscripts[along], view[along], along, 2, false)) removed[i] = true;
  if (along == 2) along = 0;
  std::vector<std::size_t> renumbered(removed.size());  // each kept index's place in the result
  std::size_t kept = 0;
  for (std::size_t i = 0; i < removed.size(); ++i) renumbered[i] = removed[i] ? 0 : kept++;
  if (kept == view[along]) return x;
  std::vector<SparseEntry> entries;
  for (SparseEntry e : sparse_entries(px)) {
    std::size_t& index = along == 0 ? e.row : e.column;
    if (removed[index]) continue;
    index = renumbered[index];
    entries.push_back(e);
  }
  view[along] = kept;
  return sparse_from_entries(mxGetClassID(px), mxIsComplex(px), view[0], view[1], entries);
}

}  // namespace

Value assign_part(Value&& x, const std::vector<Subscript>& subscripts, const Value& v) {
  if (x != nullptr && mxIsSparse(x.get())) return assign_sparse(x, subscripts, v);
  return assign(std::move(x), subscripts, v, false);
}

Value assign_cell_element(Value&& c, const std::vector<Subscript>& subscripts, const Value& v) {
  if (c != nullptr && !is_empty_matrix(c.get()) && mxGetClassID(c.get()) != mxCELL_CLASS)
    throw RunError(std::string("Braces {} assign into a cell; this is a ") + class_name_of(c.get()) + " array.");
  const std::size_t one[2] = {1, 1};
  ArrayPtr holder = make_array(mxCELL_CLASS, one);
  mxSetCell_730(holder.get(), 0, mxDuplicateArray(v.get()));
  if (c == nullptr || is_empty_matrix(c.get())) {
    const std::size_t none[2] = {0, 0};
    return assign(share(make_array(mxCELL_CLASS, none)), subscripts, share(std::move(holder)), true);
  }
  return assign(std::move(c), subscripts, share(std::move(holder)), true);
}

Value delete_part(const Value& x, const std::vector<Subscript>& subscripts) {
  if (x == nullptr) return empty_double();
  if (mxIsSparse(x.get())) return delete_sparse(x, subscripts);
  const mxArray* px = x.get();
  const Dims old = dims_of(px);
  const std::size_t count = subscripts.size();
  const std::size_t numel = mxGetNumberOfElements(px);
  if (count == 1) {
    std::vector<bool> removed(numel, false);
    for (std::size_t i : subscript_positions(subscripts[0], numel, 0, 1, false)) removed[i] = true;
    const std::size_t left = static_cast<std::size_t>(std::count(removed.begin(), removed.end(), false));
    if (left == numel) return x;
    const bool column = old.size() == 2 && old[1] == 1;
    const Dims dims = subscripts[0].all ? Dims{0, 0} : column ? Dims{left, 1} : Dims{1, left};
    ArrayPtr out = make_like(px, dims, mxIsComplex(px));
    for (std::size_t i = 0, j = 0; i < numel; ++i)
      if (!removed[i]) copy_element(px, i, out.get(), j++);
    return share(std::move(out));
  }
  Dims view;
  for (std::size_t k = 0; k < count; ++k) view.push_back(subscript_extent(old, k, count));
  std::size_t along = count;  // the one subscript that does not cover its dimension
  for (std::size_t k = 0; k < count; ++k) {
    if (covers(subscripts[k], view[k], k, count)) continue;
    if (along != count) throw RunError("Deleting needs every subscript but one to be ':'.");
    along = k;
  }
  std::vector<bool> removed(along == count ? view[0] : view[along], along == count);
  if (along != count)
    for (std::size_t i : subscript_positions(subscripts[along], view[along], along, count, false)) removed[i] = true;
  if (along == count) along = 0;
  Dims dims = view;
  dims[along] = static_cast<std::size_t>(std::count(removed.begin(), removed.end(), false));
  if (dims[along] == view[along]) return x;
  ArrayPtr out = make_like(px, dims, mxIsComplex(px));
  std::vector<std::size_t> at(count, 0);
  for (std::size_t i = 0, j = 0; i < numel; ++i) {
    if (!removed[at[along]]) copy_element(px, i, out.get(), j++);
    for (std::size_t k = 0; k < count && ++at[k] == view[k]; ++k) at[k] = 0;
  }
  return share(std::move(out));
}

}  // namespace mexhost::lang
