// The receive ring's head and tail arithmetic.

#include "platform/serial/receive_ring.h"

#include <algorithm>

namespace pelk::serial {

namespace {

// Wraps the last cell back to cell 0: 4095 becomes 0.
std::size_t Next(std::size_t index) { return (index + 1) % kRingSize; }

}  // namespace

bool ReceiveRing::Put(uint8_t byte) {
  const std::size_t next = Next(head_);
  // Full when the head would meet the tail, so at most kRingSize - 1 bytes fit; count and highest
  // stay unchanged.
  if (next == tail_) {
    overflow_ = true;
    return false;
  }
  cells_[head_] = byte;
  head_ = next;
  ++count_;
  highest_ = std::max(highest_, count_);
  return true;
}

std::optional<uint8_t> ReceiveRing::Take() {
  // An empty ring is detected by the count, which matches head_ == tail_.
  if (count_ == 0) return std::nullopt;
  const uint8_t byte = cells_[tail_];
  tail_ = Next(tail_);
  --count_;
  return byte;
}

}  // namespace pelk::serial
