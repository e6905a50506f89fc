#include "editor/text_heap.h"

#include <gtest/gtest.h>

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
