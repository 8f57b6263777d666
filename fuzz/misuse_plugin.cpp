// fuzz_misuse(actions, argument): a plug-in that takes whatever sequence of
// host calls the bytes of actions (uint8) spell: creating, storing, freeing,
// writing at offsets, handing blocks to arrays, reshaping, moving an array's
// data with mxRealloc, returning into any result slot the host gives,
// raising. Its writes stay inside memory the host handed out (a scratch
// block, any block of an array, its argument's data) or its guard zones, and
// it never touches what it has freed or destroyed, so whatever goes wrong is
// the host's to catch.
#include <cstdint>
#include <cstring>

#include "mex.h"

namespace {

constexpr int kSlots = 8;               // arrays and blocks it keeps track of
constexpr int kGuard = 128;             // how far before or past any block the host sees a write
constexpr int kSpareResults = 64 + 16;  // the spare result slots, and the guard slots past them

struct Block {
  unsigned char* data = nullptr;
  std::size_t size = 0;
};

class Actions {
 public:
  Actions(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  unsigned byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 1 || mxGetClassID(prhs[0]) != mxUINT8_CLASS) mexErrMsgTxt("Actions are required!");
  Actions in(static_cast<const unsigned char*>(mxGetData(prhs[0])), mxGetNumberOfElements(prhs[0]));
  mxArray* arrays[kSlots] = {};  // null: none, or freed
  Block blocks[kSlots];
  const int fillable = nlhs > 0 ? nlhs : 1;

  while (in.more()) {
    const unsigned op = in.byte() % 17;
    const int i = static_cast<int>(in.byte() % kSlots);
    const int j = static_cast<int>(in.byte() % kSlots);
    const unsigned a = in.byte(), b = in.byte();
    switch (op) {
      case 0: arrays[i] = mxCreateDoubleMatrix_730(a % 4, b % 4, (a & 0x80) ? mxCOMPLEX : mxREAL); break;
      case 1: arrays[i] = mxCreateCellMatrix_730(a % 3, b % 3); break;
      case 2: arrays[i] = mxCreateString((a & 1) ? "text" : ""); break;
      case 3:  // store j into cell i (itself too); a stored array is the cell's now
        if (arrays[i] != nullptr && mxIsCell(arrays[i]) && mxGetNumberOfElements(arrays[i]) != 0) {
          mxSetCell_730(arrays[i], a % mxGetNumberOfElements(arrays[i]), arrays[j]);
          if (i != j) arrays[j] = nullptr;
        }
        break;
      case 4:
        blocks[i].size = a % 64;
        blocks[i].data = static_cast<unsigned char*>((b & 1) ? mxMalloc(blocks[i].size) : mxCalloc(blocks[i].size, 1));
        break;
      case 5:
        if (blocks[i].data != nullptr) mxFree(blocks[i].data);
        blocks[i] = {};
        break;
      case 6: {  // a byte anywhere in the block or its guard zones
        Block& k = blocks[i];
        if (k.data == nullptr) break;
        const long span = static_cast<long>(k.size) + 2 * kGuard;
        k.data[static_cast<long>(a * 256 + b) % span - kGuard] = static_cast<unsigned char>(b);
        break;
      }
      case 7:  // a byte of an array's data or its guard zones, its own or an argument's; a cell's handles stay
        if (const mxArray* x = (a & 1) ? (nrhs > 1 ? prhs[1] : nullptr) : arrays[i]) {
          auto* data = static_cast<unsigned char*>((a & 2) && mxIsComplex(x) ? mxGetImagData(x) : mxGetData(x));
          const long bytes = static_cast<long>(mxIsSparse(x) ? mxGetNzmax(x) * mxGetElementSize(x)
                                                             : mxGetNumberOfElements(x) * mxGetElementSize(x));
          const long at = static_cast<long>(a / 4 * 256 + b) % (bytes + 2 * kGuard) - kGuard;
          if (data != nullptr && (!mxIsCell(x) || at < 0 || at >= bytes)) data[at] ^= 0x5A;
        }
        break;
      case 8:  // a result slot, past the ones it may fill too
        plhs[(a % (fillable + kSpareResults))] = arrays[j];
        break;
      case 9:
        mxDestroyArray(arrays[i]);
        arrays[i] = nullptr;
        break;
      case 10:
        if (arrays[i] != nullptr) arrays[j] = mxDuplicateArray(arrays[i]);
        break;
      case 11:  // block j becomes array i's real data, which the array owns from now on
        if (arrays[i] != nullptr && mxIsDouble(arrays[i]) && blocks[j].data != nullptr) {
          mxSetPr(arrays[i], reinterpret_cast<double*>(blocks[j].data));
          blocks[j] = {};
        }
        break;
      case 12:  // a new shape for array i, its data kept
        if (arrays[i] == nullptr) break;
        if (b & 1) {
          mxSetN_730(arrays[i], a % 5);
        } else {
          mxSetM_730(arrays[i], a % 5);
        }
        break;
      case 13:  // array i's real data moved by mxRealloc into block j, to be installed again
        if (arrays[i] != nullptr && mxIsDouble(arrays[i]) && mxGetPr(arrays[i]) != nullptr) {
          blocks[j].size = a % 64;
          blocks[j].data = static_cast<unsigned char*>(mxRealloc(mxGetPr(arrays[i]), blocks[j].size));
        }
        break;
      case 15: arrays[i] = mxCreateSparse(a % 4 + 1, b % 4 + 1, a % 5 + 1, (b & 0x80) ? mxCOMPLEX : mxREAL); break;
      case 16:  // a byte of a sparse array's row indices or column starts, or their guard zones
        if (arrays[i] != nullptr && mxIsSparse(arrays[i])) {
          const bool starts = (a & 1) != 0;
          auto* block = reinterpret_cast<unsigned char*>(starts ? static_cast<void*>(mxGetJc(arrays[i]))
                                                                : static_cast<void*>(mxGetIr(arrays[i])));
          const long bytes =
              static_cast<long>(sizeof(mwIndex) * (starts ? mxGetN(arrays[i]) + 1 : mxGetNzmax(arrays[i])));
          block[static_cast<long>(a / 2 * 256 + b) % (bytes + 2 * kGuard) - kGuard] ^= 0x5A;
        }
        break;
      default:
        if (a & 1) mexErrMsgTxt("Raised on purpose!");
        mexPrintf("%u\n", b);
        break;
    }
  }
}
