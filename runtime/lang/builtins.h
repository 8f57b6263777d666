// The functions built into the language, found by name before plug-ins.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "value.h"
#include "workspace.h"

namespace mexhost::lang {

// Gives back its results (at least nlhs of them when it can, else fewer, and
// the caller refuses the call); throws RunError on failure.
using Builtin = std::vector<Value> (*)(Workspace& ws, std::span<const Value> args, int nlhs);

struct BuiltinEntry {
  std::string_view name;
  Builtin function;
};

Builtin find_builtin(std::string_view name);  // null when there is none

// Shared by the built-ins: argument counts and size lists.
void check_arg_count(std::span<const Value> args, std::size_t least, std::size_t most);
// zeros(n), zeros(m, n, ...), zeros([m n ...]); negative sizes count as 0.
Dims size_arguments(std::span<const Value> args);
// A class name given as text, such as 'int8'; throws for anything else.
mxClassID class_named(const mxArray* text);

// The groups of built-ins, each a table in its own file.
std::span<const BuiltinEntry> class_builtins();    // double, single, int8..uint64, logical, char, cell
std::span<const BuiltinEntry> array_builtins();    // zeros, ones, rand, reshape
std::span<const BuiltinEntry> query_builtins();    // size, numel, class, isequal
std::span<const BuiltinEntry> session_builtins();  // disp, clear, exportfigures, constants
std::span<const BuiltinEntry> struct_builtins();   // struct, fieldnames, isfield

}  // namespace mexhost::lang
