#pragma once
// Test support: a small Hayes-type modem at the far end of a
// pseudo-terminal. Its tty (device()) is what a test names as PELK_COM1.
// It records every byte it gets, the line parameters the port had when the
// first byte came, and whether and how the port was hung up; it answers
// "OK" to every command line that begins with "AT". For tests only.

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace pelk::serial::testing {

/// A tty's line parameters as the modem sees them.
struct ModemLine {
  int speed = 0;  ///< bit/s of the output side; 0 is a hang-up
  int data_bits = 8;
  char parity = 'N';
  int stop_bits = 1;
  bool local = false;         ///< CLOCAL: no carrier needed
  bool flow_control = false;  ///< CRTSCTS
  friend bool operator==(const ModemLine&, const ModemLine&) = default;
};
/// "1200 8N1 local", for test failures.
std::string Describe(const ModemLine& line);
inline void PrintTo(const ModemLine& line, std::ostream* out) { *out << Describe(line); }

class TestModem {
 public:
  TestModem();
  ~TestModem();
  TestModem(const TestModem&) = delete;
  TestModem& operator=(const TestModem&) = delete;

  /// The host path of the port's side ("/dev/pts/N"); empty when no
  /// pseudo-terminal could be had.
  const std::string& device() const { return device_; }

  /// Every byte the modem got so far.
  std::string Received() const;
  /// The port's line when the first byte came.
  std::optional<ModemLine> LineAtFirstByte() const;
  /// The port's line when its last user closed it, after bytes came.
  std::optional<ModemLine> LineAtHangUp() const;
  /// Waits up to `wait` until the modem got `bytes` in all.
  bool WaitForReceived(std::string_view bytes, std::chrono::milliseconds wait) const;
  /// Waits up to `wait` for the port to be closed after bytes came.
  bool WaitForHangUp(std::chrono::milliseconds wait) const;

 private:
  void Run(std::stop_token stop);
  void Take(std::string_view bytes);
  ModemLine Line() const;

  int master_ = -1;
  std::string device_;
  mutable std::mutex mutex_;
  std::string received_;
  std::string command_;
  std::optional<ModemLine> first_line_;
  std::optional<ModemLine> hangup_line_;
  std::jthread thread_;
};

}  // namespace pelk::serial::testing
