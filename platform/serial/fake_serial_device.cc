// The scripted serial device of the tests.

#include "platform/serial/fake_serial_device.h"

#include <algorithm>
#include <cstdio>

namespace pelk::serial {

namespace {

// Carriage return is named "CR", printable ASCII other than space stands as itself, and any other
// byte is two hex digits: space gives "20", 0x0A gives "0A".
std::string ByteName(uint8_t byte) {
  if (byte == '\r') return "CR";
  if (byte > ' ' && byte < 0x7F) return std::string(1, static_cast<char>(byte));
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X", byte);
  return hex;
}

std::string LinesName(bool dtr, bool rts) {
  if (dtr && rts) return "DTR RTS";
  if (dtr) return "DTR";
  return rts ? "RTS" : "none";
}

}  // namespace

// Wakes a Receive that is waiting on fed_.
void FakeSerialDevice::Feed(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  incoming_ += bytes;
  fed_.notify_all();
}

std::vector<std::string> FakeSerialDevice::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::string FakeSerialDevice::Written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

bool FakeSerialDevice::is_open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

// Takes the mutex itself, so Open and Write call it before taking their own lock; std::mutex is
// not recursive.
void FakeSerialDevice::Record(std::string event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

// The event is recorded even when the scripted error refuses the open.
PortError FakeSerialDevice::Open(const std::string& path, const LineSettings& line) {
  Record("open " + path + " " + Describe(line));
  std::lock_guard lock(mutex_);
  open_ = open_error == PortError::kNone;
  return open_error;
}

bool FakeSerialDevice::SetModemLines(bool dtr, bool rts) {
  Record("lines " + LinesName(dtr, rts));
  return true;
}

std::optional<bool> FakeSerialDevice::ClearToSend() { return cts; }

// A refused byte is neither recorded nor added to written_; the wait is ignored.
bool FakeSerialDevice::Write(uint8_t byte, std::chrono::milliseconds) {
  if (!takes_writes) return false;
  Record("write " + ByteName(byte));
  std::lock_guard lock(mutex_);
  written_ += static_cast<char>(byte);
  return true;
}

// Returns 0 if nothing is fed within `wait`; bytes beyond into.size() stay queued for the next
// call.
std::size_t FakeSerialDevice::Receive(std::span<uint8_t> into, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  fed_.wait_for(lock, wait, [this] { return !incoming_.empty(); });
  const std::size_t n = std::min(into.size(), incoming_.size());
  std::copy_n(incoming_.begin(), n, into.begin());
  incoming_.erase(0, n);
  return n;
}

void FakeSerialDevice::Drain(std::chrono::milliseconds) { Record("drain"); }

void FakeSerialDevice::Close() {
  Record("close");
  std::lock_guard lock(mutex_);
  open_ = false;
}

}  // namespace pelk::serial
