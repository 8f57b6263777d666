// Copies of host-owned arrays around a plug-in call, to see and undo the
// call's writes into them. Byte copies, compared with memcmp: quicker than
// hashing, and the copy is what puts an array back.
#include <cstring>
#include <string>
#include <vector>

#include "array.h"
#include "array_state.h"
#include "mx_host.h"

namespace mexhost {

struct ArrayCopy {
  mxArray* array = nullptr;
  std::size_t entry = 0;
  bool held = false;
  // The header as bytes: a write through a stray pointer may hit any of it,
  // the pointers of its vectors included, and putting the bytes back puts
  // back the very blocks the array had.
  unsigned char header[sizeof(mxArray)];
  std::vector<std::size_t> dims;
  std::vector<std::string> fields;
  std::vector<unsigned char> real, imag;  // the bytes in use; a cell's or struct's element handles
  std::vector<unsigned char> ir, jc;      // a sparse array's indices
};

namespace {

void copy_bytes(std::vector<unsigned char>& to, const void* from, std::size_t bytes) {
  to.resize(bytes);
  if (bytes != 0) std::memcpy(to.data(), from, bytes);
}

bool same_bytes(const std::vector<unsigned char>& copy, const void* now) {
  return copy.empty() || std::memcmp(copy.data(), now, copy.size()) == 0;
}

// Copies a and its elements into copies[used, ...), growing the list as needed.
void add_tree(std::vector<ArrayCopy>& copies, std::size_t& used, const mxArray* a, std::size_t entry, bool held) {
  if (used == copies.size()) copies.emplace_back();
  ArrayCopy& c = copies[used++];
  c.array = const_cast<mxArray*>(a);
  c.entry = entry;
  c.held = held;
  std::memcpy(c.header, static_cast<const void*>(a), sizeof(mxArray));
  c.dims = a->dims;
  c.fields = a->fields;
  copy_bytes(c.real, a->real, a->bytes);
  copy_bytes(c.imag, a->imag, a->imag != nullptr ? a->bytes : 0);
  copy_bytes(c.ir, a->ir, a->sparse ? a->nzmax * sizeof(std::size_t) : 0);
  copy_bytes(c.jc, a->jc, a->sparse ? (a->dims[1] + 1) * sizeof(std::size_t) : 0);
  for (mxArray* e : element_slots(a))
    if (e != nullptr) add_tree(copies, used, e, entry, held);
}

}  // namespace

ArraySnapshots::ArraySnapshots() : copies_(std::make_unique<std::vector<ArrayCopy>>()) {}

ArraySnapshots::~ArraySnapshots() = default;

void ArraySnapshots::clear() {
  used_ = 0;
  entries_ = 0;
  destroyed_before_ = array_state().destroyed;
}

void ArraySnapshots::add(const mxArray* a, bool held) {
  if (a != nullptr) add_tree(*copies_, used_, a, entries_, held);
  ++entries_;
}

std::vector<std::size_t> ArraySnapshots::restore_changed() {
  // A header destroyed during the call waits among the retired ones before
  // its memory is reused; only when more arrays went than they hold could a
  // live header be a newer array's.
  const ArrayState& state = array_state();
  const bool headers_reused = state.destroyed - destroyed_before_ >= state.retired.size();
  std::vector<std::size_t> changed;
  // Containers come before their elements, so a container's element handles
  // are put back before the elements they name are looked at.
  for (std::size_t i = 0; i < used_; ++i) {
    ArrayCopy& c = (*copies_)[i];
    if (!is_live_array(c.array) || (headers_reused && !c.held)) continue;
    mxArray* a = c.array;
    const bool header_same = std::memcmp(c.header, static_cast<const void*>(a), sizeof(mxArray)) == 0;
    if (!header_same) std::memcpy(static_cast<void*>(a), c.header, sizeof(mxArray));
    if (header_same && a->dims == c.dims && a->fields == c.fields && same_bytes(c.real, a->real) &&
        same_bytes(c.imag, a->imag) && same_bytes(c.ir, a->ir) && same_bytes(c.jc, a->jc))
      continue;
    std::copy(c.dims.begin(), c.dims.end(), a->dims.begin());
    for (std::size_t f = 0; f < c.fields.size(); ++f) a->fields[f].replace(0, std::string::npos, c.fields[f]);
    if (!c.real.empty()) std::memcpy(a->real, c.real.data(), c.real.size());
    if (!c.imag.empty()) std::memcpy(a->imag, c.imag.data(), c.imag.size());
    if (!c.ir.empty()) std::memcpy(a->ir, c.ir.data(), c.ir.size());
    if (!c.jc.empty()) std::memcpy(a->jc, c.jc.data(), c.jc.size());
    if (changed.empty() || changed.back() != c.entry) changed.push_back(c.entry);
  }
  return changed;
}

}  // namespace mexhost
