// The functions built into the language, found by name before plug-ins.
#pragma once

#include <cstdio>
#include <span>
#include <string>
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
  int outputs;            // the most results it gives; a call asking for more is refused before it runs
  std::string_view help;  // what help NAME says: the forms of the call and what it gives
};

constexpr int kManyOutputs = 1 << 16;  // size: one result per dimension asked for

const BuiltinEntry* find_builtin(std::string_view name);  // null when there is none
std::vector<std::string_view> builtin_names();            // every built-in, in table order

// Shared by the built-ins: argument counts and size lists.
void check_arg_count(std::span<const Value> args, std::size_t least, std::size_t most);
// zeros(n), zeros(m, n, ...), zeros([m n ...]); negative sizes count as 0.
Dims size_arguments(std::span<const Value> args);
// An array of the sizes given (as size_arguments takes them), of double or
// of the class named by a last text argument, every element value.
Value filled_array(std::span<const Value> args, long double value);
// A class name given as text, such as 'int8'; throws for anything else.
mxClassID class_named(const mxArray* text);
// The text an argument holds; throws naming what it should be.
std::string text_argument(const Value& v, const std::string& what);
// A file or folder name the argument holds, as the system's bytes
// (file_names.h); throws as text_argument does.
std::string file_name_argument(const Value& v, const std::string& what);
// A data file's name as given, with ".mat" added when it has no extension.
std::string data_file_name(const std::string& given);
// Writes bytes to a file fopen opened, by its identifier (throws for any
// other); gives how many its stream took. A failed write is kept, with the
// system's reason, for ferror, and makes fclose give -1.
std::size_t write_to_file(Workspace& ws, const Value& fid, std::string_view bytes);
// A dimension number from 1, as a zero-based index.
std::size_t dimension_argument(const Value& v);

// The groups of built-ins, each a table in its own file.
std::span<const BuiltinEntry> class_builtins();       // double, single, int8..uint64, logical, char, cell, ...
std::span<const BuiltinEntry> array_builtins();       // zeros, ones, eye, rand, rng, linspace, reshape, repmat
std::span<const BuiltinEntry> query_builtins();       // size, numel, class, isequal, is* tests, exist
std::span<const BuiltinEntry> elementary_builtins();  // abs, sqrt, exp, log, sin, cos, rounding, real, imag, mod, rem
std::span<const BuiltinEntry> reduction_builtins();   // sum, prod, cumsum, max, min, any, all, find
std::span<const BuiltinEntry> statistics_builtins();  // mean, median, std, var, diff
std::span<const BuiltinEntry> ordering_builtins();    // sort, unique, fliplr, flipud, circshift
std::span<const BuiltinEntry> layout_builtins();      // diag, triu, tril, cat, permute, squeeze, meshgrid, ...
std::span<const BuiltinEntry> set_builtins();         // ismember, setdiff, intersect, union
std::span<const BuiltinEntry> decomposition_builtins();  // eig, svd, chol, lu, qr, pinv, null (LAPACK)
std::span<const BuiltinEntry> polynomial_builtins();   // conv, polyval, polyfit, roots, trapz, interp1, cov, histc, ...
std::span<const BuiltinEntry> matrix_builtins();       // magic, kron, trace, dot, cross, norm, det, inv, rank
std::span<const BuiltinEntry> text_builtins();         // num2str, mat2str, sprintf, fprintf
std::span<const BuiltinEntry> string_builtins();       // strcmp and kin, upper, lower, strtrim, strsplit, strjoin, ...
std::span<const BuiltinEntry> text_search_builtins();  // findstr, strmatch, contains, deblank, cellstr, fullfile, ...
std::span<const BuiltinEntry> regexp_builtins();       // regexp, regexpi, regexprep
std::span<const BuiltinEntry> data_file_builtins();    // save, load
std::span<const BuiltinEntry> text_file_builtins();    // fopen, fclose, fgetl, fread, fwrite, fileread, cd, dir, ...
std::span<const BuiltinEntry> function_call_builtins();   // feval, cellfun, arrayfun
std::span<const BuiltinEntry> error_builtins();           // error, warning, assert, lasterr, lastwarn
std::span<const BuiltinEntry> operator_builtins();        // plus, mtimes, mldivide, eq, not, horzcat, ...
std::span<const BuiltinEntry> sparse_builtins();          // sparse, full, issparse, nnz, nonzeros, transpose
std::span<const BuiltinEntry> cell_builtins();            // struct2cell, cell2struct, deal, getfield, rmfield, ...
std::span<const BuiltinEntry> struct_builtins();          // struct, fieldnames, isfield
std::span<const BuiltinEntry> display_builtins();         // disp, format, clc
std::span<const BuiltinEntry> workspace_builtins();       // clear, who, whos, global, persistent
std::span<const BuiltinEntry> help_builtins();            // help, which
std::span<const BuiltinEntry> session_builtins();         // exit, quit
std::span<const BuiltinEntry> eval_builtins();            // eval, evalin, assignin, mfilename, narginchk, nargchk
std::span<const BuiltinEntry> system_builtins();          // addpath, rmpath, path, mkdir, isfile, system, clock, ...
std::span<const BuiltinEntry> number_builtins();          // eps, realmax, intmax, xor, bitand, bitshift, idivide, ...
std::span<const BuiltinEntry> scanning_builtins();        // sscanf, fscanf, str2num
std::span<const BuiltinEntry> sparse_maker_builtins();    // speye, sprand, sprandn
std::span<const BuiltinEntry> data_analysis_builtins();   // cumprod, mode, sortrows, accumarray, isequaln
std::span<const BuiltinEntry> delimited_file_builtins();  // csvread, csvwrite, dlmread, dlmwrite, readmatrix, ...
std::span<const BuiltinEntry> run_builtins();             // run
std::span<const BuiltinEntry> timer_builtins();           // tic, toc
std::span<const BuiltinEntry> argument_builtins();        // nargin, nargout
std::span<const BuiltinEntry> constant_builtins();        // pi, Inf, NaN, i, j, true, false

}  // namespace mexhost::lang
