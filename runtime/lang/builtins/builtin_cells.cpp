// Between cells, structs and arrays: struct2cell, cell2struct,
// deal, getfield, setfield, rmfield, iscellstr.
#include <algorithm>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "fields.h"
#include "text_codes.h"

namespace mexhost::lang {

namespace {

// Turns structs into cells and back, and reads, sets and removes struct fields by name. Elements
// moved between containers are copied with mxDuplicateArray, because a cell or struct array owns
// what is put in it and the arguments keep theirs. cell2struct and rmfield both get their names
// from field_names_of, which has checked them before an output is created. getfield and setfield
// follow a path of names instead: the first walks down it, the second walks down and then rebuilds
// the structs on the way back up.
Value cell_element(const mxArray* c, std::size_t i) {
  const mxArray* e = mxGetCell_730(c, i);
  // A cell element that was never set reads as null and stands for an empty double, so callers
  // always have an array to work with.
  return e == nullptr ? empty_double() : share(ArrayPtr(mxDuplicateArray(e)));
}

// struct2cell(s): the field values as a cell, the fields down its first
// dimension and s's dimensions after.
std::vector<Value> struct2cell(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* s = args[0].get();
  if (!mxIsStruct(s)) throw RunError("struct2cell takes a struct.");
  const auto fields = static_cast<std::size_t>(mxGetNumberOfFields(s));
  Dims dims = dims_of(s);
  if (dims.size() == 2 && dims[1] == 1) dims.pop_back();  // a column of structs gives fields-by-n
  // A 1-by-4 struct with 3 fields gives a 3-by-1-by-4 cell, while a 4-by-1 one, its trailing 1
  // dropped above, gives 3-by-4.
  dims.insert(dims.begin(), fields);
  if (dims.size() < 2) dims.push_back(1);
  ArrayPtr out(mxCreateCellArray_730(dims.size(), dims.data()));
  const std::size_t count = mxGetNumberOfElements(s);
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t f = 0; f < fields; ++f) {
      const mxArray* v = mxGetFieldByNumber_730(s, i, static_cast<int>(f));
      // Fields vary fastest, so with 3 fields the second field of the third struct goes to 1 + 2 *
      // 3 = 7. A field that was never set becomes an empty double rather than an empty slot.
      mxSetCell_730(out.get(), f + i * fields,
                    v == nullptr ? mxCreateDoubleMatrix_730(0, 0, mxREAL) : mxDuplicateArray(v));
    }
  return {share(std::move(out))};
}

// The field names a cell or a char matrix gives, each checked.
std::vector<std::string> field_names_of(const mxArray* names) {
  std::vector<std::string> result;
  if (is_text_cell(names)) {
    for (std::size_t i = 0; i < mxGetNumberOfElements(names); ++i) result.push_back(text_of(mxGetCell_730(names, i)));
  } else if (mxIsChar(names) && mxGetNumberOfDimensions_730(names) == 2) {
    const std::size_t m = mxGetM(names), n = mxGetN(names);
    const mxChar* codes = mxGetChars(names);
    // Characters are stored column by column, so row i is picked out in steps of m. Trailing
    // blanks are dropped because rows of a char matrix are padded to one length: the rows 'ab '
    // and 'xyz' give the names ab and xyz.
    for (std::size_t i = 0; i < m; ++i) {
      std::u16string row;
      for (std::size_t j = 0; j < n; ++j) row += codes[i + j * m];
      while (!row.empty() && row.back() == u' ') row.pop_back();
      result.push_back(text_of(code_row(row).get()));
    }
  } else {
    throw RunError("The field names must be text or a cell of texts.");
  }
  for (const std::string& name : result) check_field_name(name);
  // Each name is sought only among those before it, so a name does not match itself. rmfield
  // relies on this check, since a repeated name would no longer be found once its field was
  // removed.
  for (std::size_t k = 0; k < result.size(); ++k)
    if (std::find(result.begin(), result.begin() + static_cast<long>(k), result[k]) !=
        result.begin() + static_cast<long>(k))
      throw RunError("The field name '" + result[k] + "' is given twice.");
  return result;
}

// cell2struct(c, fields, dim): a struct array from a matrix of cells, the
// fields along dimension dim of c and one struct per line of the other.
std::vector<Value> cell2struct(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 3);
  const mxArray* c = args[0].get();
  if (!mxIsCell(c) || mxGetNumberOfDimensions_730(c) > 2) throw RunError("cell2struct takes a cell of two dimensions.");
  const std::vector<std::string> names = field_names_of(args[1].get());
  // dim counts from 0 in the code; the message below adds 1 to it again.
  const std::size_t dim = args.size() == 3 ? dimension_argument(args[2]) : 0;
  if (dim > 1) throw RunError("cell2struct takes the fields along dimension 1 or 2.");
  const std::size_t m = mxGetM(c), n = mxGetN(c);
  // For a 2-by-5 cell, dim 0 needs 2 names and makes 5 structs, and dim 1 needs 5 names and makes
  // 2.
  const std::size_t along = dim == 0 ? m : n, count = dim == 0 ? n : m;
  if (along != names.size())
    throw RunError("cell2struct was given " + std::to_string(names.size()) + " field names for " +
                   std::to_string(along) + " values along dimension " + std::to_string(dim + 1) + ".");
  // These pointers borrow the characters of names, which must stay unchanged until the struct has
  // been created.
  std::vector<const char*> texts;
  for (const std::string& name : names) texts.push_back(name.c_str());
  ArrayPtr out(mxCreateStructMatrix_730(count, 1, static_cast<int>(texts.size()), texts.data()));
  for (std::size_t k = 0; k < count; ++k)
    for (std::size_t f = 0; f < along; ++f) {
      // With m = 2, dim 0 finds field 1 of struct 3 at 1 + 3 * 2 = 7, and dim 1 finds field 3 of
      // struct 1 at that same index. The copy from cell_element belongs to its Value, so another
      // is made for the struct to own.
      const std::size_t at = dim == 0 ? f + k * m : k + f * m;
      mxSetFieldByNumber_730(out.get(), k, static_cast<int>(f), mxDuplicateArray(cell_element(c, at).get()));
    }
  return {share(std::move(out))};
}

// [a, b, ...] = deal(x): x to each; [a, b, ...] = deal(x, y, ...): one each.
std::vector<Value> deal(Workspace&, std::span<const Value> args, int nlhs) {
  check_arg_count(args, 1, static_cast<std::size_t>(-1));
  // A call that asks for no result still produces one.
  const std::size_t outputs = static_cast<std::size_t>(std::max(nlhs, 1));
  if (args.size() == 1) return std::vector<Value>(outputs, args[0]);
  // The counts must match exactly, so two values for one result fail just as one too few does.
  if (args.size() != outputs)
    throw RunError("deal was given " + std::to_string(args.size()) + " values for " + std::to_string(outputs) +
                   " results; give one, or one for each.");
  return {args.begin(), args.end()};
}

// getfield(s, 'a', 'b', ...): s.a.b...
std::vector<Value> getfield(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, static_cast<std::size_t>(-1));
  Value v = args[0];
  for (std::size_t k = 1; k < args.size(); ++k) v = field_of(v, field_name(args[k]));
  return {v};
}

// setfield(s, 'a', ..., v): s with s.a... = v, the structs on the way made
// where they are missing.
std::vector<Value> setfield(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 3, static_cast<std::size_t>(-1));
  // path[k] is the struct in which names[k] is set, so path is one entry longer than names and
  // ends with the old value of the last field. A null entry marks a level that is missing or whose
  // parent is no struct, and every level below it is null too.
  std::vector<Value> path{args[0]};
  std::vector<std::string> names;
  for (std::size_t k = 1; k + 1 < args.size(); ++k) {
    names.push_back(field_name(args[k]));
    // outer refers into path, so it may be used only until push_back adds the next entry, which
    // can move the elements.
    const Value& outer = path.back();
    path.push_back(outer != nullptr && mxIsStruct(outer.get()) && has_field(outer, names.back())
                       ? field_of(outer, names.back())
                       : nullptr);
  }
  Value v = args.back();
  // Works from the innermost struct outwards: setfield(s, 'a', 'b', 7) first sets b in s.a, then
  // sets that result as a in s. Testing k before lowering it lets the unsigned counter stop after
  // 0.
  for (std::size_t k = names.size(); k-- > 0;) v = with_field(path[k], names[k], v);
  return {v};
}

// rmfield(s, 'f'), rmfield(s, {'f', 'g'}): s without those fields, each of which it must have.
std::vector<Value> rmfield(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  const mxArray* s = args[0].get();
  if (!mxIsStruct(s)) throw RunError("rmfield takes a struct.");
  const std::vector<std::string> names = field_names_of(args[1].get());
  // All names are looked up before the struct is copied, so a missing one fails without any field
  // having been removed.
  for (const std::string& name : names)
    if (mxGetFieldNumber(s, name.c_str()) < 0) throw RunError("The struct has no field '" + name + "' to remove.");
  ArrayPtr out(mxDuplicateArray(s));
  // Removing a field renumbers those after it, so each number is looked up afresh in the copy. The
  // names exist and are distinct by now, so no lookup comes back negative.
  for (const std::string& name : names) mxRemoveField(out.get(), mxGetFieldNumber(out.get(), name.c_str()));
  return {share(std::move(out))};
}

// iscellstr(c): whether c is a cell whose every element is text.
std::vector<Value> iscellstr(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  return {logical_scalar(is_text_cell(args[0].get()))};
}

// deal alone is entered with kManyOutputs, because the length of its result follows nlhs; the
// others return one value.
constexpr BuiltinEntry kEntries[] = {
    {"struct2cell", struct2cell, 1, "struct2cell(s): the field values as a cell, one row per field"},
    {"cell2struct", cell2struct, 1, "cell2struct(c, fields, dim): a struct array, the fields along dimension dim of c"},
    {"deal", deal, kManyOutputs, "[a, b, ...] = deal(x), deal(x, y, ...): x to every result, or one value each"},
    {"getfield", getfield, 1, "getfield(s, 'f'), getfield(s, 'a', 'b'): s.f, s.a.b"},
    {"setfield", setfield, 1, "setfield(s, 'f', v), setfield(s, 'a', 'b', v): s with s.f (s.a.b) set to v"},
    {"rmfield", rmfield, 1, "rmfield(s, 'f'), rmfield(s, {'f', 'g'}): s without those fields"},
    {"iscellstr", iscellstr, 1, "iscellstr(c): whether c is a cell of texts"},
};

}  // namespace

std::span<const BuiltinEntry> cell_builtins() { return kEntries; }

}  // namespace mexhost::lang
