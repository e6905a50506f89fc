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
  uint64_t units = std::min<uint64_t>(bytes / kUnit, UINT32_MAX);
  // Like asking DOS for the largest free block: when the host will not map
  // that much address space, take the largest size it will.
  if (units < 2) return;
  void* base = MAP_FAILED;
  for (;;) {
    base = mmap(nullptr, units * kUnit, PROT_READ | PROT_WRITE,
                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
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
}

TextHeap::~TextHeap() {
  if (base_) munmap(base_, mapped_);
}

HeapRef TextHeap::Allocate(uint64_t bytes) {
  if (!base_ || bytes == 0) return 0;
  uint64_t want = Round(bytes) / kUnit;
  if (want > UINT32_MAX) return 0;
  uint32_t cls = static_cast<uint32_t>(std::min<uint64_t>(want, kHintClasses - 1));
  uint32_t prev = skip_[cls];
  uint32_t ref = prev ? Block(prev)->next : first_free_;
  for (; ref != 0; prev = ref, ref = Block(ref)->next) {
    FreeBlock* block = Block(ref);
    if (block->units < want) continue;
    if (want < kHintClasses) skip_[want] = prev;
    uint32_t rest_next = block->next;
    uint32_t replacement = prev;
    if (block->units > want) {
      auto rest = static_cast<uint32_t>(ref + want);
      *Block(rest) = FreeBlock{block->next, static_cast<uint32_t>(block->units - want)};
      rest_next = rest;
      replacement = rest;
    }
    if (prev) {
      Block(prev)->next = rest_next;
    } else {
      first_free_ = rest_next;
    }
    BlockGone(ref, replacement);
    stale_ = true;
    return ref;
  }
  if (want < kHintClasses) skip_[want] = prev;
  return 0;
}

// Block `ref` left the list (or shrank into `replacement`): hints that named
// it name its stand-in, which is no larger.
void TextHeap::BlockGone(uint32_t ref, uint32_t replacement) {
  for (uint32_t& hint : skip_) {
    if (hint == ref) hint = replacement;
  }
  if (free_hint_ == ref) free_hint_ = replacement;
}

// The free block at `ref` is new or larger: hints at or past it no longer
// hold, so they start over.
void TextHeap::BlockGrew(uint32_t ref) {
  for (uint32_t& hint : skip_) {
    if (hint >= ref) hint = 0;
  }
}

void TextHeap::Free(HeapRef ref, uint64_t bytes) {
  if (ref == 0 || bytes == 0) return;
  auto units = static_cast<uint32_t>(Round(bytes) / kUnit);
  assert(ref + uint64_t{units} <= units_);
  uint32_t prev = free_hint_ != 0 && free_hint_ < ref ? free_hint_ : 0;
  uint32_t next = prev ? Block(prev)->next : first_free_;
  while (next != 0 && next < ref) {
    prev = next;
    next = Block(next)->next;
  }
  assert(next != ref);
  *Block(ref) = FreeBlock{next, units};
  if (next != 0 && ref + units == next) {
    Block(ref)->units += Block(next)->units;
    Block(ref)->next = Block(next)->next;
    BlockGone(next, ref);
  }
  uint32_t merged = ref;
  if (prev == 0) {
    first_free_ = ref;
  } else if (prev + Block(prev)->units == ref) {
    Block(prev)->units += Block(ref)->units;
    Block(prev)->next = Block(ref)->next;
    merged = prev;
  } else {
    Block(prev)->next = ref;
  }
  BlockGrew(merged);
  free_hint_ = merged;
  stale_ = true;
}

void TextHeap::Recount() {
  largest_ = total_ = 0;
  count_ = 0;
  for (uint32_t ref = first_free_; ref != 0; ref = Block(ref)->next) {
    uint64_t bytes = uint64_t{Block(ref)->units} * kUnit;
    largest_ = std::max(largest_, bytes);
    total_ += bytes;
    ++count_;
  }
  stale_ = false;
}

uint64_t TextHeap::LargestFree() {
  if (stale_) Recount();
  return largest_;
}

uint64_t TextHeap::TotalFree() {
  if (stale_) Recount();
  return total_;
}

uint32_t TextHeap::FreeBlockCount() {
  if (stale_) Recount();
  return count_;
}

}  // namespace pelk::editor
