#pragma once
// The real serial device: a Linux tty (a serial port, a USB adapter, or a
// pseudo-terminal standing in for a modem), taken for this program alone
// with a UUCP lock file and an exclusive open.

#include <filesystem>

#include "platform/serial/serial_device.h"
#include "platform/serial/uucp_lock.h"

namespace pelk::serial {

class TtyDevice : public SerialDevice {
 public:
  /// Lock files go to `lock_dir`; an empty folder means none are made.
  explicit TtyDevice(std::filesystem::path lock_dir = DefaultLockDir());
  ~TtyDevice() override;
  TtyDevice(const TtyDevice&) = delete;
  TtyDevice& operator=(const TtyDevice&) = delete;

  PortError Open(const std::string& path, const LineSettings& line) override;
  bool SetModemLines(bool dtr, bool rts) override;
  std::optional<bool> ClearToSend() override;
  bool Write(uint8_t byte, std::chrono::milliseconds wait) override;
  std::size_t Receive(std::span<uint8_t> into, std::chrono::milliseconds wait) override;
  void Drain(std::chrono::milliseconds wait) override;
  void Close() override;

 private:
  PortError OpenDevice(const std::string& path, const LineSettings& line);

  std::filesystem::path lock_dir_;
  UucpLock lock_;
  int fd_ = -1;
};

}  // namespace pelk::serial
