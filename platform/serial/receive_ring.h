#pragma once
// The serial driver's receive buffer: a ring of 4096 bytes that keeps
// what the modem sends while nobody reads it, with the count, the highest
// count seen and an overflow flag. One cell always stays free to tell a
// full ring from an empty one, so it holds at most 4095 bytes; a byte that
// comes to a full ring is lost and sets the overflow flag. Not
// thread-safe: the port guards it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pelk::serial {

inline constexpr std::size_t kRingSize = 4096;

/// What the ring has seen since it was last reset.
struct ReceiveState {
  std::size_t count = 0;    ///< bytes waiting
  std::size_t highest = 0;  ///< the largest count there has been
  bool overflow = false;    ///< a byte was lost to a full ring
  friend bool operator==(const ReceiveState&, const ReceiveState&) = default;
};

class ReceiveRing {
 public:
  /// Stores `byte` at the head; false (and the overflow flag) when full.
  bool Put(uint8_t byte);
  /// The oldest byte, nullopt when empty.
  std::optional<uint8_t> Take();
  /// Empties the ring and clears the counts and the flag.
  void Reset() { *this = ReceiveRing(); }
  ReceiveState State() const { return {count_, highest_, overflow_}; }

 private:
  std::array<uint8_t, kRingSize> cells_{};
  std::size_t head_ = 0;  // the next free cell
  std::size_t tail_ = 0;  // the oldest byte
  std::size_t count_ = 0;
  std::size_t highest_ = 0;
  bool overflow_ = false;
};

}  // namespace pelk::serial
