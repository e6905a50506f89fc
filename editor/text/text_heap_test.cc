#include "editor/text/text_heap.h"

#include <gtest/gtest.h>

#include <map>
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

TEST(TextHeap, UsedBytesEndWithTheLastBlockInUse) {
  TextHeap heap(4096);
  EXPECT_EQ(heap.UsedBytes(), 8u);  // unit 0 is never handed out
  HeapRef a = heap.Allocate(64);
  HeapRef b = heap.Allocate(64);
  EXPECT_EQ(heap.UsedBytes(), (b + 8) * 8u);
  heap.Free(a, 64);  // a hole below does not shorten it
  EXPECT_EQ(heap.UsedBytes(), (b + 8) * 8u);
  heap.Free(b, 64);
  EXPECT_EQ(heap.UsedBytes(), 8u);
  HeapRef all = heap.Allocate(heap.TotalFree());
  EXPECT_NE(all, 0u);
  EXPECT_EQ(heap.UsedBytes(), heap.Size());  // no free tail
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

namespace pelk::editor {
namespace {

// The arena against a plain first-fit model (a map of free blocks by
// address, searched from the lowest): thousands of random allocations and
// releases, across many regions of the index, give the same addresses and
// the same statistics.
TEST(TextHeap, MatchesAPlainFirstFitUnderRandomUse) {
  constexpr uint64_t kBytes = 4 << 20;
  TextHeap heap(kBytes);
  std::map<uint32_t, uint32_t> model{{1, static_cast<uint32_t>(kBytes / 8 - 1)}};  // address -> units
  auto model_allocate = [&](uint32_t units) -> uint32_t {
    for (auto it = model.begin(); it != model.end(); ++it) {
      if (it->second < units) continue;
      auto [at, size] = *it;
      model.erase(it);
      if (size > units) model[at + units] = size - units;
      return at;
    }
    return 0;
  };
  auto model_free = [&](uint32_t at, uint32_t units) {
    auto [it, added] = model.emplace(at, units);
    auto next = std::next(it);
    if (next != model.end() && at + it->second == next->first) {
      it->second += next->second;
      model.erase(next);
    }
    if (it != model.begin()) {
      auto prev = std::prev(it);
      if (prev->first + prev->second == at) {
        prev->second += it->second;
        model.erase(it);
      }
    }
  };
  std::vector<std::pair<HeapRef, uint32_t>> live;
  uint32_t seed = 7;
  auto random = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int step = 0; step < 40000; ++step) {
    bool allocate = live.empty() || random() % 100 < 55;
    if (allocate) {
      uint32_t units = random() % 8 == 0 ? 1 + random() % 3000 : 1 + random() % 14;
      HeapRef got = heap.Allocate(units * 8);
      ASSERT_EQ(got, model_allocate(units)) << "step " << step;
      if (got) live.push_back({got, units});
    } else {
      size_t pick = random() % live.size();
      auto [at, units] = live[pick];
      live[pick] = live.back();
      live.pop_back();
      heap.Free(at, units * 8);
      model_free(at, units);
    }
    if (step % 1000 == 0) {
      uint64_t total = 0, largest = 0;
      for (auto [at, units] : model) total += units, largest = std::max<uint64_t>(largest, units);
      ASSERT_EQ(heap.TotalFree(), total * 8);
      ASSERT_EQ(heap.LargestFree(), largest * 8);
      ASSERT_EQ(heap.FreeBlockCount(), model.size());
    }
  }
}

}  // namespace
}  // namespace pelk::editor
