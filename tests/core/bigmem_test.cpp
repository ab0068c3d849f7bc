// Large blocks: heap below 2 MB, aligned mappings above, both usable to their last byte.
#include "core/bigmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

using namespace adv;

namespace {

// The sizes straddle the 2 MB boundary: one byte below it, exactly at it, and above it, plus 0 and
// 1. Every block must be aligned for max_align_t, and blocks of 2 MB or more must also be aligned
// to 2 MB.
TEST(BigMem, BlocksOfEverySizeAreUsableToTheirEnd) {
  const size_t sizes[] = {
      0, 1, 4096, (size_t{2} << 20) - 1, size_t{2} << 20, (size_t{5} << 20) + 3};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    BigBlock block(size);
    ASSERT_TRUE(block);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % alignof(std::max_align_t), 0u);
    if (size >= (size_t{2} << 20)) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % (size_t{2} << 20), 0u);
    }
    if (size > 0) {
      // Writing every byte and then reading the last one checks that the whole requested size is
      // usable.
      std::memset(block.get(), 0x5a, size);
      EXPECT_EQ(block[size - 1], 0x5a);
    }
    // After a move, the source converts to false and the target keeps the size.
    BigBlock moved(std::move(block));
    EXPECT_FALSE(block);  // NOLINT(bugprone-use-after-move): the moved-from state is defined
    EXPECT_EQ(moved.size(), size);
  }
}

// Three million ints take about 12 MB, well past 2 MB, so the vector's growth must move its
// elements across the mapped size. The elements are then sampled every 9973 to check them.
TEST(BigMem, VectorsKeepTheirElementsWhileGrowingAcrossTheMappedSize) {
  BigVector<int> v;
  for (int i = 0; i < 3000000; ++i) v.push_back(i * 7);
  for (int i = 0; i < 3000000; i += 9973) ASSERT_EQ(v[static_cast<size_t>(i)], i * 7);
  BigVector<int> copy = v;
  v.clear();
  v.shrink_to_fit();
  EXPECT_EQ(copy.back(), 2999999 * 7);
}

TEST(BigMem, ImpossibleSizesThrow) {
  // A size near SIZE_MAX must throw bad_alloc. For the doubles, max/4 elements times 8 bytes
  // overflows size_t.
  EXPECT_THROW(BigAlloc(std::numeric_limits<size_t>::max() - 16), std::bad_alloc);
  BigAllocator<double> a;
  EXPECT_THROW(a.allocate(std::numeric_limits<size_t>::max() / 4), std::bad_alloc);
}

}  // namespace
