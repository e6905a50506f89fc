#pragma once
// What the keyboard and the mouse deliver, in the form INT 16h and a mouse
// driver would: BIOS key words and mouse button/motion reports.

#include <cstdint>
#include <variant>

namespace pelk::console {

/// A BIOS key word as INT 16h function 0 returns it: scan code in the high
/// byte, character (code page 437) in the low byte. Extended keys have
/// character 0 (or 0xE0 for the grey keys) and the scan code alone.
struct KeyWord {
  uint16_t value = 0;
  constexpr KeyWord() = default;
  constexpr explicit KeyWord(uint16_t v) : value(v) {}
  static constexpr KeyWord Of(uint8_t scan, uint8_t ch) {
    return KeyWord(static_cast<uint16_t>(scan << 8 | ch));
  }
  constexpr uint8_t Scan() const { return value >> 8; }
  constexpr uint8_t Char() const { return value & 0xFF; }
  /// True for keys that carry no character (F-keys, arrows, Alt-letters).
  constexpr bool Extended() const { return Char() == 0 || Char() == 0xE0; }
  friend constexpr bool operator==(KeyWord, KeyWord) = default;
};

enum class MouseButton : uint8_t { kNone, kLeft, kRight, kMiddle };

/// A mouse report. Positions are 0-based cells. `kPress` and `kRelease`
/// carry the button; `kMove` is sent when the pointer enters another cell.
struct MouseEvent {
  enum class Kind : uint8_t { kPress, kRelease, kMove, kWheelUp, kWheelDown };
  Kind kind = Kind::kPress;
  MouseButton button = MouseButton::kNone;
  int col = 0;
  int row = 0;
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

/// The terminal changed size; programs re-measure.
struct ResizeEvent {
  int cols = 80;
  int rows = 25;
  friend bool operator==(const ResizeEvent&, const ResizeEvent&) = default;
};

using Event = std::variant<KeyWord, MouseEvent, ResizeEvent>;

}  // namespace pelk::console
