// The real driver on a pseudo-terminal whose other end is a test modem.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/dos/test_temp_tree.h"
#include "platform/serial/serial_port.h"
#include "platform/serial/test_modem.h"
#include "platform/serial/tty_device.h"
#include "platform/serial/uucp_lock.h"

namespace pelk::serial {
namespace {

using namespace std::chrono_literals;
using testing::ModemLine;
using testing::TestModem;
namespace fs = std::filesystem;

// Upper bound for each wait on the modem thread; met conditions end the wait sooner.
constexpr auto kPatience = 3s;

// A missing file reads as the empty string.
std::string FileText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lock file layout: the PID right-aligned in ten columns plus a newline. PID 42 gives eight
// spaces, "42", then "\n".
std::string PidText(pid_t pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
  return text;
}

// A process ID that no process has any more.
pid_t DeadPid() {
  // The parent reaps the child, so its ID is not even left as a zombie, which would still look
  // alive to a liveness check.
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// Members are destroyed in reverse order: port_ closes before the lock folder is removed and
// before the modem thread stops.
class TtyPortTest : public ::testing::Test {
 protected:
  TtyPortTest() { port_ = Port(); }
  // An empty `device` means the fixture modem's tty, named as PELK_COM1. Each port gets its own
  // TtyDevice that keeps lock files in the temporary tree.
  std::unique_ptr<SerialPort> Port(std::string device = "") {
    if (device.empty()) device = modem_.device();
    return std::make_unique<SerialPort>(
        std::make_unique<TtyDevice>(locks_.root()),
        dos::FixedEnvironment({{"PELK_COM1", device}}));
  }
  fs::path LockPath() const { return locks_.root() / LockFileName(modem_.device()); }

  TestModem modem_;
  dos::TempTree locks_;
  std::unique_ptr<SerialPort> port_;
};

// One whole session: the lock names this process, the line is 1200 8N1 with CLOCAL and without
// RTS/CTS, the modem's reply reaches the ring, and the close arrives as a hang-up at speed 0 with
// the lock removed.
TEST_F(TtyPortTest, ModemGetsTheBytesAtTheLineAndTheHangUp) {
  ASSERT_FALSE(modem_.device().empty());
  ASSERT_TRUE(port_->OpenPort(1, 1200, 'N', 8, 1));
  EXPECT_EQ(FileText(LockPath()), PidText(::getpid()));
  for (char ch : std::string_view("ATZ\r")) EXPECT_TRUE(port_->SendByte(static_cast<uint8_t>(ch)));
  ASSERT_TRUE(modem_.WaitForReceived("ATZ\r", kPatience)) << modem_.Received();
  EXPECT_EQ(modem_.LineAtFirstByte(),
            (ModemLine{.speed = 1200, .data_bits = 8, .parity = 'N', .stop_bits = 1, .local = true}));
  // The modem's answer lands in the ring without anybody reading the port.
  for (int i = 0; i < 600 && port_->Received().count < 6; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(port_->TakeReceived(), "\r\nOK\r\n");

  port_->ClosePort();
  ASSERT_TRUE(modem_.WaitForHangUp(kPatience));
  EXPECT_EQ(modem_.LineAtHangUp()->speed, 0);
  EXPECT_FALSE(fs::exists(LockPath()));
}

// 57600 lies outside the driver's speed table, so the line comes up at 9600. Each case uses its
// own modem, so LineAtFirstByte belongs to that open alone.
TEST_F(TtyPortTest, SpeedAndStopBitsReachTheLine) {
  // A pseudo-terminal always keeps 8 data bits without parity, whatever it
  // is asked, so only the speed and the stop bits can be seen at its end.
  struct Case {
    int speed;
    int stop_bits;
    ModemLine want;
  } cases[] = {
      {300, 2, {.speed = 300, .data_bits = 8, .parity = 'N', .stop_bits = 2, .local = true}},
      {9600, 1, {.speed = 9600, .data_bits = 8, .parity = 'N', .stop_bits = 1, .local = true}},
      {57600, 1, {.speed = 9600, .data_bits = 8, .parity = 'N', .stop_bits = 1, .local = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    TestModem modem;
    auto port = Port(modem.device());
    ASSERT_TRUE(port->OpenPort(1, c.speed, 'E', 7, c.stop_bits));
    EXPECT_TRUE(port->SendByte('x'));
    ASSERT_TRUE(modem.WaitForReceived("x", kPatience));
    EXPECT_EQ(modem.LineAtFirstByte(), c.want);
  }
}

// A missing path fails at the stat as no device. A plain file or a folder fails as no character
// device. /dev/null opens but is no tty.
TEST_F(TtyPortTest, DevicesThatAreNoSerialPortFail) {
  dos::TempTree files;
  struct Case {
    std::string path;
    PortError want;
  } cases[] = {
      {(files.root() / "missing").string(), PortError::kNoDevice},
      {files.Write("plain", "text").string(), PortError::kNotSerial},
      {"/dev/null", PortError::kNotSerial},  // a character device, but no terminal line
      {files.root().string(), PortError::kNotSerial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto port = Port(c.path);
    EXPECT_FALSE(port->OpenPort(1, 1200, 'N', 8, 1));
    EXPECT_EQ(port->open_error(), c.want);
    EXPECT_FALSE(port->is_open());
    EXPECT_FALSE(port->SendByte('A'));
  }
  // The plain file's text is untouched, so the failed open wrote nothing into it.
  EXPECT_EQ(FileText(files.root() / "plain"), "text");
  // No lock file is left behind by a failed open.
  EXPECT_TRUE(fs::is_empty(locks_.root()));
}

// The lock is already held, so the second port is refused before it touches the tty. Destroying it
// therefore closes nothing that belongs to the first port.
TEST_F(TtyPortTest, PortInUseIsRefusedAndLeftAlone) {
  ASSERT_TRUE(port_->OpenPort(1, 1200, 'N', 8, 1));
  auto second = Port();
  EXPECT_FALSE(second->OpenPort(1, 1200, 'N', 8, 1));
  EXPECT_EQ(second->open_error(), PortError::kInUse);
  second.reset();
  // The refused program neither hung up the line nor took the lock away.
  EXPECT_EQ(FileText(LockPath()), PidText(::getpid()));
  EXPECT_TRUE(port_->SendByte('A'));
  ASSERT_TRUE(modem_.WaitForReceived("A", kPatience));
  EXPECT_FALSE(modem_.LineAtHangUp());
}

// A lock naming PID 1 is held by a live process, a lock naming a dead one is taken over, and a
// lock naming nobody is refused. Each case starts from a fresh lock file.
TEST_F(TtyPortTest, LockFilesOfOthers) {
  struct Case {
    std::string name;
    std::string text;
    bool opens;
  } cases[] = {
      {"live owner", PidText(1), false},
      {"dead owner", PidText(DeadPid()), true},
      {"no owner named", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(LockPath());
    std::ofstream(LockPath()) << c.text;
    auto port = Port();
    EXPECT_EQ(port->OpenPort(1, 1200, 'N', 8, 1), c.opens);
    // A refused open leaves the other program's text as written; a successful one rewrites it with
    // this PID.
    EXPECT_EQ(FileText(LockPath()), c.opens ? PidText(::getpid()) : c.text);
    port->ClosePort();
    // Closing a port that never opened leaves the other's lock in place; a real close removes our
    // own.
    EXPECT_EQ(fs::exists(LockPath()), !c.opens);
  }
  // None of these sessions sent a byte, so the modem has received nothing.
  EXPECT_EQ(modem_.Received(), "");
}

// The name comes from the path's last part, with "pts/3" flattened to "pts_3". A symbolic link is
// named after its target.
TEST(UucpLockNames, DeviceNames) {
  dos::TempTree tree;
  fs::create_symlink("/dev/null", tree.root() / "modem");
  struct Case {
    std::string device;
    std::string want;
  } cases[] = {
      {"/dev/ttyS0", "LCK..ttyS0"},
      {"/dev/pts/3", "LCK..pts_3"},
      {"/srv/lines/modem", "LCK..modem"},
      {(tree.root() / "modem").string(), "LCK..null"},  // a link locks what it names
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    EXPECT_EQ(LockFileName(c.device), c.want);
  }
}

}  // namespace
}  // namespace pelk::serial
