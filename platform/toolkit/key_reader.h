#pragma once
// Turns the console's key words and mouse reports into the toolkit's key
// codes (key_codes.h). A terminal cannot move the mouse pointer into the
// middle of the screen before each wait as a PC mouse driver could, so a
// movement is measured from where the pointer was last seen instead (from
// the middle of the screen until the first report).

#include <optional>

#include "platform/console/event.h"

namespace pelk::toolkit {

/// A screen place, 1-based.
struct MousePoint {
  int col = 1;
  int row = 1;
  friend bool operator==(MousePoint, MousePoint) = default;
};

/// A key code and whether it came from a character key: a typed character
/// 128-255 shares its code with an extended key or a mouse report, which
/// only this tells apart.
struct KeyInput {
  int code = 0;
  bool character = false;
  friend bool operator==(KeyInput, KeyInput) = default;
};

class KeyReader {
 public:
  /// The key code an event stands for, or nullopt for one that stands for
  /// none (a button going down, a move within the same cell, a resize).
  /// `cols` x `rows` is the screen's size, whose middle is the pointer's
  /// place before any report. A button gives its click when it is
  /// released; the wheel gives mouse-up and mouse-down.
  std::optional<int> Translate(const console::Event& event, int cols, int rows);
  /// The same, telling character keys apart.
  std::optional<KeyInput> TranslateInput(const console::Event& event, int cols, int rows);

  /// Where the last click was released.
  const std::optional<MousePoint>& last_click() const { return last_click_; }

 private:
  std::optional<int> Key(console::KeyWord key) const;
  std::optional<int> Mouse(const console::MouseEvent& mouse, int cols, int rows);
  std::optional<int> Move(MousePoint to, int cols, int rows);

  std::optional<MousePoint> pointer_;
  std::optional<MousePoint> last_click_;
  console::MouseButton down_ = console::MouseButton::kNone;
};

}  // namespace pelk::toolkit
