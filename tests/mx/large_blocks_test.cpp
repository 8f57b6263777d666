// The large data blocks of destroyed arrays, kept for the next array of the
// same size: handed out zeroed, within their bound, and handed back when
// unused for long or when asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "arrays.h"
#include "mx_host.h"

namespace mexhost::testing {
namespace {

constexpr std::size_t kPage = 4096;

class LargeBlocks : public ::testing::Test {
 protected:
  void SetUp() override { release_kept_blocks(); }
  void TearDown() override { release_kept_blocks(); }
};

// A uint8 array of that many bytes: one data block of exactly that size.
ArrayPtr bytes_array(std::size_t bytes) { return numeric(mxUINT8_CLASS, {bytes, 1}); }

TEST_F(LargeBlocks, AFreedBlockServesTheNextArrayOfItsSizeZeroed) {
  const std::size_t count = kLargeBlockBytes / sizeof(double) * 2;
  void* first = nullptr;
  {
    ArrayPtr a = numeric(mxDOUBLE_CLASS, {count, 1});
    first = mxGetData(a.get());
    std::fill_n(mxGetPr(a.get()), count, 1.5);
  }
  EXPECT_EQ(kept_blocks().blocks, 1u);
  // Another class of the same size in bytes takes it, with every byte zero.
  ArrayPtr b = numeric(mxINT64_CLASS, {count, 1});
  EXPECT_EQ(mxGetData(b.get()), first);
  EXPECT_EQ(kept_blocks().blocks, 0u);
  const auto* values = static_cast<const std::int64_t*>(mxGetData(b.get()));
  EXPECT_TRUE(std::all_of(values, values + count, [](std::int64_t v) { return v == 0; }));
}

TEST_F(LargeBlocks, KeepsOnlyLargeBlocksWithinTheLimit) {
  struct KeepCase {
    const char* what;
    std::size_t bytes;
    std::size_t kept_bytes;  // 0: not kept
  };
  const KeepCase cases[] = {
      {"below the large-block size", kLargeBlockBytes - 1, 0},
      {"the large-block size", kLargeBlockBytes, kLargeBlockBytes},
      {"a part page", kLargeBlockBytes + 1, kLargeBlockBytes + kPage},
      {"the whole limit", kKeptBytesLimit, kKeptBytesLimit},
      {"past the limit", kKeptBytesLimit + 1, 0},
  };
  for (const KeepCase& c : cases) {
    release_kept_blocks();
    bytes_array(c.bytes).reset();
    const KeptBlocksInfo kept = kept_blocks();
    EXPECT_EQ(kept.blocks, c.kept_bytes != 0 ? 1u : 0u) << c.what;
    EXPECT_EQ(kept.bytes, c.kept_bytes) << c.what;
  }
}

TEST_F(LargeBlocks, StayWithinTheLimitKeepingTheLatest) {
  // Forty live arrays of different large sizes, then all destroyed: far
  // more than the limit, and the latest destroyed are the ones kept.
  std::vector<ArrayPtr> live;
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < 40; ++i) {
    live.push_back(bytes_array(std::size_t{16} << 20 | (i * kPage)));
    blocks.push_back(mxGetData(live.back().get()));
  }
  for (ArrayPtr& a : live) {
    a.reset();
    EXPECT_LE(kept_blocks().bytes, kKeptBytesLimit);
  }
  const std::size_t kept = kept_blocks().blocks;
  ASSERT_GT(kept, 0u);
  // The oldest's size is mapped afresh (the system may hand out the same
  // address again, so only the count tells); the latest's is taken.
  ArrayPtr oldest = bytes_array(std::size_t{16} << 20);
  EXPECT_EQ(kept_blocks().blocks, kept) << "the oldest destroyed is still kept";
  ArrayPtr latest = bytes_array(std::size_t{16} << 20 | (39 * kPage));
  EXPECT_EQ(kept_blocks().blocks, kept - 1) << "the latest destroyed is not kept";
  EXPECT_EQ(mxGetData(latest.get()), blocks[39]);
}

TEST_F(LargeBlocks, GoBackWhenAskedOrWhenUnusedForLong) {
  bytes_array(kLargeBlockBytes).reset();
  release_kept_blocks(3600);
  EXPECT_EQ(kept_blocks().blocks, 1u) << "a block just kept went back";
  release_kept_blocks();
  EXPECT_EQ(kept_blocks().blocks, 0u);

  bytes_array(kLargeBlockBytes).reset();
  std::this_thread::sleep_for(std::chrono::duration<double>(kKeptBlockSeconds) + std::chrono::milliseconds(50));
  ArrayPtr small = numeric(mxDOUBLE_CLASS, {2, 2});  // any array made looks at the kept blocks
  EXPECT_EQ(kept_blocks().blocks, 0u) << "a block unused for long is still kept";
}

}  // namespace
}  // namespace mexhost::testing
