/*
 * Hands out runs of 8-byte units from one anonymous mapping and takes them back. Free blocks stay
 * in a single list sorted by address, so freeing can merge a block with both neighbours. Beside
 * the list, region_first_ holds the first free block starting in each 1024-unit region, and
 * region_max_ is a max tree over each region's largest free block. Allocate descends the tree to
 * the leftmost fitting region and walks only that region's blocks, and BlockBefore uses the tree
 * to find a list predecessor. Take and Free change the list first, then call Unlinked and Linked
 * so the index matches it again.
 */
#include "editor/text/text_heap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cassert>

namespace pelk::editor {

namespace {
// The smallest arena worth having (64 KB).
constexpr uint64_t kMinUnits = 65536 / TextHeap::kUnit;
}  // namespace

TextHeap::TextHeap(uint64_t bytes) {
  // Units are capped at UINT32_MAX so every unit index fits a HeapRef. Fewer than 2 units leaves
  // nothing beside the reserved unit 0, and the heap then stays not ok().
  uint64_t units = std::min<uint64_t>(bytes / kUnit, UINT32_MAX);
  // Like asking DOS for the largest free block: when the host will not map
  // that much address space, take the largest size it will.
  if (units < 2) return;
  void* base = MAP_FAILED;
  for (;;) {
    base = mmap(nullptr, units * kUnit, PROT_READ | PROT_WRITE,
                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // Each refusal halves the request, but never below 8192 units (64 KB). Asking 1 GB where only
    // 256 MB is granted tries 1 GB, 512 MB, then 256 MB, and a request under 16384 units gets a
    // single try.
    if (base != MAP_FAILED || units / 2 < kMinUnits) break;
    units /= 2;
  }
  if (base == MAP_FAILED) return;
  base_ = static_cast<uint8_t*>(base);
  mapped_ = units * kUnit;
  units_ = static_cast<uint32_t>(units);
  // Unit 0 stays unused so that 0 can mean "nothing".
  first_free_ = 1;
  *Block(1) = FreeBlock{0, units_ - 1};
  free_units_ = units_ - 1;
  count_ = 1;
  // InitIndex registers the one free block (units 1 to units_ - 1) with Linked, so the tree root
  // already holds units_ - 1 when construction ends.
  if (!InitIndex()) {  // an arena without its index is no arena
    munmap(base_, mapped_);
    base_ = nullptr;
  }
}

TextHeap::~TextHeap() {
  if (base_) munmap(base_, mapped_);
}

// --- The region index -------------------------------------------------------

bool TextHeap::InitIndex() {
  // There is one leaf per region, padded to a power of two so node i has children 2i and 2i+1 and
  // leaves start at tree_leaves_. For example, 3000 units give regions 0 to 2, 4 leaves and an
  // 8-word tree with slot 0 unused. Padding leaves stay zero from calloc, and no request fits
  // them.
  uint32_t regions = RegionOf(units_ - 1) + 1;
  tree_leaves_ = 1;
  while (tree_leaves_ < regions) tree_leaves_ *= 2;
  if (!region_first_.Reset(regions) || !region_max_.Reset(size_t{2} * tree_leaves_)) return false;
  Linked(first_free_);
  return true;
}

void TextHeap::SetRegionMax(uint32_t region, uint32_t units) {
  size_t node = tree_leaves_ + region;
  region_max_[node] = units;
  // Climbing stops at the first ancestor whose value is already right, because every node above it
  // is then right too. Halving the root index gives 0, which ends the loop.
  for (node /= 2; node >= 1; node /= 2) {
    uint32_t max = std::max(region_max_[2 * node], region_max_[2 * node + 1]);
    if (region_max_[node] == max) break;
    region_max_[node] = max;
  }
}

void TextHeap::UpdateRegion(uint32_t region) {
  uint32_t max = 0;
  for (uint32_t ref = region_first_[region]; ref != 0 && RegionOf(ref) == region; ref = Block(ref)->next) {
    max = std::max(max, Block(ref)->units);
  }
  SetRegionMax(region, max);
}

void TextHeap::Linked(uint32_t ref) {
  uint32_t region = RegionOf(ref);
  // Linked only lowers the region's first block and raises its max. A shrink is left to Unlinked,
  // which rescans the region.
  if (region_first_[region] == 0 || ref < region_first_[region]) region_first_[region] = ref;
  if (Block(ref)->units > region_max_[tree_leaves_ + region]) SetRegionMax(region, Block(ref)->units);
}

void TextHeap::Unlinked(uint32_t ref, uint32_t next) {
  uint32_t region = RegionOf(ref);
  // If the removed block headed its region, its successor takes over only when it starts in the
  // same region. Otherwise the region has no free block left and its max drops to 0.
  if (region_first_[region] == ref) region_first_[region] = next != 0 && RegionOf(next) == region ? next : 0;
  UpdateRegion(region);
}

int64_t TextHeap::RegionFitting(uint64_t units) const {
  // The search descends to the left child whenever that child fits, else to the right, which
  // yields the lowest-addressed fitting region.
  if (region_max_[1] < units) return -1;
  size_t node = 1;
  while (node < tree_leaves_) {
    node *= 2;
    if (region_max_[node] < units) ++node;
  }
  return static_cast<int64_t>(node - tree_leaves_);
}

int64_t TextHeap::RegionBefore(uint32_t region) const {
  for (size_t node = tree_leaves_ + region; node > 1; node /= 2) {
    // A right child whose left sibling is nonzero means an earlier region has a free block. The
    // search descends into that sibling, preferring a nonzero right child at each level, to reach
    // the closest such region.
    if (!(node & 1) || region_max_[node - 1] == 0) continue;
    node -= 1;
    while (node < tree_leaves_) node = region_max_[2 * node + 1] ? 2 * node + 1 : 2 * node;
    return static_cast<int64_t>(node - tree_leaves_);
  }
  return -1;
}

uint32_t TextHeap::LastInRegion(uint32_t region) {
  uint32_t ref = region_first_[region];
  while (Block(ref)->next != 0 && RegionOf(Block(ref)->next) == region) ref = Block(ref)->next;
  return ref;
}

uint32_t TextHeap::BlockBefore(uint32_t ref) {
  uint32_t region = RegionOf(ref);
  uint32_t prev = region_first_[region];
  if (prev != 0 && prev < ref) {
    while (Block(prev)->next != 0 && Block(prev)->next < ref) prev = Block(prev)->next;
    return prev;
  }
  int64_t before = RegionBefore(region);
  return before < 0 ? 0 : LastInRegion(static_cast<uint32_t>(before));
}

// --- Allocating and freeing -------------------------------------------------

HeapRef TextHeap::Allocate(uint64_t bytes) {
  if (!base_ || bytes == 0) return 0;
  uint64_t want = Round(bytes) / kUnit;
  if (want > UINT32_MAX) return 0;
  int64_t region = RegionFitting(want);
  if (region < 0) return 0;
  // The region's largest block fits, so the first fit lies in it.
  uint32_t ref = region_first_[region];
  uint32_t prev = 0;
  while (Block(ref)->units < want) {
    prev = ref;
    ref = Block(ref)->next;
  }
  // When the region's first block fits, its list predecessor lies in an earlier region or does not
  // exist. In the second case 0 means first_free_.
  if (prev == 0) prev = BlockBefore(ref);
  return Take(prev, ref, want);
}

HeapRef TextHeap::Take(uint32_t prev, uint32_t ref, uint64_t want) {
  FreeBlock* block = Block(ref);
  uint32_t rest_next = block->next;
  uint32_t rest = 0;
  // A split leaves the rest at ref + want, in ref's place in the list: a 10-unit block at 40 asked
  // for 3 returns 40 and leaves 7 units at 43. An exact fit removes the block, and count_ drops by
  // one.
  if (block->units > want) {
    rest = static_cast<uint32_t>(ref + want);
    *Block(rest) = FreeBlock{block->next, static_cast<uint32_t>(block->units - want)};
    rest_next = rest;
  }
  if (prev) {
    Block(prev)->next = rest_next;
  } else {
    first_free_ = rest_next;
  }
  // Linked(rest) covers a rest that starts in a later region than ref, which the rescan of ref's
  // region does not reach.
  Unlinked(ref, rest_next);
  if (rest) Linked(rest);
  free_units_ -= want;
  if (!rest) --count_;
  return ref;
}

void TextHeap::Free(HeapRef ref, uint64_t bytes) {
  if (ref == 0 || bytes == 0) return;
  auto units = static_cast<uint32_t>(Round(bytes) / kUnit);
  assert(ref + uint64_t{units} <= units_);
  uint32_t prev = BlockBefore(ref);
  uint32_t next = prev ? Block(prev)->next : first_free_;
  assert(next != ref);
  *Block(ref) = FreeBlock{next, units};
  if (prev) {
    Block(prev)->next = ref;
  } else {
    first_free_ = ref;
  }
  Linked(ref);
  free_units_ += units;
  ++count_;
  // The following neighbour is absorbed first, then ref into the preceding one. Freeing between
  // two free blocks therefore leaves one block, and count_ ends one lower than before the call.
  if (next != 0 && ref + units == next) {
    Block(ref)->units += Block(next)->units;
    Block(ref)->next = Block(next)->next;
    Unlinked(next, Block(next)->next);
    Linked(ref);
    --count_;
  }
  if (prev != 0 && prev + Block(prev)->units == ref) {
    Block(prev)->units += Block(ref)->units;
    Block(prev)->next = Block(ref)->next;
    Unlinked(ref, Block(ref)->next);
    Linked(prev);
    --count_;
  }
}

// The statistics are kept as blocks come and go, so asking for them (the
// status line does at every repaint) costs nothing however many blocks the
// arena holds.
uint64_t TextHeap::LargestFree() { return base_ ? uint64_t{region_max_[1]} * kUnit : 0; }

uint64_t TextHeap::TotalFree() { return free_units_ * kUnit; }

uint64_t TextHeap::UsedBytes() const {
  if (!base_) return 0;
  uint32_t last = 0;
  // Unlike the other statistics, this walks the whole free list. Only a free block that reaches
  // the arena's end shortens the result: in a 512-unit arena, a last free block at unit 100 gives
  // 800 bytes.
  for (uint32_t ref = first_free_; ref != 0; ref = reinterpret_cast<const FreeBlock*>(Ptr(ref))->next) last = ref;
  bool free_tail = last != 0 && last + reinterpret_cast<const FreeBlock*>(Ptr(last))->units == units_;
  return (free_tail ? last : units_) * uint64_t{kUnit};
}

uint32_t TextHeap::FreeBlockCount() { return count_; }

}  // namespace pelk::editor
