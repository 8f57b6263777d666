// Sparse matrices: their functions in the array interface, and the check of
// one a plug-in made before the host reads it.
#include "sparse.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "array.h"
#include "array_state.h"
#include "call_context.h"
#include "checked.h"
#include "mx_host.h"
#include "size_views.h"
#include "storage.h"

using mexhost::raise;

namespace mexhost {

namespace {

// Creates, reshapes, copies and checks arrays stored by compressed columns. new_sparse makes the
// blocks for values, row indices and column starts, and the setters change them through
// changeable_sparse, which refuses arguments of the call. Each setter settles the array's views
// first, then works on the blocks, and refreshes the views last. A plug-in's block leaves the
// call's scratch in take_index_block and enters the array in install_index_block. Both look at
// sizes, not index values; sparse_fault judges those, in nested elements too.
constexpr std::size_t kIndexSize = sizeof(std::size_t);

const std::size_t* row_indices(const mxArray* a) { return static_cast<const std::size_t*>(a->ir); }
const std::size_t* column_starts(const mxArray* a) { return static_cast<const std::size_t*>(a->jc); }

// Dividing the maximum tells of an overflow without causing one: with b of 8, an a above an eighth
// of the range raises instead of wrapping to a small size that later writes would overrun. A b of
// 0 skips the division and gives 0.
std::size_t product(std::size_t a, std::size_t b) {
  if (b != 0 && a > std::numeric_limits<std::size_t>::max() / b) raise("Requested array is too large.");
  return a * b;
}

// The largest n is refused before n + 1 wraps to 0 and asks for an empty block. No columns still
// take one start: with 8-byte indices, n of 0 needs 8 bytes and n of 2 needs 24.
std::size_t column_start_bytes(std::size_t n) {
  if (n == std::numeric_limits<std::size_t>::max()) raise("Requested array is too large.");
  return product(n + 1, kIndexSize);
}

// What is wrong with one sparse array's indices, or nothing. Reads only
// within its blocks: jc holds n + 1 starts and ir nzmax indices.
std::string index_fault(const mxArray* a) {
  const std::size_t m = a->dims[0];
  const std::size_t n = a->dims[1];
  const std::size_t* jc = column_starts(a);
  const std::size_t* ir = row_indices(a);
  if (jc[0] != 0) return "its first column starts at " + std::to_string(jc[0]) + ", not 0";
  for (std::size_t j = 0; j < n; ++j) {
    // The later of the two may be the end mark rather than a column: with n of 2 and starts 0, 2,
    // 1, the fault shows at j of 1 and reads as column 3 starting at 1, before column 2 (at 2).
    if (jc[j + 1] < jc[j])
      return "column " + std::to_string(j + 2) + " starts at " + std::to_string(jc[j + 1]) + ", before column " +
             std::to_string(j + 1) + " (at " + std::to_string(jc[j]) + ")";
    // This has to come before the loop over ir: once it holds, each k there is below nzmax and so
    // within the block.
    if (jc[j + 1] > a->nzmax)
      return "column " + std::to_string(j + 1) + " ends at " + std::to_string(jc[j + 1]) + ", beyond its room for " +
             std::to_string(a->nzmax) + " values";
    for (std::size_t k = jc[j]; k < jc[j + 1]; ++k) {
      // A plug-in's -1 (an index computed from 0 - 1) wraps to the top of the range.
      if (ir[k] > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        return "row index " + std::to_string(static_cast<std::ptrdiff_t>(ir[k])) + " in column " +
               std::to_string(j + 1) + " is negative";
      if (ir[k] >= m)
        return "row index " + std::to_string(ir[k]) + " in column " + std::to_string(j + 1) + " is not below its " +
               std::to_string(m) + " rows";
      // A column's first index is not compared, since the one before it belongs to another column.
      // Equal neighbours are refused as well as falling ones, so 0, 2, 2 is a fault.
      if (k > jc[j] && ir[k] <= ir[k - 1])
        return "the row indices of column " + std::to_string(j + 1) + " do not increase (" + std::to_string(ir[k - 1]) +
               " then " + std::to_string(ir[k]) + ")";
    }
  }
  return {};
}

// Puts a scratch block in place of x's row indices or column starts; the array owns it from now on.
void install_index_block(mxArray* x, bool starts, void* block, const char* function) {
  void*& slot = starts ? x->jc : x->ir;
  std::size_t& capacity = starts ? x->jc_capacity : x->ir_capacity;
  bool& from_scratch = starts ? x->jc_from_scratch : x->ir_from_scratch;
  // A plug-in may hand back the pointer it got from this array. The block is the array's already,
  // and going on would displace the very block being installed.
  if (block == slot) return;
  const std::size_t needed = starts ? column_start_bytes(x->dims[1]) : product(x->nzmax, kIndexSize);
  // Raises on an unfit block before anything of x has changed, so the array then keeps its old
  // one.
  const std::size_t size = take_index_block(block, needed, starts, function);
  displace_block(slot, capacity);
  note_part_installed(x, starts ? ArrayPart::jc : ArrayPart::ir);
  slot = block;
  capacity = size;
  from_scratch = true;
}

}  // namespace

std::size_t take_index_block(void* block, std::size_t needed, bool starts, const char* function) {
  if (block == nullptr) raise(std::string(function) + " was given a null block.");
  ScratchBlocks* holder = scratch_holding(block);
  if (holder == nullptr)
    raise(std::string(function) + " was given memory that mxMalloc, mxCalloc or mxRealloc did not hand out.");
  const std::size_t size = *holder->size_of(block);
  if (size < needed)
    raise(std::string(function) + " was given a " + std::to_string(size) + "-byte block for " +
          (starts ? "column starts" : "row indices") + " of " + std::to_string(needed) + " bytes.");
  std::vector<std::string> findings;
  // From here the scratch no longer owns the block, so the caller has to put it in an array. The
  // size was read before this, while the holder still knew it.
  holder->take(block, findings);
  for (std::string& f : findings) note_finding(std::move(f));
  return size;
}

mxArray* changeable_sparse(mxArray* a, const char* function) {
  mxArray* x = checked(a, function);
  if (!writable_in_call(x))
    raise(std::string(function) + " was given an array the call did not create; arguments are read-only.");
  if (!x->sparse) raise(std::string(function) + " was given an array that is not sparse.");
  return x;
}

// A sparse array's values and indices stay as they are; new columns are empty
// unless the plug-in's own column starts (an installed block, or a 32-bit
// copy) already hold their starts.
void set_sparse_shape(mxArray* x, std::span<const std::size_t> given, const char* function) {
  const std::vector<std::size_t> dims = normalized_dims(given);
  if (dims.size() != 2)
    raise(std::string(function) + " was given " + std::to_string(dims.size()) +
          " dimensions for a sparse array, which has two.");
  const std::size_t m = dims[0], n = dims[1];
  // Counts all m * n elements, not the stored ones. This and the dimension test come before any
  // change to x, so a refused shape leaves it as it was.
  const std::size_t count = product(m, n);
  settle_views(x);
  const std::size_t old_n = x->dims[1];
  // More columns than the starts have room for: the plug-in installs a block
  // of n + 1 starts before the call ends (in any order with the shape); until
  // then the host's own grown block keeps every read within bounds.
  if (column_start_bytes(n) > x->jc_capacity) {
    // Worked out before the capacity is handed to resize_block: 24 bytes of 8-byte starts are 3
    // starts, room for 2 columns.
    const std::size_t room = x->jc_capacity / kIndexSize - 1;
    resize_block(x->jc, x->jc_capacity, x->jc_from_scratch, column_start_bytes(old_n), column_start_bytes(n));
    note_part_missing(x, ArrayPart::jc,
                      std::string("gave a sparse array ") + std::to_string(n) + " columns with " + function +
                          ", but never installed a block of n + 1 column starts with mxSetJc (its block has room for " +
                          std::to_string(room) + "); a host would read past the end of it.");
  }
  std::size_t* jc = static_cast<std::size_t*>(x->jc);
  // Repeating the old end makes each new column start where it ends: starts 0, 2, 3 grown from 2
  // to 4 columns become 0, 2, 3, 3, 3. With fewer columns nothing is written, and start n becomes
  // the end mark.
  if (n > old_n && !x->jc_from_scratch && !settle_starts(x, old_n + 1, n + 1))
    std::fill(jc + old_n + 1, jc + n + 1, jc[old_n]);
  x->dims = {m, n};
  x->count = count;
  refresh_views(x, function);
}

mxArray* new_sparse(mxClassID class_id, bool complex, std::size_t m, std::size_t n, std::size_t nzmax) {
  if (nzmax == 0) nzmax = 1;  // room for one value at least, as hosts give
  // The sizes are worked out before the first allocation, so an overflow raises with nothing to
  // hand back. A 3-by-2 double array with nzmax of 4 and 8-byte indices takes 32 bytes of values,
  // 32 of row indices and 24 of column starts.
  const std::size_t count = product(m, n);
  const std::size_t bytes = product(nzmax, element_size(class_id));
  const std::size_t ir_bytes = product(nzmax, kIndexSize);
  const std::size_t jc_bytes = column_start_bytes(n);
  const std::size_t no_dims[2] = {0, 0};
  mxArray* a = new_array(class_id, complex, no_dims);
  void* real = allocate_zeroed(bytes);
  void* imag = complex ? allocate_zeroed(bytes) : nullptr;
  void* ir = allocate_zeroed(ir_bytes);
  void* jc = allocate_zeroed(jc_bytes);
  // A null imag is a failure only for a complex array. release_zeroed accepts the nulls among the
  // four, and needs the size each block was asked with to choose how to give it back.
  if (real == nullptr || (complex && imag == nullptr) || ir == nullptr || jc == nullptr) {
    release_zeroed(real, bytes);
    release_zeroed(imag, bytes);
    release_zeroed(ir, ir_bytes);
    release_zeroed(jc, jc_bytes);
    destroy_call_array(a);
    raise("Out of memory: cannot create a sparse array with room for " + std::to_string(nzmax) + " values.");
  }
  // The blocks new_array made go back before their pointers are overwritten, or they would leak.
  release_zeroed(a->real, a->real_capacity);
  release_zeroed(a->imag, a->imag_capacity);
  a->real = real;
  a->imag = imag;
  a->real_capacity = bytes;
  a->imag_capacity = complex ? bytes : 0;
  a->bytes = bytes;
  a->dims = {m, n};
  a->count = count;
  a->sparse = true;
  a->nzmax = nzmax;
  a->ir = ir;
  a->ir_capacity = ir_bytes;
  a->jc = jc;
  a->jc_capacity = jc_bytes;
  return a;
}

mxArray* duplicate_sparse(const mxArray* a) {
  settle_views(a);
  mxArray* copy = new_sparse(a->class_id, a->complex, a->dims[0], a->dims[1], a->nzmax);
  std::memcpy(copy->real, a->real, a->bytes);
  if (a->complex) std::memcpy(copy->imag, a->imag, a->bytes);
  std::memcpy(copy->ir, a->ir, a->nzmax * kIndexSize);
  // Just the n + 1 starts in use are copied, since a's block may have room for more than the
  // copy's.
  std::memcpy(copy->jc, a->jc, (a->dims[1] + 1) * kIndexSize);
  return copy;
}

void* reallocate_sparse_index(void* block, std::size_t n) {
  const mxArray* holder = nullptr;
  std::size_t capacity = 0;
  for (const mxArray* a : array_state().live_arrays) {
    if (!a->sparse || (a->ir != block && a->jc != block)) continue;
    holder = a;
    capacity = a->ir == block ? a->ir_capacity : a->jc_capacity;
    break;
  }
  if (holder == nullptr) holder = array_viewing(block, capacity);  // a 32-bit copy
  if (holder == nullptr) return nullptr;
  if (!writable_in_call(holder))
    raise("mxRealloc was given the indices of an array the call did not create; arguments are read-only.");
  // The array is left as it is: the new block is ordinary scratch until the plug-in passes it to
  // mxSetIr_730 or mxSetJc_730. The copy takes the smaller size, so neither block is overrun.
  void* moved = scratch_blocks().allocate(n, 1, "mxRealloc");
  if (n != 0 && capacity != 0) std::memcpy(moved, block, std::min(capacity, n));
  return moved;
}

// An empty string means no fault. A sparse array is judged by its own indices; the elements of
// others are searched depth first, stopping at the first fault.
std::string sparse_fault(const mxArray* a) {
  if (a == nullptr) return {};
  if (a->sparse) return index_fault(a);
  for (const mxArray* e : element_slots(a)) {
    std::string fault = sparse_fault(e);
    if (!fault.empty()) return fault;
  }
  return {};
}

const mxArray* sparse_asked(const mxArray* a, const char* function) {
  const mxArray* x = checked(a, function);
  note_sparse_asked(x);
  return x;
}

}  // namespace mexhost

extern "C" {

mxArray* mxCreateSparse_730(size_t m, size_t n, size_t nzmax, mxComplexity flag) {
  if (flag != mxREAL && flag != mxCOMPLEX)
    raise("mxCreateSparse_730 was given an unknown complexity " + std::to_string(flag) + ".");
  return mexhost::new_sparse(mxDOUBLE_CLASS, flag == mxCOMPLEX, m, n, nzmax);
}

mxArray* mxCreateSparseLogicalMatrix_730(size_t m, size_t n, size_t nzmax) {
  return mexhost::new_sparse(mxLOGICAL_CLASS, false, m, n, nzmax);
}

bool mxIsSparse(const mxArray* a) { return mexhost::sparse_asked(a, "mxIsSparse")->sparse; }

size_t* mxGetIr_730(const mxArray* a) {
  const mxArray* x = mexhost::sparse_asked(a, "mxGetIr_730");
  return x->sparse ? static_cast<size_t*>(x->ir) : nullptr;
}

size_t* mxGetJc_730(const mxArray* a) {
  const mxArray* x = mexhost::sparse_asked(a, "mxGetJc_730");
  return x->sparse ? static_cast<size_t*>(x->jc) : nullptr;
}

size_t mxGetNzmax_730(const mxArray* a) {
  const mxArray* x = mexhost::sparse_asked(a, "mxGetNzmax_730");
  return x->sparse ? x->nzmax : x->count;
}

// The block is measured against nzmax as it stands: with nzmax of 4 and 8-byte indices, less than
// 32 bytes raises.
void mxSetIr_730(mxArray* a, size_t* ir) {
  mxArray* x = mexhost::changeable_sparse(a, "mxSetIr_730");
  mexhost::settle_views(x);
  mexhost::install_index_block(x, false, ir, "mxSetIr_730");
  mexhost::refresh_views(x, "mxSetIr_730");
}

void mxSetJc_730(mxArray* a, size_t* jc) {
  mxArray* x = mexhost::changeable_sparse(a, "mxSetJc_730");
  mexhost::settle_views(x);
  mexhost::install_index_block(x, true, jc, "mxSetJc_730");
  mexhost::refresh_views(x, "mxSetJc_730");
}

// The values and row indices keep what fits; what grows is zero-filled.
void mxSetNzmax_730(mxArray* a, size_t nzmax) {
  mxArray* x = mexhost::changeable_sparse(a, "mxSetNzmax_730");
  mexhost::settle_views(x);
  if (nzmax == 0) nzmax = 1;
  const size_t bytes = mexhost::product(nzmax, mexhost::element_size(x->class_id));
  const size_t ir_bytes = mexhost::product(nzmax, mexhost::kIndexSize);
  // The old nzmax tells how much of ir is in use, so it is replaced after this.
  mexhost::resize_block(x->ir, x->ir_capacity, x->ir_from_scratch, x->nzmax * mexhost::kIndexSize, ir_bytes);
  mexhost::resize_data(x, bytes);
  // The column starts are not adjusted: with a last start of 5, an nzmax of 3 is stored all the
  // same, and index_fault reports it unless the starts are changed too.
  x->nzmax = nzmax;
  mexhost::refresh_views(x, "mxSetNzmax_730");
}

}  // extern "C"
