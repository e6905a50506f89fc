#pragma once
// The seam between the serial driver and the machine: one serial device,
// opened for this program alone, with its modem control lines. The driver
// (serial_port.h) keeps the PC's rules; a device only does what it is
// told. TtyDevice is the real one over a Linux tty, FakeSerialDevice the
// one tests script.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/serial/line_settings.h"

namespace pelk::serial {

/// Why a port could not be opened.
enum class PortError {
  kNone,
  kNoDevice,      ///< nothing at the path, or no hardware answers there
  kNotSerial,     ///< it opens but is not a terminal line: no controller answers
  kNoPermission,  ///< the system refuses this user
  kInUse,         ///< another program holds it (lock file or exclusive open)
  kOther,         ///< any other refusal of the system
};

/// One serial device. Receive runs on the driver's reader thread while the
/// other calls run on the program's; Open, Drain and Close only while the
/// reader is stopped.
class SerialDevice {
 public:
  virtual ~SerialDevice() = default;

  /// Opens the device at host path `path` for this program alone, raw,
  /// local (no carrier needed), without flow control, at `line`.
  virtual PortError Open(const std::string& path, const LineSettings& line) = 0;
  /// Raises or drops DTR and RTS; false when the device has no modem lines
  /// (a pseudo-terminal).
  virtual bool SetModemLines(bool dtr, bool rts) = 0;
  /// Whether the modem holds CTS up; nullopt when the device cannot tell.
  virtual std::optional<bool> ClearToSend() = 0;
  /// Hands one byte to the line, waiting at most `wait` for room; false
  /// when the byte was not taken.
  virtual bool Write(uint8_t byte, std::chrono::milliseconds wait) = 0;
  /// Waits at most `wait` for bytes from the modem and reads what came, up
  /// to into.size(); 0 when nothing came.
  virtual std::size_t Receive(std::span<uint8_t> into, std::chrono::milliseconds wait) = 0;
  /// Waits at most `wait` for written bytes to leave the line, then throws
  /// away what has not.
  virtual void Drain(std::chrono::milliseconds wait) = 0;
  /// Hangs up and closes; the device is free for others again.
  virtual void Close() = 0;
};

}  // namespace pelk::serial
