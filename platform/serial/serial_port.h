#pragma once
// The serial port driver the dialer uses, with the PC driver's interface:
// OpenPort, SendByte, ClosePort, ResetPortState, and a receive ring that
// collects what the modem sends while the port is open.
//
// COM1 and COM2 are the devices PELK_COM1 and PELK_COM2 name (default
// /dev/ttyS0 and /dev/ttyS1). A reader thread stands in for the receive
// interrupt: it fills the ring whatever the program is doing, so waiting
// for a key, or for a slow line, never keeps bytes from being collected.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dos/paths.h"
#include "platform/serial/line_settings.h"
#include "platform/serial/receive_ring.h"
#include "platform/serial/serial_device.h"

namespace pelk::serial {

/// The longest waits: for CTS before each byte (a modem that never raises
/// it delays every byte by this much, and the byte goes anyway), for room
/// to write one byte, and for the last bytes to leave at the close.
inline constexpr auto kCtsWait = std::chrono::milliseconds(50);
inline constexpr auto kWriteWait = std::chrono::milliseconds(1000);
inline constexpr auto kDrainWait = std::chrono::milliseconds(2000);

/// The port a request names: 2 is COM2, every other number COM1.
int ChoosePort(int requested);
/// "COM1" or "COM2".
std::string PortName(int port);
/// The host device of COM`port`: PELK_COM1 / PELK_COM2, else /dev/ttyS0 /
/// /dev/ttyS1.
std::string PortDevicePath(int port, const dos::EnvLookup& env);

class SerialPort {
 public:
  /// Drives `device`; device paths are looked up in `env`.
  SerialPort(std::unique_ptr<SerialDevice> device, dos::EnvLookup env);
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  /// Closes the port if it is open, then opens COM ChoosePort(`port`) with
  /// the line LineSettingsFor makes of the rest and empties the ring. Only
  /// the port asked for is tried. False, with open_error() saying why,
  /// when it cannot be had.
  [[nodiscard]] bool OpenPort(int port, int speed, char parity, int data_bits, int stop_bits);
  /// Raises DTR and RTS, waits up to kCtsWait for CTS, then hands `value`
  /// to the line. False when the port is not open or the byte was not
  /// taken within kWriteWait.
  bool SendByte(uint8_t value);
  /// Lets the written bytes leave (up to kDrainWait), drops DTR and RTS so
  /// the modem hangs up, and closes. Nothing when the port is not open.
  void ClosePort();
  /// Clears the open flag, the overflow flag and the counts; a port still
  /// open is closed first, so nothing stays held.
  void ResetPortState();

  bool is_open() const { return open_; }
  /// The port the last OpenPort chose (1 or 2; 0 before any), its device,
  /// its line, and why it failed (kNone after a success).
  int port() const { return port_; }
  const std::string& device_path() const { return device_path_; }
  const LineSettings& line() const { return line_; }
  PortError open_error() const { return open_error_; }

  /// The ring's counts and overflow flag.
  ReceiveState Received() const;
  /// Takes every byte waiting in the ring.
  std::string TakeReceived();

 private:
  void StartReader();
  void StopReader();
  void Collect(std::span<const uint8_t> bytes);
  bool WaitForCts();

  std::unique_ptr<SerialDevice> device_;
  dos::EnvLookup env_;
  mutable std::mutex ring_mutex_;
  ReceiveRing ring_;
  std::jthread reader_;
  bool open_ = false;
  int port_ = 0;
  std::string device_path_;
  LineSettings line_;
  PortError open_error_ = PortError::kNone;
};

}  // namespace pelk::serial
