// The pseudo-terminal modem of the tests. The pty's master is the modem's
// end: it reads what the port writes, sees the port's termios (the kernel
// answers tcgetattr on a master with its slave's settings), and sees the
// last close of the port as POLLHUP.

#include "platform/serial/test_modem.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>

namespace pelk::serial::testing {

namespace {

using Clock = std::chrono::steady_clock;
// Serves both as the poll timeout in Run and as the sleep in WaitUntil. It bounds how late a stop
// request, a hang-up or a met condition is noticed.
constexpr int kLookMs = 5;
constexpr std::string_view kAnswer = "\r\nOK\r\n";

struct SpeedCode {
  speed_t code;
  int speed;
};
// Maps termios codes back to bit/s. B0 maps to 0, so a port closed with speed B0 reads as speed 0.
constexpr SpeedCode kSpeedCodes[] = {
    {B0, 0}, {B110, 110}, {B150, 150}, {B300, 300}, {B600, 600},
    {B1200, 1200}, {B2400, 2400}, {B4800, 4800}, {B9600, 9600}, {B19200, 19200}, {B38400, 38400},
};

// Codes missing from the table come back as -1, so an unexpected speed fails a comparison visibly
// instead of matching a real rate.
int SpeedOf(speed_t code) {
  for (const SpeedCode& s : kSpeedCodes) {
    if (s.code == code) return s.speed;
  }
  return -1;
}

// Checks `done` before the clock, so a condition already true returns at once. False comes only
// once the whole wait has passed.
template <class Done>
bool WaitUntil(std::chrono::milliseconds wait, Done done) {
  const auto end = Clock::now() + wait;
  while (!done()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
  }
  return true;
}

// Only the first two characters matter, in either case: "atz" and "ATZ\n" count, while "A" or
// "ZAT" do not.
bool IsCommand(const std::string& line) {
  return line.size() >= 2 && std::toupper(static_cast<unsigned char>(line[0])) == 'A' &&
         std::toupper(static_cast<unsigned char>(line[1])) == 'T';
}

}  // namespace

// Any failure here leaves device_ empty and starts no thread. The master is non-blocking, so reads
// in Run never hang.
TestModem::TestModem() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) return;
  const char* name = ::grantpt(master_) == 0 && ::unlockpt(master_) == 0 ? ::ptsname(master_) : nullptr;
  if (name == nullptr) return;
  device_ = name;
  thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

// The thread is stopped and joined before the master is closed, so Run never polls a closed
// descriptor.
TestModem::~TestModem() {
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
  if (master_ >= 0) ::close(master_);
}

void TestModem::Run(std::stop_token stop) {
  char block[256];
  while (!stop.stop_requested()) {
    pollfd p{master_, POLLIN, 0};
    // A timeout or error just loops, which rechecks the stop request at least every kLookMs.
    if (::poll(&p, 1, kLookMs) <= 0) continue;
    ssize_t n = (p.revents & POLLIN) ? ::read(master_, block, sizeof block) : 0;
    if (n > 0) {
      Take(std::string_view(block, static_cast<std::size_t>(n)));
      continue;
    }
    // Reached on a hang-up, or when a readable master gave no bytes.
    if (p.revents & POLLHUP) {
      std::lock_guard lock(mutex_);
      // Recorded only once and only after bytes came. A master whose port end was never opened
      // also reports POLLHUP, and that must not count as a hang-up.
      if (!received_.empty() && !hangup_line_) hangup_line_ = Line();
      // Until the port is opened again the master reports the hang-up
      // at once; look again later, not in a spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
    }
  }
}

// Answers are built under the lock but written after it is released, so the write never holds
// readers of received_ waiting.
void TestModem::Take(std::string_view bytes) {
  std::string answers;
  {
    std::lock_guard lock(mutex_);
    // Captured on the first chunk only; later termios changes do not move it.
    if (!first_line_) first_line_ = Line();
    received_ += bytes;
    for (char ch : bytes) {
      // Bytes up to a CR build the current line. At each CR the line is judged and cleared:
      // "ATZ\r" yields one answer, and a bare "\r" yields none. A LF stays in command_, so
      // "\nAT\r" does not count as a command.
      if (ch != '\r') {
        command_ += ch;
        continue;
      }
      if (IsCommand(command_)) answers += kAnswer;
      command_.clear();
    }
  }
  if (!answers.empty()) (void)!::write(master_, answers.data(), answers.size());
}

// Reads the port's termios through the master. If that fails, the result is a default ModemLine,
// whose speed is 0.
ModemLine TestModem::Line() const {
  termios t{};
  if (::tcgetattr(master_, &t) != 0) return {};
  // CS7, CS8 and CS6 map to their widths; any other size reads as 5.
  const tcflag_t size = t.c_cflag & CSIZE;
  return ModemLine{
      .speed = SpeedOf(::cfgetospeed(&t)),
      .data_bits = size == CS7 ? 7 : size == CS8 ? 8 : size == CS6 ? 6 : 5,
      .parity = !(t.c_cflag & PARENB) ? 'N' : (t.c_cflag & PARODD) ? 'O' : 'E',
      .stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1,
      .local = (t.c_cflag & CLOCAL) != 0,
      .flow_control = (t.c_cflag & CRTSCTS) != 0,
  };
}

// For speed 1200, 8 bits, 'N', 1 stop bit and local set, this gives "1200 8N1 local".
std::string Describe(const ModemLine& line) {
  std::string text = std::to_string(line.speed) + " " + std::to_string(line.data_bits) + line.parity +
                     std::to_string(line.stop_bits);
  if (line.local) text += " local";
  if (line.flow_control) text += " rts/cts";
  return text;
}

std::string TestModem::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::optional<ModemLine> TestModem::LineAtFirstByte() const {
  std::lock_guard lock(mutex_);
  return first_line_;
}

std::optional<ModemLine> TestModem::LineAtHangUp() const {
  std::lock_guard lock(mutex_);
  return hangup_line_;
}

// Waits only until enough bytes have come, then compares exactly. Extra or different bytes fail at
// once instead of waiting longer.
bool TestModem::WaitForReceived(std::string_view bytes, std::chrono::milliseconds wait) const {
  return WaitUntil(wait, [&] { return Received().size() >= bytes.size(); }) && Received() == bytes;
}

bool TestModem::WaitForHangUp(std::chrono::milliseconds wait) const {
  return WaitUntil(wait, [&] { return LineAtHangUp().has_value(); });
}

}  // namespace pelk::serial::testing
