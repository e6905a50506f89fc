#pragma once
// The line parameters of a serial port as the BIOS serial service takes
// them (speed, parity, data bits, stop bits), with the service's rules for
// values it does not know, so a caller gets what the PC would have set.

#include <string>

namespace pelk::serial {

enum class Parity { kNone, kEven, kOdd };

struct LineSettings {
  int speed = 9600;  ///< bit/s, always one of kSpeeds
  Parity parity = Parity::kNone;
  int data_bits = 8;  ///< 7 or 8
  int stop_bits = 1;  ///< 1 or 2
  friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

/// The speeds the service can set, slowest first.
inline constexpr int kSpeeds[] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};

/// The settings the service makes of a request: a speed not in kSpeeds is
/// 9600; parity 'E' or 'e' is even, 'O' or 'o' odd, anything else none;
/// 7 data bits or else 8; 2 stop bits or else 1.
LineSettings LineSettingsFor(int speed, char parity, int data_bits, int stop_bits);

/// "1200 8N1", for logs and test messages.
std::string Describe(const LineSettings& settings);

}  // namespace pelk::serial
