#pragma once
// The editor's private text arena. All text (line nodes, read buffers,
// saved screen cells of pop-up boxes) comes from here, in 8-byte units,
// first fit from the low end, so memory use is predictable and a file's
// lines lie in address order.
//
// The arena is one lazily committed mapping: only the pages the text has
// touched cost memory.

#include <cstddef>
#include <cstdint>

namespace pelk::editor {

/// A position in the arena in 8-byte units; 0 is "nothing".
using HeapRef = uint32_t;

class TextHeap {
 public:
  static constexpr size_t kUnit = 8;

  /// Maps `bytes` of address space (rounded down to the unit, at most
  /// 2^32 - 1 units). ok() is false when the host refused.
  explicit TextHeap(uint64_t bytes);
  ~TextHeap();
  TextHeap(const TextHeap&) = delete;
  TextHeap& operator=(const TextHeap&) = delete;

  bool ok() const { return base_ != nullptr; }

  /// Rounds `bytes` up to whole units.
  static uint64_t Round(uint64_t bytes) { return (bytes + kUnit - 1) & ~uint64_t{kUnit - 1}; }

  /// First fit from the low end; 0 when no free block is large enough.
  [[nodiscard]] HeapRef Allocate(uint64_t bytes);
  /// Gives a block back; `bytes` is the size it was allocated with. The
  /// block merges with free neighbours.
  void Free(HeapRef ref, uint64_t bytes);

  uint8_t* Ptr(HeapRef ref) { return base_ + uint64_t{ref} * kUnit; }
  const uint8_t* Ptr(HeapRef ref) const { return base_ + uint64_t{ref} * kUnit; }

  /// Statistics, recomputed on first query after a change.
  uint64_t LargestFree();
  uint64_t TotalFree();
  uint32_t FreeBlockCount();
  /// The arena's size in bytes.
  uint64_t Size() const { return units_ * kUnit; }

 private:
  struct FreeBlock {
    uint32_t next;   // unit index of the next free block, 0 at the end
    uint32_t units;  // size of this free block
  };
  FreeBlock* Block(uint32_t ref) { return reinterpret_cast<FreeBlock*>(Ptr(ref)); }
  void Recount();
  void BlockGone(uint32_t ref, uint32_t replacement);
  void BlockGrew(uint32_t ref);

  // Search hints that keep first fit fast when many small fragments lie at
  // the low end: every free block up to and including skip_[k] (in address
  // order) is smaller than k units, so a search for k units may start
  // after it. 0 means "start at the first free block".
  static constexpr uint32_t kHintClasses = 128;
  uint32_t skip_[kHintClasses] = {};
  // A free block at or below the last freed address, where the next Free's
  // walk may start (0 = from the first block).
  uint32_t free_hint_ = 0;

  uint8_t* base_ = nullptr;
  uint64_t mapped_ = 0;
  uint32_t units_ = 0;
  uint32_t first_free_ = 0;
  bool stale_ = true;
  uint64_t largest_ = 0;
  uint64_t total_ = 0;
  uint32_t count_ = 0;
};

}  // namespace pelk::editor
