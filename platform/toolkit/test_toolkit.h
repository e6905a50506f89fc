#pragma once
// Test support: a toolkit over a scripted headless terminal, with 1-based
// read-back of the screen and the key and mouse steps the tests script.
// For tests only; nothing in a program includes it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/console/console.h"
#include "platform/console/headless.h"
#include "platform/toolkit/key_codes.h"
#include "platform/toolkit/toolkit.h"

namespace pelk::toolkit {

/// A toolkit drawing into an 80 x 25 screen over a headless terminal of
/// 80 x `rows` (colour or monochrome). `script` stays owned by `console`
/// and lives as long as the rig.
struct ToolkitRig {
  explicit ToolkitRig(int rows = 25, bool colors = true) {
    auto owned = std::make_unique<console::HeadlessBackend>(console::Size{80, rows}, colors);
    script = owned.get();
    console = std::make_unique<console::Console>(std::move(owned), 80, 25);
    tk = std::make_unique<Toolkit>(*console);
  }

  /// The cell at 1-based (col, row).
  console::Cell At(int col, int row) const { return console->screen().Get(col - 1, row - 1); }
  /// `length` characters from 1-based (col, row) rightwards.
  std::string Text(int col, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(At(col + i, row).ch);
    return text;
  }
  /// Whether the program ever drew the cell at 1-based (col, row).
  bool Written(int col, int row) const { return console->screen().Written(col - 1, row - 1); }

  console::HeadlessBackend* script;  ///< the keys to play; what the terminal was shown
  std::unique_ptr<console::Console> console;
  std::unique_ptr<Toolkit> tk;
};

/// Scripts the extended key `code` (128 + scan code).
inline console::HeadlessBackend& Ext(console::HeadlessBackend& script, int code) {
  return script.Key(static_cast<uint8_t>(code - kExtendedBase), 0);
}

/// Scripts a press and release of `button` at 1-based (col, row).
inline console::HeadlessBackend& Click(console::HeadlessBackend& script, console::MouseButton button,
                                       int col, int row) {
  using Kind = console::MouseEvent::Kind;
  return script.Mouse({Kind::kPress, button, col - 1, row - 1})
      .Mouse({Kind::kRelease, button, col - 1, row - 1});
}

}  // namespace pelk::toolkit
