// Built-ins that build and inspect structs: struct, fieldnames, isfield.
#include <algorithm>
#include <string>
#include <vector>

#include "builtins.h"
#include "errors.h"
#include "fields.h"
#include "mx_host.h"

namespace mexhost::lang {

namespace {

// struct(): 1-by-1 without fields; struct('f', v, 'g', w, ...): fields f, g.
// A cell value gives a struct array of the cell's shape, each element a
// cell's content; 1-by-1 cells and other values go to every element.
// struct([]): a 0-by-0 struct array without fields.
std::vector<Value> make_struct(Workspace&, std::span<const Value> args, int) {
  if (args.size() == 1 && mxIsDouble(args[0].get()) && mxGetNumberOfElements(args[0].get()) == 0) {
    const std::size_t none[2] = {0, 0};
    return {share(ArrayPtr(mxCreateStructArray_730(2, none, 0, nullptr)))};
  }
  if (args.size() % 2 != 0) throw RunError("Give the fields as name, value pairs.");
  std::vector<std::string> names;
  std::vector<const char*> name_texts;
  Dims dims{1, 1};
  for (std::size_t k = 0; k < args.size(); k += 2) {
    if (!mxIsChar(args[k].get())) throw RunError("A field name must be text.");
    const std::string name = text_of(args[k].get());
    check_field_name(name);
    if (std::find(names.begin(), names.end(), name) != names.end())
      throw RunError("The field name '" + name + "' is given twice.");
    names.push_back(name);
    const mxArray* v = args[k + 1].get();
    if (mxIsCell(v) && mxGetNumberOfElements(v) != 1) {
      const Dims shape = dims_of(v);
      if (dims != Dims{1, 1} && dims != shape) throw RunError("The cell values of struct must have one shape.");
      dims = shape;
    }
  }
  for (const std::string& n : names) name_texts.push_back(n.c_str());
  ArrayPtr s(mxCreateStructArray_730(dims.size(), dims.data(), static_cast<int>(names.size()), name_texts.data()));
  const std::size_t count = mxGetNumberOfElements(s.get());
  for (std::size_t k = 0; k < names.size(); ++k) {
    const mxArray* v = args[2 * k + 1].get();
    for (std::size_t i = 0; i < count; ++i) {
      const mxArray* element = v;
      if (mxIsCell(v)) element = mxGetCell_730(v, mxGetNumberOfElements(v) == 1 ? 0 : i);
      mxSetFieldByNumber_730(s.get(), i, static_cast<int>(k), mxDuplicateArray(element));
    }
  }
  return {share(std::move(s))};
}

std::vector<Value> fieldnames(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 1, 1);
  const mxArray* s = args[0].get();
  if (!mxIsStruct(s)) throw RunError("fieldnames takes a struct.");
  const int fields = mxGetNumberOfFields(s);
  ArrayPtr names(mxCreateCellMatrix_730(static_cast<std::size_t>(fields), 1));
  for (int f = 0; f < fields; ++f)
    mxSetCell_730(names.get(), static_cast<std::size_t>(f), mxCreateString(mxGetFieldNameByNumber(s, f)));
  return {share(std::move(names))};
}

// isfield(s, 'f'): true when s is a struct with field f; a cell of names gives one answer each.
std::vector<Value> isfield(Workspace&, std::span<const Value> args, int) {
  check_arg_count(args, 2, 2);
  const mxArray* s = args[0].get();
  const mxArray* names = args[1].get();
  auto has = [s](const mxArray* name) {
    return mxIsStruct(s) && name != nullptr && mxIsChar(name) && mxGetFieldNumber(s, text_of(name).c_str()) >= 0;
  };
  if (!mxIsCell(names)) return {logical_scalar(has(names))};
  const Dims dims = dims_of(names);
  ArrayPtr answers(mxCreateLogicalArray_730(dims.size(), dims.data()));
  for (std::size_t i = 0; i < mxGetNumberOfElements(names); ++i)
    mxGetLogicals(answers.get())[i] = has(mxGetCell_730(names, i));
  return {share(std::move(answers))};
}

constexpr BuiltinEntry kEntries[] = {
    {"struct", make_struct, 1,
     "struct(), struct('f', v, ...): a struct with those fields; a cell value makes an array; struct([]): none"},
    {"fieldnames", fieldnames, 1, "fieldnames(s): the names of s's fields, as a column cell"},
    {"isfield", isfield, 1, "isfield(s, 'f'), isfield(s, {'f', 'g'}): whether s has the fields"},
};

}  // namespace

std::span<const BuiltinEntry> struct_builtins() { return kEntries; }

}  // namespace mexhost::lang
