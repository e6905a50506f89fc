// The driver's rules over a scripted device: port choice, line settings,
// the order of modem lines, writes and hang-up, and the reader thread.

#include "platform/serial/serial_port.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "platform/dos/test_temp_tree.h"
#include "platform/serial/fake_serial_device.h"

namespace pelk::serial {
namespace {

using namespace std::chrono_literals;
using Events = std::vector<std::string>;

// Polls `done` every 5 ms for at most 400 looks, about two seconds. The final return checks once
// more, so a condition that turns true during the last sleep still counts.
template <class Done>
bool WaitUntil(Done done) {
  for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(5ms);
  return done();
}

class SerialPortTest : public ::testing::Test {
 protected:
  // Keeps a raw pointer to the fake before ownership moves into the SerialPort, so tests can
  // script and inspect the device the port owns. The pointer is valid only while port_ lives.
  SerialPortTest() {
    auto owned = std::make_unique<FakeSerialDevice>();
    device_ = owned.get();
    port_ = std::make_unique<SerialPort>(
        std::move(owned),
        dos::FixedEnvironment({{"PELK_COM1", "/dev/modem1"}, {"PELK_COM2", "/dev/modem2"}}));
  }
  FakeSerialDevice* device_;
  std::unique_ptr<SerialPort> port_;
};

// Traces PortDevicePath through the port choice. 0, 3 and -1 land on COM1 like 1 does. A PELK_COM1
// override leaves COM2 on its default, and a PELK_COM2 set to the empty string also falls back to
// /dev/ttyS1.
TEST(SerialPortNames, PortChoiceAndDevices) {
  struct Case {
    int requested;
    std::map<std::string, std::string> env;
    std::string want;
  } cases[] = {
      {2, {}, "/dev/ttyS1"},
      {1, {}, "/dev/ttyS0"},
      {0, {}, "/dev/ttyS0"},
      {3, {}, "/dev/ttyS0"},  // any number but 2 is COM1
      {-1, {}, "/dev/ttyS0"},
      {1, {{"PELK_COM1", "/dev/ttyUSB0"}}, "/dev/ttyUSB0"},
      {2, {{"PELK_COM1", "/dev/ttyUSB0"}}, "/dev/ttyS1"},
      {2, {{"PELK_COM2", ""}}, "/dev/ttyS1"},  // set but empty: the default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    EXPECT_EQ(PortDevicePath(c.requested, dos::FixedEnvironment(c.env)), c.want);
  }
  EXPECT_EQ(PortName(2), "COM2");
  EXPECT_EQ(PortName(7), "COM1");
}

// Parity letters are accepted in either case ('e' reads as E). A speed outside the table becomes
// 9600, so 19200 turns into 9600 8N1. A request with nothing valid, 0 'x' 6 3, comes back as 9600
// 8N1 whole.
TEST(SerialLineSettings, RequestsTheServiceCannotSetBecomeItsDefaults) {
  struct Case {
    int speed;
    char parity;
    int data_bits;
    int stop_bits;
    std::string want;
  } cases[] = {
      {1200, 'N', 8, 1, "1200 8N1"},
      {110, 'E', 7, 2, "110 7E2"},
      {300, 'e', 7, 1, "300 7E1"},
      {600, 'O', 8, 1, "600 8O1"},
      {2400, 'o', 8, 2, "2400 8O2"},
      {19200, 'N', 8, 1, "9600 8N1"},  // not in the speed table
      {0, 'x', 6, 3, "9600 8N1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(Describe(LineSettingsFor(c.speed, c.parity, c.data_bits, c.stop_bits)), c.want);
  }
}

// The expected events show DTR and RTS raised again before every byte, not once at the open. At
// the close, the drain comes before the lines drop, so the last bytes leave before the modem is
// hung up.
TEST_F(SerialPortTest, SendsWithDtrAndRtsUpAndHangsUpAtTheClose) {
  ASSERT_TRUE(port_->OpenPort(1, 1200, 'N', 8, 1));
  EXPECT_TRUE(port_->is_open());
  EXPECT_TRUE(port_->SendByte('A'));
  EXPECT_TRUE(port_->SendByte('\r'));
  port_->ClosePort();
  EXPECT_FALSE(port_->is_open());
  EXPECT_FALSE(device_->is_open());
  EXPECT_EQ(device_->Events(), (Events{"open /dev/modem1 1200 8N1", "lines DTR RTS", "write A",
                                       "lines DTR RTS", "write CR", "drain", "lines none", "close"}));
  // Closed: nothing reaches the device.
  EXPECT_FALSE(port_->SendByte('B'));
  // A close on a port already closed reaches nothing: the log keeps the eight events of the first
  // session.
  port_->ClosePort();
  EXPECT_EQ(device_->Events().size(), 8u);
}

// The device refuses every open. port() still reports the chosen 2 after the failure, and the log
// holds that single open attempt.
TEST_F(SerialPortTest, OnlyTheRequestedPortIsTried) {
  device_->open_error = PortError::kNoDevice;
  EXPECT_FALSE(port_->OpenPort(2, 1200, 'N', 8, 1));
  EXPECT_FALSE(port_->is_open());
  EXPECT_EQ(port_->open_error(), PortError::kNoDevice);
  EXPECT_EQ(port_->port(), 2);
  // A missing COM2 is not replaced by COM1, which may be another device.
  EXPECT_EQ(device_->Events(), (Events{"open /dev/modem2 1200 8N1"}));
  EXPECT_FALSE(port_->SendByte('A'));
  port_->ClosePort();
  EXPECT_EQ(device_->Events().size(), 1u);
}

// The fake never raises CTS. SendByte must spend at least kCtsWait waiting and then still write
// the byte, not drop it.
TEST_F(SerialPortTest, ByteGoesAfterTheCtsWaitWhenCtsNeverComes) {
  device_->cts = false;
  ASSERT_TRUE(port_->OpenPort(1, 1200, 'N', 8, 1));
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(port_->SendByte('A'));
  EXPECT_GE(std::chrono::steady_clock::now() - start, kCtsWait);
  EXPECT_EQ(device_->Written(), "A");
}

// A device that never takes a write makes SendByte report failure instead of pretending the byte
// went.
TEST_F(SerialPortTest, ByteTheLineRefusesIsReported) {
  device_->takes_writes = false;
  ASSERT_TRUE(port_->OpenPort(1, 1200, 'N', 8, 1));
  EXPECT_FALSE(port_->SendByte('A'));
}

// After the take, the first count is 0 and the second still reads 6. Feeding kRingSize + 100 bytes
// stops both counts at kRingSize - 1 with the overflow flag set.
TEST_F(SerialPortTest, ReaderCollectsIntoTheRingUntilItOverflows) {
  ASSERT_TRUE(port_->OpenPort(1, 1200, 'N', 8, 1));
  device_->Feed("\r\nOK\r\n");
  ASSERT_TRUE(WaitUntil([&] { return port_->Received().count == 6; }));
  EXPECT_EQ(port_->TakeReceived(), "\r\nOK\r\n");
  EXPECT_EQ(port_->Received(), (ReceiveState{0, 6, false}));

  device_->Feed(std::string(kRingSize + 100, 'x'));
  ASSERT_TRUE(WaitUntil([&] { return port_->Received().overflow; }));
  EXPECT_EQ(port_->Received(), (ReceiveState{kRingSize - 1, kRingSize - 1, true}));

  // Reset on a port that is still open must close the device too, and zero both counts and the
  // flag.
  port_->ResetPortState();
  EXPECT_FALSE(port_->is_open());  // reset never leaves the device held
  EXPECT_FALSE(device_->is_open());
  EXPECT_EQ(port_->Received(), ReceiveState{});
}

// Reopening on another port: the log shows the old device drained, hung up and closed before COM2
// opens, and the two bytes collected earlier are gone from the ring.
TEST_F(SerialPortTest, OpeningAgainClosesFirstAndEmptiesTheRing) {
  ASSERT_TRUE(port_->OpenPort(1, 1200, 'N', 8, 1));
  device_->Feed("OK");
  ASSERT_TRUE(WaitUntil([&] { return port_->Received().count == 2; }));
  ASSERT_TRUE(port_->OpenPort(2, 9600, 'E', 7, 1));
  EXPECT_EQ(port_->Received(), ReceiveState{});
  EXPECT_EQ(device_->Events(), (Events{"open /dev/modem1 1200 8N1", "drain", "lines none", "close",
                                       "open /dev/modem2 9600 7E1"}));
}

}  // namespace
}  // namespace pelk::serial
