// misbehaves(mode, ...): does one thing wrong, named by mode, so that tests
// can see the host catch it. Any other mode returns "ok" when given a second
// argument, else "none", with no fault at all.
#include <stddef.h>
#include <string.h>

#include <stdexcept>

#include "mex.h"
#include "probe_table.h"

namespace {

mxArray* kept;      // an array from an earlier call, which a plug-in must not keep
double* kept_data;  // the data of an array it returned earlier, which is no longer its own

void leak(int, mxArray*[], int, const mxArray*[]) { mxCalloc(3, 8); }

void leak_then_fail(int, mxArray*[], int, const mxArray*[]) {
  mxCalloc(3, 8);
  mexErrMsgTxt("Failed on purpose!");
}

void unassigned(int, mxArray*[], int, const mxArray*[]) {}  // requested results stay unassigned

void change_arg(int, mxArray*[], int, const mxArray* prhs[]) { mxGetPr(prhs[1])[0] += 1.0; }

void free_twice(int, mxArray*[], int, const mxArray*[]) {
  void* block = mxCalloc(1, 8);
  mxFree(block);
  mxFree(block);
}

void free_foreign(int, mxArray*[], int, const mxArray*[]) {
  char mode[32];
  mxFree(mode);
}

void overrun(int, mxArray*[], int, const mxArray*[]) {
  char* block = static_cast<char*>(mxCalloc(4, 1));
  block[4] = 'x';
  mxFree(block);
}

void underrun(int, mxArray*[], int, const mxArray*[]) {
  char* block = static_cast<char*>(mxCalloc(4, 1));
  block[-1] = 'x';
  mxFree(block);
}

// A block of mxMalloc as large as the second argument's first value, one
// byte written at the offset its second value gives.
void write_at(int, mxArray*[], int, const mxArray* prhs[]) {
  const double* where = mxGetPr(prhs[1]);
  char* block = static_cast<char*>(mxMalloc(static_cast<size_t>(where[0])));
  block[static_cast<ptrdiff_t>(where[1])] = 'x';
  mxFree(block);
}

// A block of the kind named, made now (or the argument's), and its array
// (null for a scratch block or the argument).
struct Block {
  unsigned char* start;
  mxArray* array;
};

Block block_of_kind(const char* kind, const mxArray* argument) {
  if (strcmp(kind, "scratch") == 0) return {static_cast<unsigned char*>(mxMalloc(16)), nullptr};
  if (strcmp(kind, "argument") == 0) return {reinterpret_cast<unsigned char*>(mxGetPr(argument)), nullptr};
  if (strcmp(kind, "imaginary") == 0) {
    mxArray* a = mxCreateDoubleMatrix_730(1, 4, mxCOMPLEX);
    return {reinterpret_cast<unsigned char*>(mxGetPi(a)), a};
  }
  if (strcmp(kind, "row_indices") == 0 || strcmp(kind, "column_starts") == 0) {
    mxArray* a = mxCreateSparse_730(4, 4, 4, mxREAL);
    return {reinterpret_cast<unsigned char*>(kind[0] == 'r' ? mxGetIr_730(a) : mxGetJc_730(a)), a};
  }
  if (strcmp(kind, "installed") == 0) {
    mxArray* a = mxCreateDoubleMatrix_730(0, 0, mxREAL);
    void* block = mxMalloc(4 * sizeof(double));
    mxSetPr(a, static_cast<double*>(block));
    mxSetM_730(a, 1);
    mxSetN_730(a, 4);
    return {static_cast<unsigned char*>(block), a};
  }
  if (strcmp(kind, "duplicate") == 0) {
    mxArray* a = mxDuplicateArray(argument);
    return {reinterpret_cast<unsigned char*>(mxGetPr(a)), a};
  }
  if (strcmp(kind, "element") == 0) {
    mxArray* a = mxCreateCellMatrix_730(1, 1);
    mxArray* e = mxCreateDoubleMatrix_730(1, 4, mxREAL);
    mxSetCell_730(a, 0, e);
    return {reinterpret_cast<unsigned char*>(mxGetPr(e)), a};
  }
  mxArray* a = mxCreateDoubleMatrix_730(1, 4, mxREAL);
  return {reinterpret_cast<unsigned char*>(mxGetPr(a)), a};
}

// write_near(kind, [offset count], argument): count bytes written from the
// offset (negative: before) of the block of that kind, made in the call;
// the array returned as result 1, a scratch block freed; "argument": the
// block of the fourth argument, which is read-only. "destroyed": the
// array destroyed instead; "called_back": the host called back (numel) before
// the array is returned.
void write_near(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  char kind[32];
  mxGetString_730(prhs[1], kind, sizeof kind);
  const double* where = mxGetPr(prhs[2]);
  Block block = block_of_kind(kind, nrhs > 3 ? prhs[3] : prhs[2]);
  const ptrdiff_t offset = static_cast<ptrdiff_t>(where[0]);
  for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(where[1]); ++i) block.start[offset + i] = 0x5A;
  if (block.array == nullptr) {
    if (strcmp(kind, "scratch") == 0) mxFree(block.start);
    plhs[0] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  } else if (strcmp(kind, "destroyed") == 0) {
    mxDestroyArray(block.array);
    plhs[0] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  } else {
    if (strcmp(kind, "called_back") == 0) {
      mxArray* count = nullptr;
      mxArray* counted = const_cast<mxArray*>(prhs[2]);
      mxArray* error = mexCallMATLABWithTrap(1, &count, 1, &counted, "numel");  // an error without the language
      mxDestroyArray(error != nullptr ? error : count);
    }
    plhs[0] = block.array;
  }
}

// Writes 12 doubles into a 1x4 result: the loop bound one off by a lot.
void overrun_result(int, mxArray* plhs[], int, const mxArray*[]) {
  plhs[0] = mxCreateDoubleMatrix_730(1, 4, mxREAL);
  double* out = mxGetPr(plhs[0]);
  for (int i = 0; i < 12; ++i) out[i] = i;
}

// As many results as the second argument says, whatever was asked.
void fill_slots(int, mxArray* plhs[], int, const mxArray* prhs[]) {
  const int count = static_cast<int>(mxGetScalar(prhs[1]));
  for (int i = 0; i < count; ++i) plhs[i] = mxCreateDoubleScalar(i + 1);
}

void leak_each_kind(int, mxArray*[], int, const mxArray* prhs[]) {
  mxMalloc(5);
  mxCalloc(2, 4);
  mxRealloc(mxMalloc(1), 3);
  mxArrayToString(prhs[0]);
}

void overrun_unfreed(int, mxArray*[], int, const mxArray*[]) { static_cast<char*>(mxCalloc(4, 1))[4] = 'x'; }

void overrun_then_fail(int, mxArray*[], int, const mxArray*[]) {
  static_cast<char*>(mxCalloc(4, 1))[4] = 'x';
  mexErrMsgTxt("Failed on purpose!");
}

// Two findings of the two levels in a call that fails anyway.
void overrun_slot_beyond_then_fail(int, mxArray* plhs[], int, const mxArray*[]) {
  plhs[1] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  static_cast<char*>(mxCalloc(4, 1))[4] = 'x';
  mexErrMsgTxt("Failed on purpose!");
}

void slot_beyond(int nlhs, mxArray* plhs[], int, const mxArray*[]) {
  plhs[nlhs > 0 ? nlhs : 1] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  for (int i = 0; i < nlhs; ++i) plhs[i] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
}

void change_arg_then_fail(int, mxArray*[], int, const mxArray* prhs[]) {
  mxGetPr(prhs[1])[0] += 1.0;
  mexErrMsgTxt("Failed on purpose!");
}

void change_arg_element(int, mxArray*[], int, const mxArray* prhs[]) { mxGetPr(mxGetCell_730(prhs[1], 0))[0] += 1.0; }

void keep_data(int, mxArray* plhs[], int, const mxArray*[]) {
  plhs[0] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  kept_data = mxGetPr(plhs[0]);
}

void write_kept_data(int, mxArray*[], int, const mxArray*[]) { kept_data[0] = 99.0; }

// Keeps a pointer into its argument's data, which a plug-in may only read, and only during the call.
void keep_arg_data(int, mxArray*[], int, const mxArray* prhs[]) { kept_data = mxGetPr(prhs[1]); }

// Writes through the read-only view of the caller's variable x.
void write_variable(int, mxArray*[], int, const mxArray*[]) {
  const_cast<double*>(mxGetPr(mexGetVariablePtr("caller", "x")))[0] = -12345;
}

// Reads the byte at the offset the second argument gives from the start of a 1x4 result's data.
void read_near(int, mxArray* plhs[], int, const mxArray* prhs[]) {
  plhs[0] = mxCreateDoubleMatrix_730(1, 4, mxREAL);
  const volatile unsigned char* start = reinterpret_cast<unsigned char*>(mxGetPr(plhs[0]));
  mxGetPr(plhs[0])[0] = start[static_cast<ptrdiff_t>(mxGetScalar(prhs[1]))];
}

void return_arg(int, mxArray* plhs[], int, const mxArray* prhs[]) { plhs[0] = const_cast<mxArray*>(prhs[1]); }

void share_element(int, mxArray* plhs[], int, const mxArray* prhs[]) {
  mxArray* c = mxCreateCellMatrix_730(1, 1);
  mxSetCell_730(c, 0, mxGetCell_730(prhs[1], 0));
  plhs[0] = c;
}

// A chain of cells Depth deep, then the outermost stored into the innermost
// (cycle0: a cell into itself).
template <int Depth>
void cycle(int, mxArray* plhs[], int, const mxArray*[]) {
  mxArray* outer = mxCreateCellMatrix_730(1, 1);
  mxArray* inner = outer;
  for (int depth = Depth; depth > 0; --depth) {
    mxArray* next = mxCreateCellMatrix_730(1, 1);
    mxSetCell_730(inner, 0, next);
    inner = next;
  }
  mxSetCell_730(inner, 0, outer);
  plhs[0] = outer;
}

void set_arg_cell(int, mxArray*[], int, const mxArray* prhs[]) {
  mxSetCell_730(const_cast<mxArray*>(prhs[1]), 0, mxCreateDoubleMatrix_730(1, 1, mxREAL));
}

void same_twice(int, mxArray* plhs[], int, const mxArray*[]) {
  mxArray* a = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  plhs[0] = a;
  plhs[1] = a;
}

void temporaries(int, mxArray* plhs[], int, const mxArray*[]) {
  mxArray* result = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  mxArray* scratch_cell = mxCreateCellMatrix_730(1, 2);
  mxSetCell_730(scratch_cell, 0, mxCreateString("dropped"));
  mxGetPr(result)[0] = 7.0;
  plhs[0] = result;
}

void keep(int, mxArray*[], int, const mxArray*[]) {
  kept = mxCreateDoubleMatrix_730(1, 1, mxREAL);  // destroyed when the call ends
}

void keep_and_return(int, mxArray* plhs[], int, const mxArray*[]) {
  kept = mxCreateDoubleMatrix_730(1, 1, mxREAL);  // passes to the caller
  plhs[0] = kept;
}

void return_kept(int, mxArray* plhs[], int, const mxArray*[]) { plhs[0] = kept; }

void read_kept(int, mxArray*[], int, const mxArray*[]) { mxGetM(kept); }

// Each with a partial result the failure must not hand back.
void raise_empty(int, mxArray* plhs[], int, const mxArray*[]) {
  plhs[0] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  mexErrMsgTxt("");
}

void raise_null(int, mxArray* plhs[], int, const mxArray*[]) {
  plhs[0] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  mexErrMsgTxt(nullptr);
}

void throw_exception(int, mxArray*[], int, const mxArray*[]) { throw std::runtime_error("escaped"); }

void unknown_host_function(int, mxArray*[], int, const mxArray*[]) {
  mexCallMATLAB(0, nullptr, 0, nullptr, "no_such_function");
}

void fine(int, mxArray* plhs[], int nrhs, const mxArray*[]) { plhs[0] = mxCreateString(nrhs > 1 ? "ok" : "none"); }

const NamedProbe kProbes[] = {
    {"leak", leak},
    {"leak_then_fail", leak_then_fail},
    {"unassigned", unassigned},
    {"change_arg", change_arg},
    {"free_twice", free_twice},
    {"free_foreign", free_foreign},
    {"overrun", overrun},
    {"underrun", underrun},
    {"write_at", write_at},
    {"write_near", write_near},
    {"overrun_result", overrun_result},
    {"fill_slots", fill_slots},
    {"leak_each_kind", leak_each_kind},
    {"overrun_unfreed", overrun_unfreed},
    {"overrun_then_fail", overrun_then_fail},
    {"slot_beyond", slot_beyond},
    {"overrun_slot_beyond_then_fail", overrun_slot_beyond_then_fail},
    {"change_arg_then_fail", change_arg_then_fail},
    {"change_arg_element", change_arg_element},
    {"keep_data", keep_data},
    {"write_kept_data", write_kept_data},
    {"keep_arg_data", keep_arg_data},
    {"write_variable", write_variable},
    {"read_near", read_near},
    {"return_arg", return_arg},
    {"share_element", share_element},
    {"cycle0", cycle<0>},
    {"cycle1", cycle<1>},
    {"cycle2", cycle<2>},
    {"cycle3", cycle<3>},
    {"cycle4", cycle<4>},
    {"set_arg_cell", set_arg_cell},
    {"same_twice", same_twice},
    {"temporaries", temporaries},
    {"keep", keep},
    {"keep_and_return", keep_and_return},
    {"return_kept", return_kept},
    {"read_kept", read_kept},
    {"raise_empty", raise_empty},
    {"raise_null", raise_null},
    {"throw", throw_exception},
    {"unknown_host_function", unknown_host_function},
};

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  char mode[32];
  mxGetString_730(prhs[0], mode, sizeof mode);
  Probe probe = find_probe(kProbes, sizeof kProbes / sizeof kProbes[0], mode);
  (probe != nullptr ? probe : fine)(nlhs, plhs, nrhs, prhs);
}
