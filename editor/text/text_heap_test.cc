#include "editor/text/text_heap.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelk::editor {
namespace {

TEST(TextHeap, RoundsToUnitsAndFitsFirstFromTheLowEnd) {
  TextHeap heap(4096);
  ASSERT_TRUE(heap.ok());
  uint64_t all = heap.TotalFree();
  HeapRef a = heap.Allocate(1);
  HeapRef b = heap.Allocate(9);   // two units
  HeapRef c = heap.Allocate(16);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 2);
  EXPECT_EQ(heap.TotalFree(), all - 8 - 16 - 16);

  heap.Free(b, 9);
  EXPECT_EQ(heap.FreeBlockCount(), 2u);
  // An exact fit takes the hole; a larger request goes past it.
  EXPECT_EQ(heap.Allocate(24), c + 2);
  EXPECT_EQ(heap.Allocate(16), b);
}

TEST(TextHeap, FreeingMergesWithBothNeighbours) {
  TextHeap heap(4096);
  uint64_t all = heap.TotalFree();
  HeapRef a = heap.Allocate(64);
  HeapRef b = heap.Allocate(64);
  HeapRef c = heap.Allocate(64);
  heap.Free(a, 64);
  heap.Free(c, 64);  // merges with the free tail
  EXPECT_EQ(heap.FreeBlockCount(), 2u);
  heap.Free(b, 64);  // joins a and the tail into one block
  EXPECT_EQ(heap.FreeBlockCount(), 1u);
  EXPECT_EQ(heap.TotalFree(), all);
  EXPECT_EQ(heap.LargestFree(), all);
}

TEST(TextHeap, ReportsExhaustion) {
  TextHeap heap(256);
  uint64_t all = heap.TotalFree();
  EXPECT_EQ(heap.Allocate(all + 8), 0u);
  HeapRef whole = heap.Allocate(all);
  EXPECT_NE(whole, 0u);
  EXPECT_EQ(heap.Allocate(8), 0u);
  EXPECT_EQ(heap.TotalFree(), 0u);
  heap.Free(whole, all);
  EXPECT_EQ(heap.LargestFree(), all);
}

}  // namespace
}  // namespace pelk::editor

namespace pelk::editor {
namespace {

// Many small holes at the low end must not hide a hole that later grows
// large enough: the first fit is always the lowest block that fits.
TEST(TextHeap, FirstFitStaysLowestAmongManyFragments) {
  TextHeap heap(1 << 20);
  std::vector<HeapRef> blocks;
  for (int i = 0; i < 200; ++i) blocks.push_back(heap.Allocate(16));
  for (int i = 0; i < 200; i += 2) heap.Free(blocks[i], 16);  // 100 holes of 16 bytes
  HeapRef big = heap.Allocate(32);
  EXPECT_GT(big, blocks.back());  // no hole fits: past the fragments
  EXPECT_EQ(heap.Allocate(16), blocks[0]);  // a hole that fits exactly
  heap.Free(blocks[11], 16);  // joins the holes at 10 and 12: 48 bytes
  EXPECT_EQ(heap.Allocate(40), blocks[10]);
  EXPECT_EQ(heap.Allocate(8), blocks[2]);       // splits the lowest hole
  EXPECT_EQ(heap.Allocate(16), blocks[4]);      // its rest is too small
  EXPECT_EQ(heap.Allocate(8), blocks[2] + 1);   // but not for 8 bytes
  EXPECT_EQ(heap.Allocate(8), blocks[6]);       // the next hole up
  heap.Free(big, 32);
  EXPECT_EQ(heap.Allocate(32), big);
}

}  // namespace
}  // namespace pelk::editor
