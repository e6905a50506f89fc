/*
 * Turns console events into toolkit key codes. Key words become character or extended codes, and
 * mouse reports become click, wheel or movement codes. The reader remembers the pointer's last
 * cell, the button held down and the last click between calls, so the order in which events are
 * fed in matters. TranslateInput wraps Translate and flags which codes came from typed characters.
 */
#include "platform/toolkit/key_reader.h"

#include <cstdlib>
#include <variant>

#include "platform/toolkit/key_codes.h"

namespace pelk::toolkit {

using console::MouseButton;
using console::MouseEvent;

std::optional<int> KeyReader::Translate(const console::Event& event, int cols, int rows) {
  if (auto* key = std::get_if<console::KeyWord>(&event)) return Key(*key);
  if (auto* mouse = std::get_if<MouseEvent>(&event)) return Mouse(*mouse, cols, rows);
  return std::nullopt;
}

std::optional<KeyInput> KeyReader::TranslateInput(const console::Event& event, int cols,
                                                  int rows) {
  auto code = Translate(event, cols, rows);
  if (!code) return std::nullopt;
  auto* key = std::get_if<console::KeyWord>(&event);
  // Only a character key whose code equals its character is flagged. A typed 133 is flagged, while
  // a left click's 133 is not.
  return KeyInput{*code, key != nullptr && *code == key->Char()};
}

std::optional<int> KeyReader::Key(console::KeyWord key) const {
  if (key.value == 0) return std::nullopt;  // Ctrl-Break's empty word
  // 0xE0 with a scan code is a grey key; with none it is the typed
  // character 224, which has no key of its own.
  if (key.Char() == 0 || (key.Char() == 0xE0 && key.Scan() != 0)) {
    // A grey Left arrow, for example (character 0xE0, scan 0x4B), gives 128 + 75 = 203, the same
    // as kLeft.
    return Extended(key.Scan());
  }
  return key.Char();
}

std::optional<int> KeyReader::Mouse(const MouseEvent& mouse, int cols, int rows) {
  // Console places are 0-based; MousePoint is 1-based.
  MousePoint at{mouse.col + 1, mouse.row + 1};
  switch (mouse.kind) {
    case MouseEvent::Kind::kPress:
      pointer_ = at;
      down_ = mouse.button;
      return std::nullopt;
    case MouseEvent::Kind::kRelease: {
      pointer_ = at;
      // The button held down is used when the release names none.
      MouseButton button = mouse.button != MouseButton::kNone ? mouse.button : down_;
      down_ = MouseButton::kNone;
      if (button == MouseButton::kLeft || button == MouseButton::kRight) last_click_ = at;
      if (button == MouseButton::kLeft) return kLeftClick;
      if (button == MouseButton::kRight) return kRightClick;
      return std::nullopt;
    }
    case MouseEvent::Kind::kMove:
      return Move(at, cols, rows);
    case MouseEvent::Kind::kWheelUp:
      return kMouseUp;
    case MouseEvent::Kind::kWheelDown:
      return kMouseDown;
  }
  return std::nullopt;
}

std::optional<int> KeyReader::Move(MousePoint to, int cols, int rows) {
  // On an 80 x 25 screen the first movement is measured from (40, 12).
  MousePoint from = pointer_.value_or(MousePoint{cols / 2, rows / 2});
  pointer_ = to;
  int dx = to.col - from.col;
  int dy = to.row - from.row;
  // Vertical movement wins a tie. A move of 3 right and 1 down gives mouse-right; 2 and 2 gives
  // mouse-down. A move within the same cell gives nothing.
  if (dy != 0 && std::abs(dy) >= std::abs(dx)) return dy > 0 ? kMouseDown : kMouseUp;
  if (dx != 0) return dx > 0 ? kMouseRight : kMouseLeft;
  return std::nullopt;
}

}  // namespace pelk::toolkit
