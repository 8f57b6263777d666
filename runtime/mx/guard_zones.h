// The checks of the guard zones around the blocks a plug-in can write
// (storage.h): each write into a zone becomes a finding naming the block,
// and the zone is filled again.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "mx.h"

namespace mexhost {

// One of an array's blocks: its data (a cell's or struct's element handles),
// imaginary data, row indices or column starts; block null when it has none.
struct ArrayBlock {
  void* block;
  std::size_t bytes;
  const char* kind;  // "data", "imaginary data", "row index", ...
};
std::array<ArrayBlock, 4> blocks_of(const mxArray* a);
// "the 32-byte data block of result 1, a 1x4 double array".
std::string block_name(const mxArray* a, const ArrayBlock& b, const std::string& name);

// Notes a write into the zones of a block of bytes: "wrote past the end of
// WHAT, at bytes 32 to 39 from its start."
void note_guard_writes(void* block, std::size_t bytes, const std::string& what, std::vector<std::string>& findings);

// The same for each block of a (its data, imaginary data, row indices and
// column starts); name says which array it is, such as "result 1".
void check_own_guards(const mxArray* a, const std::string& name, std::vector<std::string>& findings);
// The same for a and every array it holds.
void check_array_guards(const mxArray* a, const std::string& name, std::vector<std::string>& findings);

// "a 1x4 double array", "a 2x2 sparse complex double array".
std::string described_array(const mxArray* a);

}  // namespace mexhost
