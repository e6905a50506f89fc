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
#include <cstdlib>
#include <memory>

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

  /// Statistics, kept up to date as blocks come and go.
  uint64_t LargestFree();
  uint64_t TotalFree();
  uint32_t FreeBlockCount();
  /// The arena's size in bytes.
  uint64_t Size() const { return units_ * kUnit; }
  /// The bytes from the arena's start up to the end of its last block in
  /// use: what must be kept to have the whole text (the swap file's part).
  uint64_t UsedBytes() const;

 private:
  struct FreeBlock {
    uint32_t next;   // unit index of the next free block, 0 at the end
    uint32_t units;  // size of this free block
  };
  FreeBlock* Block(uint32_t ref) { return reinterpret_cast<FreeBlock*>(Ptr(ref)); }

  // The region index. The free list stays one list in address order (that
  // is what merging needs), and beside it the arena is cut into regions of
  // 2^kRegionShift units: for each region the first free block that starts
  // in it, and a max tree of the largest free block starting in each
  // region. First fit is then the leftmost region whose largest block fits,
  // and a block's neighbours in the list are found without walking it.
  static constexpr uint32_t kRegionShift = 10;
  static uint32_t RegionOf(uint32_t ref) { return ref >> kRegionShift; }
  bool InitIndex();
  /// The last free block before `ref` (0: none).
  uint32_t BlockBefore(uint32_t ref);
  /// The last free block of region `region`; its first must exist.
  uint32_t LastInRegion(uint32_t region);
  /// The rightmost region before `region` holding a free block, or -1.
  int64_t RegionBefore(uint32_t region) const;
  /// The leftmost region whose largest free block has `units`, or -1.
  int64_t RegionFitting(uint64_t units) const;
  /// Keeps the index right after `ref` joined the list or grew.
  void Linked(uint32_t ref);
  /// ... and after `ref` left it (`next` followed it).
  void Unlinked(uint32_t ref, uint32_t next);
  /// Hands out the front of free block `ref`, which follows `prev`.
  HeapRef Take(uint32_t prev, uint32_t ref, uint64_t want);
  /// Recomputes a region's largest block.
  void UpdateRegion(uint32_t region);
  void SetRegionMax(uint32_t region, uint32_t units);

  // Zeroed words that cost no memory until written: the index of the
  // default 2 GB arena is 3 MB, and a session touches a few pages of it.
  class Words {
   public:
    bool Reset(size_t count) {
      words_.reset(static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t))));
      return words_ != nullptr;
    }
    uint32_t& operator[](size_t i) { return words_[i]; }
    uint32_t operator[](size_t i) const { return words_[i]; }

   private:
    struct Free {
      void operator()(uint32_t* words) const { std::free(words); }
    };
    std::unique_ptr<uint32_t[], Free> words_;
  };

  Words region_first_;
  Words region_max_;  // a max tree: leaves from tree_leaves_
  uint32_t tree_leaves_ = 0;

  uint8_t* base_ = nullptr;
  uint64_t mapped_ = 0;
  uint32_t units_ = 0;
  uint32_t first_free_ = 0;
  uint64_t free_units_ = 0;
  uint32_t count_ = 0;
};

}  // namespace pelk::editor
