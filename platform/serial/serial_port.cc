// The serial driver's rules over a serial device: the port choice, the
// line, the per-byte CTS wait, the hang-up at the close, and the reader
// thread that plays the receive interrupt. The ring is shared with that
// thread under a mutex, as the PC's driver shared it with the interrupt
// by disabling interrupts.

#include "platform/serial/serial_port.h"

#include <array>

namespace pelk::serial {

namespace {

using Clock = std::chrono::steady_clock;
// How long the reader waits for bytes before it looks whether it should
// stop: the longest a close waits for it.
constexpr auto kReceiveWait = std::chrono::milliseconds(20);
constexpr auto kCtsLook = std::chrono::milliseconds(1);
constexpr std::size_t kReadBlock = 256;

struct PortDefault {
  const char* variable;
  const char* device;
};
constexpr PortDefault kPortDefaults[] = {
    {"PELK_COM1", "/dev/ttyS0"},
    {"PELK_COM2", "/dev/ttyS1"},
};

}  // namespace

int ChoosePort(int requested) { return requested == 2 ? 2 : 1; }

std::string PortName(int port) { return "COM" + std::to_string(ChoosePort(port)); }

std::string PortDevicePath(int port, const dos::EnvLookup& env) {
  const PortDefault& d = kPortDefaults[ChoosePort(port) - 1];
  std::optional<std::string> set = env ? env(d.variable) : std::nullopt;
  return set && !set->empty() ? *set : d.device;
}

SerialPort::SerialPort(std::unique_ptr<SerialDevice> device, dos::EnvLookup env)
    : device_(std::move(device)), env_(std::move(env)) {}

SerialPort::~SerialPort() { ClosePort(); }

bool SerialPort::OpenPort(int port, int speed, char parity, int data_bits, int stop_bits) {
  ClosePort();
  port_ = ChoosePort(port);
  device_path_ = PortDevicePath(port_, env_);
  line_ = LineSettingsFor(speed, parity, data_bits, stop_bits);
  {
    std::lock_guard lock(ring_mutex_);
    ring_.Reset();
  }
  open_error_ = device_->Open(device_path_, line_);
  if (open_error_ != PortError::kNone) return false;
  open_ = true;
  StartReader();
  return true;
}

bool SerialPort::SendByte(uint8_t value) {
  if (!open_) return false;
  (void)device_->SetModemLines(true, true);
  (void)WaitForCts();
  return device_->Write(value, kWriteWait);
}

bool SerialPort::WaitForCts() {
  const auto end = Clock::now() + kCtsWait;
  for (;;) {
    std::optional<bool> cts = device_->ClearToSend();
    if (!cts || *cts) return true;  // a line without modem lines has no CTS to wait for
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(kCtsLook);
  }
}

void SerialPort::ClosePort() {
  if (!open_) return;
  StopReader();
  device_->Drain(kDrainWait);
  (void)device_->SetModemLines(false, false);
  device_->Close();
  open_ = false;
}

void SerialPort::ResetPortState() {
  ClosePort();
  std::lock_guard lock(ring_mutex_);
  ring_.Reset();
}

ReceiveState SerialPort::Received() const {
  std::lock_guard lock(ring_mutex_);
  return ring_.State();
}

std::string SerialPort::TakeReceived() {
  std::lock_guard lock(ring_mutex_);
  std::string bytes;
  while (std::optional<uint8_t> byte = ring_.Take()) bytes += static_cast<char>(*byte);
  return bytes;
}

void SerialPort::StartReader() {
  reader_ = std::jthread([this](std::stop_token stop) {
    std::array<uint8_t, kReadBlock> block;
    while (!stop.stop_requested()) {
      const std::size_t n = device_->Receive(block, kReceiveWait);
      Collect(std::span(block).first(n));
    }
  });
}

void SerialPort::StopReader() {
  if (!reader_.joinable()) return;
  reader_.request_stop();
  reader_.join();
}

void SerialPort::Collect(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  std::lock_guard lock(ring_mutex_);
  for (uint8_t byte : bytes) (void)ring_.Put(byte);
}

}  // namespace pelk::serial
