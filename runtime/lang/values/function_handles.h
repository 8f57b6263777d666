// Function handles: "@name" and "@(x) expr". A handle is a 1-by-1 array of
// class function_handle whose payload (opaque to the array library) is what
// it calls, so every copy of the array, in a cell, a struct or a plug-in's
// hands, calls the same.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "syntax_tree.h"
#include "value.h"

namespace mexhost::lang {

struct CodeFile;

struct FunctionHandle {
  std::string name;                     // @name: the function named; empty for an anonymous function
  std::vector<std::string> parameters;  // of an anonymous function
  std::shared_ptr<const Expr> body;     // of an anonymous function
  Variables captured;                   // the body's other names that were variables when it was made
  std::string text;                     // as func2str gives it: "sin", "@(x)x.^2"
  // The function file it was made in, whose local functions it still
  // reaches wherever it is called; null outside one.
  std::shared_ptr<const CodeFile> file;
};

Value make_function_handle(std::shared_ptr<const FunctionHandle> handle);

bool is_function_handle(const mxArray* a);
// What a calls; null for any other array. Valid while a lives.
const FunctionHandle* function_handle_of(const mxArray* a);
inline const FunctionHandle* function_handle_of(const Value& v) { return function_handle_of(v.get()); }

// The text display and func2str show: "@sin", "@(x)x.^2".
std::string handle_text(const FunctionHandle& h);

}  // namespace mexhost::lang
