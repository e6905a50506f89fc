// The BIOS serial service's reading of a line-parameter request.

#include "platform/serial/line_settings.h"

#include <algorithm>
#include <iterator>

namespace pelk::serial {

namespace {

constexpr int kFallbackSpeed = 9600;

Parity ParityOf(char letter) {
  if (letter == 'E' || letter == 'e') return Parity::kEven;
  if (letter == 'O' || letter == 'o') return Parity::kOdd;
  return Parity::kNone;
}

}  // namespace

// Example: LineSettingsFor(19200, 'x', 5, 3) gives 9600 baud, no parity, 8 data bits and 1 stop
// bit, since each unknown value falls back.
LineSettings LineSettingsFor(int speed, char parity, int data_bits, int stop_bits) {
  const bool known = std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) != std::end(kSpeeds);
  return LineSettings{
      .speed = known ? speed : kFallbackSpeed,
      .parity = ParityOf(parity),
      .data_bits = data_bits == 7 ? 7 : 8,
      .stop_bits = stop_bits == 2 ? 2 : 1,
  };
}

std::string Describe(const LineSettings& settings) {
  // The letters follow the order of Parity (kNone, kEven, kOdd), because the enum value is used as
  // the index.
  constexpr char kParityLetters[] = {'N', 'E', 'O'};
  std::string text = std::to_string(settings.speed) + " " + std::to_string(settings.data_bits);
  text += kParityLetters[static_cast<int>(settings.parity)];
  // {1200, kEven, 7 data bits, 1 stop bit} gives "1200 7E1".
  return text + std::to_string(settings.stop_bits);
}

}  // namespace pelk::serial
