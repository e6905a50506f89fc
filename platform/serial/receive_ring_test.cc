// The receive ring: order across the wrap, the full ring and its flags.

#include "platform/serial/receive_ring.h"

#include <gtest/gtest.h>

namespace pelk::serial {
namespace {

TEST(ReceiveRing, KeepsOrderAcrossTheWrap) {
  ReceiveRing ring;
  // Move head and tail near the end so the next bytes wrap to cell 0.
  for (std::size_t i = 0; i < kRingSize - 2; ++i) {
    ASSERT_TRUE(ring.Put(0));
    ASSERT_TRUE(ring.Take());
  }
  for (uint8_t byte : {1, 2, 3, 4}) ASSERT_TRUE(ring.Put(byte));
  EXPECT_EQ(ring.State(), (ReceiveState{4, 4, false}));
  for (uint8_t want : {1, 2, 3, 4}) EXPECT_EQ(ring.Take(), want);
  EXPECT_EQ(ring.Take(), std::nullopt);
}

TEST(ReceiveRing, FullRingLosesTheNewByteAndSaysSo) {
  ReceiveRing ring;
  for (std::size_t i = 0; i < kRingSize - 1; ++i) ASSERT_TRUE(ring.Put(static_cast<uint8_t>(i)));
  EXPECT_FALSE(ring.State().overflow);
  EXPECT_FALSE(ring.Put(0xEE));
  EXPECT_EQ(ring.State(), (ReceiveState{kRingSize - 1, kRingSize - 1, true}));
  EXPECT_EQ(ring.Take(), 0);  // the oldest bytes are kept, the newest lost

  // The highest count stays when the ring empties; a reset clears it all.
  while (ring.Take()) {
  }
  EXPECT_EQ(ring.State(), (ReceiveState{0, kRingSize - 1, true}));
  ring.Reset();
  EXPECT_EQ(ring.State(), ReceiveState{});
  EXPECT_TRUE(ring.Put(7));
  EXPECT_EQ(ring.Take(), 7);
}

}  // namespace
}  // namespace pelk::serial
