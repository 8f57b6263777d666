// misbehaves(mode, ...): does one thing wrong, named by mode, so that tests
// can see the host catch it. Any other mode returns its second argument's
// class name with no fault at all.
#include <stddef.h>
#include <string.h>
#include <stdexcept>

#include "mex.h"

namespace {
mxArray* kept;      // an array from an earlier call, which a plug-in must not keep
double* kept_data;  // the data of an array it returned earlier, which is no longer its own
}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  char mode[32];
  mxGetString_730(prhs[0], mode, sizeof mode);
  (void)nlhs;
  (void)nrhs;
  if (strcmp(mode, "leak") == 0) {
    mxCalloc(3, 8);
  } else if (strcmp(mode, "leak_then_fail") == 0) {
    mxCalloc(3, 8);
    mexErrMsgTxt("Failed on purpose!");
  } else if (strcmp(mode, "unassigned") == 0) {
    // requested results stay unassigned
  } else if (strcmp(mode, "change_arg") == 0) {
    mxGetPr(prhs[1])[0] += 1.0;
  } else if (strcmp(mode, "free_twice") == 0) {
    void* block = mxCalloc(1, 8);
    mxFree(block);
    mxFree(block);
  } else if (strcmp(mode, "free_foreign") == 0) {
    mxFree(mode);
  } else if (strcmp(mode, "overrun") == 0) {
    char* block = static_cast<char*>(mxCalloc(4, 1));
    block[4] = 'x';
    mxFree(block);
  } else if (strcmp(mode, "underrun") == 0) {
    char* block = static_cast<char*>(mxCalloc(4, 1));
    block[-1] = 'x';
    mxFree(block);
  } else if (strcmp(mode, "write_at") == 0) {
    // A block of mxMalloc as large as the second argument's first value, one
    // byte written at the offset its second value gives.
    const double* where = mxGetPr(prhs[1]);
    char* block = static_cast<char*>(mxMalloc(static_cast<size_t>(where[0])));
    block[static_cast<ptrdiff_t>(where[1])] = 'x';
    mxFree(block);
  } else if (strcmp(mode, "leak_each_kind") == 0) {
    mxMalloc(5);
    mxCalloc(2, 4);
    mxRealloc(mxMalloc(1), 3);
    mxArrayToString(prhs[0]);
  } else if (strcmp(mode, "overrun_unfreed") == 0) {
    static_cast<char*>(mxCalloc(4, 1))[4] = 'x';
  } else if (strcmp(mode, "overrun_then_fail") == 0) {
    static_cast<char*>(mxCalloc(4, 1))[4] = 'x';
    mexErrMsgTxt("Failed on purpose!");
  } else if (strcmp(mode, "slot_beyond") == 0) {
    plhs[nlhs > 0 ? nlhs : 1] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
    for (int i = 0; i < nlhs; ++i) plhs[i] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
  } else if (strcmp(mode, "change_arg_then_fail") == 0) {
    mxGetPr(prhs[1])[0] += 1.0;
    mexErrMsgTxt("Failed on purpose!");
  } else if (strcmp(mode, "change_arg_element") == 0) {
    mxGetPr(mxGetCell_730(prhs[1], 0))[0] += 1.0;
  } else if (strcmp(mode, "keep_data") == 0) {
    plhs[0] = mxCreateDoubleMatrix_730(1, 1, mxREAL);
    kept_data = mxGetPr(plhs[0]);
  } else if (strcmp(mode, "write_kept_data") == 0) {
    kept_data[0] = 99.0;
  } else if (strcmp(mode, "return_arg") == 0) {
    plhs[0] = const_cast<mxArray*>(prhs[1]);
  } else if (strcmp(mode, "share_element") == 0) {
    mxArray* c = mxCreateCellMatrix_730(1, 1);
    mxSetCell_730(c, 0, mxGetCell_730(prhs[1], 0));
    plhs[0] = c;
  } else if (strncmp(mode, "cycle", 5) == 0) {
    // A chain of cells as deep as the digit says, then the outermost stored
    // into the innermost ("cycle0": a cell into itself).
    mxArray* outer = mxCreateCellMatrix_730(1, 1);
    mxArray* inner = outer;
    for (int depth = mode[5] - '0'; depth > 0; --depth) {
      mxArray* next = mxCreateCellMatrix_730(1, 1);
      mxSetCell_730(inner, 0, next);
      inner = next;
    }
    mxSetCell_730(inner, 0, outer);
    plhs[0] = outer;
  } else if (strcmp(mode, "set_arg_cell") == 0) {
    mxSetCell_730(const_cast<mxArray*>(prhs[1]), 0, mxCreateDoubleMatrix_730(1, 1, mxREAL));
  } else if (strcmp(mode, "same_twice") == 0) {
    mxArray* a = mxCreateDoubleMatrix_730(1, 1, mxREAL);
    plhs[0] = a;
    plhs[1] = a;
  } else if (strcmp(mode, "temporaries") == 0) {
    mxArray* kept = mxCreateDoubleMatrix_730(1, 1, mxREAL);
    mxArray* scratch_cell = mxCreateCellMatrix_730(1, 2);
    mxSetCell_730(scratch_cell, 0, mxCreateString("dropped"));
    mxGetPr(kept)[0] = 7.0;
    plhs[0] = kept;
  } else if (strcmp(mode, "keep") == 0) {
    kept = mxCreateDoubleMatrix_730(1, 1, mxREAL);  // destroyed when the call ends
  } else if (strcmp(mode, "keep_and_return") == 0) {
    kept = mxCreateDoubleMatrix_730(1, 1, mxREAL);  // passes to the caller
    plhs[0] = kept;
  } else if (strcmp(mode, "return_kept") == 0) {
    plhs[0] = kept;
  } else if (strcmp(mode, "read_kept") == 0) {
    mxGetM(kept);
  } else if (strcmp(mode, "raise_empty") == 0 || strcmp(mode, "raise_null") == 0) {
    plhs[0] = mxCreateDoubleMatrix_730(1, 1, mxREAL);  // a partial result the failure must not hand back
    mexErrMsgTxt(mode[6] == 'e' ? "" : nullptr);
  } else if (strcmp(mode, "throw") == 0) {
    throw std::runtime_error("escaped");
  } else if (strcmp(mode, "unknown_host_function") == 0) {
    mexCallMATLAB(0, nullptr, 0, nullptr, "no_such_function");
  } else {
    plhs[0] = mxCreateString(nrhs > 1 ? "ok" : "none");
  }
}
