#pragma once
// A serial device for tests: records what the driver does to it, in order,
// and plays the modem's side as the test scripts it.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/serial/serial_device.h"

namespace pelk::serial {

class FakeSerialDevice : public SerialDevice {
 public:
  // ---- What the test scripts ------------------------------------------
  /// What Open reports (kNone opens).
  PortError open_error = PortError::kNone;
  /// What ClearToSend reports.
  std::optional<bool> cts = true;
  /// Whether Write takes bytes.
  bool takes_writes = true;
  /// Bytes the modem sends; Receive hands them out.
  void Feed(std::string_view bytes);

  // ---- What the driver did --------------------------------------------
  /// One entry a call: "open <path> <line>", "lines DTR RTS" (or "DTR",
  /// "RTS", "none"), "write <byte>" (printable, or "CR", or hex),
  /// "drain", "close". Receive and ClearToSend are not recorded.
  std::vector<std::string> Events() const;
  /// Every byte taken by Write, in order.
  std::string Written() const;
  bool is_open() const;

  PortError Open(const std::string& path, const LineSettings& line) override;
  bool SetModemLines(bool dtr, bool rts) override;
  std::optional<bool> ClearToSend() override;
  bool Write(uint8_t byte, std::chrono::milliseconds wait) override;
  std::size_t Receive(std::span<uint8_t> into, std::chrono::milliseconds wait) override;
  void Drain(std::chrono::milliseconds wait) override;
  void Close() override;

 private:
  void Record(std::string event);

  mutable std::mutex mutex_;
  std::condition_variable fed_;
  std::vector<std::string> events_;
  std::string written_;
  std::string incoming_;
  bool open_ = false;
};

}  // namespace pelk::serial
