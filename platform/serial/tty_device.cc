// The serial device over a Linux tty. What the PC's driver did to the 8250
// registers, this does through termios and the modem-control ioctls:
//   open(O_RDWR|O_NOCTTY|O_NONBLOCK)  no wait for a carrier the modem does
//                                     not have before it dials, and the
//                                     line never becomes our terminal
//   TIOCEXCL / TIOCNXCL               nobody else opens it while we dial
//   termios: raw, CLOCAL, CREAD, HUPCL, no CRTSCTS, no IXON/IXOFF, the
//            speed, CS7/CS8, PARENB/PARODD, CSTOPB
//   TIOCMBIS / TIOCMBIC / TIOCMGET    DTR and RTS up or down, CTS
//   TIOCOUTQ, TIOCSERGETLSR           what is still to leave the line
//   speed B0 at the close             the portable hang-up
// Every wait is bounded: a write never blocks on flow control, and a line
// that stops taking bytes delays the program, never stops it.

#include "platform/serial/tty_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace pelk::serial {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDrainLook = std::chrono::milliseconds(5);

struct SpeedCode {
  int speed;
  speed_t code;
};
constexpr SpeedCode kSpeedCodes[] = {
    {110, B110}, {150, B150}, {300, B300}, {600, B600},
    {1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600},
};

speed_t SpeedCodeOf(int speed) {
  for (const SpeedCode& s : kSpeedCodes) {
    if (s.speed == speed) return s.code;
  }
  return B9600;
}

PortError ErrorOfOpen(int error) {
  switch (error) {
    case ENOENT: case ENXIO: case ENODEV: case EIO: case ENOTDIR:
      return PortError::kNoDevice;
    case EACCES: case EPERM: case EROFS:
      return PortError::kNoPermission;
    case EBUSY:
      return PortError::kInUse;
    default:
      return PortError::kOther;
  }
}

bool SetLine(int fd, const LineSettings& line) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  ::cfmakeraw(&t);
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD | HUPCL | (line.data_bits == 7 ? CS7 : CS8);
  if (line.parity != Parity::kNone) t.c_cflag |= PARENB;
  if (line.parity == Parity::kOdd) t.c_cflag |= PARODD;
  if (line.stop_bits == 2) t.c_cflag |= CSTOPB;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, SpeedCodeOf(line.speed));
  ::cfsetospeed(&t, SpeedCodeOf(line.speed));
  return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

void HangUp(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return;
  ::cfsetospeed(&t, B0);
  (void)::tcsetattr(fd, TCSANOW, &t);
}

// Waits for `events` on fd for at most `wait`; the events that came.
short PollFor(int fd, short events, std::chrono::milliseconds wait) {
  pollfd p{fd, events, 0};
  const auto end = Clock::now() + wait;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    int n = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (n >= 0) return n == 0 ? 0 : p.revents;
    if (errno != EINTR) return POLLERR;
  }
}

// Whether the transmitter has shifted out its last byte; true when the
// driver cannot tell, as its buffer count is then all there is to go by.
bool TransmitterEmpty(int fd) {
  unsigned int lsr = 0;
  if (::ioctl(fd, TIOCSERGETLSR, &lsr) != 0) return true;
  return (lsr & TIOCSER_TEMT) != 0;
}

}  // namespace

TtyDevice::TtyDevice(std::filesystem::path lock_dir) : lock_dir_(std::move(lock_dir)) {}

TtyDevice::~TtyDevice() { Close(); }

PortError TtyDevice::Open(const std::string& path, const LineSettings& line) {
  Close();
  if (lock_.Take(lock_dir_, path) == UucpLock::Outcome::kHeld) return PortError::kInUse;
  PortError error = OpenDevice(path, line);
  if (error != PortError::kNone) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    lock_.Release();
  }
  return error;
}

PortError TtyDevice::OpenDevice(const std::string& path, const LineSettings& line) {
  // Only character devices are opened: opening a disk or a tape has
  // effects of its own, and no terminal line is anything else.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return ErrorOfOpen(errno);
  if (!S_ISCHR(st.st_mode)) return PortError::kNotSerial;
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return ErrorOfOpen(errno);
  if (!::isatty(fd_)) return PortError::kNotSerial;
  (void)::ioctl(fd_, TIOCEXCL);
  if (!SetLine(fd_, line)) return PortError::kNotSerial;
  (void)::tcflush(fd_, TCIOFLUSH);
  return PortError::kNone;
}

bool TtyDevice::SetModemLines(bool dtr, bool rts) {
  if (fd_ < 0) return false;
  int up = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int down = (TIOCM_DTR | TIOCM_RTS) & ~up;
  bool ok = true;
  if (up != 0) ok = ::ioctl(fd_, TIOCMBIS, &up) == 0;
  if (down != 0) ok = ::ioctl(fd_, TIOCMBIC, &down) == 0 && ok;
  return ok;
}

std::optional<bool> TtyDevice::ClearToSend() {
  int lines = 0;
  if (fd_ < 0 || ::ioctl(fd_, TIOCMGET, &lines) != 0) return std::nullopt;
  return (lines & TIOCM_CTS) != 0;
}

bool TtyDevice::Write(uint8_t byte, std::chrono::milliseconds wait) {
  if (fd_ < 0) return false;
  if (!(PollFor(fd_, POLLOUT, wait) & POLLOUT)) return false;
  for (;;) {
    ssize_t n = ::write(fd_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

std::size_t TtyDevice::Receive(std::span<uint8_t> into, std::chrono::milliseconds wait) {
  if (fd_ < 0) return 0;
  const short events = PollFor(fd_, POLLIN, wait);
  if (events & POLLIN) {
    ssize_t n = ::read(fd_, into.data(), into.size());
    if (n > 0) return static_cast<std::size_t>(n);
  }
  // A line whose other end is gone reports that at once and for ever; the
  // wait keeps the reader from spinning on it.
  if (events & (POLLHUP | POLLERR | POLLNVAL)) std::this_thread::sleep_for(wait);
  return 0;
}

void TtyDevice::Drain(std::chrono::milliseconds wait) {
  if (fd_ < 0) return;
  const auto end = Clock::now() + wait;
  int queued = 0;
  while (Clock::now() < end && ::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) {
    std::this_thread::sleep_for(kDrainLook);
  }
  while (Clock::now() < end && !TransmitterEmpty(fd_)) std::this_thread::sleep_for(kDrainLook);
  (void)::tcflush(fd_, TCOFLUSH);
}

void TtyDevice::Close() {
  if (fd_ >= 0) {
    HangUp(fd_);
    (void)::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
  }
  lock_.Release();
}

}  // namespace pelk::serial
