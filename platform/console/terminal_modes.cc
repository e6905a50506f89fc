#include "platform/console/terminal_modes.h"

#include <string_view>

namespace pelk::console {

namespace {

// xterm's mouse reports: buttons (1000), motion with or without a button
// (1003), in the SGR form (1006). Terminals that list kmous understand
// them; the Linux console answers in the older X10 form, which the
// decoder reads too.
constexpr std::string_view kMouseOn = "\x1B[?1000h\x1B[?1003h\x1B[?1006h";
constexpr std::string_view kMouseOff = "\x1B[?1006l\x1B[?1003l\x1B[?1000l";

// The kitty protocol's first step, "disambiguate": Esc, Ctrl and Alt with
// any key, and every keypad key, come as CSI u sequences; pushed on the
// terminal's stack of modes and popped again. xterm's modifyOtherKeys
// level 2 reports every key with its modifiers; "CSI > 4 m" puts the
// terminal's own setting back.
constexpr std::string_view kKittyPush = "\x1B[>1u";
constexpr std::string_view kKittyPop = "\x1B[<u";
constexpr std::string_view kModifyOtherKeysOn = "\x1B[>4;2m";
constexpr std::string_view kModifyOtherKeysOff = "\x1B[>4m";

}  // namespace

bool ClearsInsteadOfAlternateScreen(const TerminalCodes& codes, const TerminalOptions& options) {
  return options.alternate_screen && codes.AlternateScreen(true).empty();
}

std::string_view KeyboardProtocolName(KeyboardProtocol protocol) {
  switch (protocol) {
    case KeyboardProtocol::kKitty: return "kitty keyboard protocol";
    case KeyboardProtocol::kModifyOtherKeys: return "xterm modifyOtherKeys";
    case KeyboardProtocol::kLegacy: break;
  }
  return "legacy keys";
}

KeyboardProtocol ChooseKeyboardProtocol(bool kitty_answered, bool attributes_answered, std::string_view term) {
  if (kitty_answered) return KeyboardProtocol::kKitty;
  if (attributes_answered && !term.starts_with("linux")) return KeyboardProtocol::kModifyOtherKeys;
  return KeyboardProtocol::kLegacy;
}

std::string KeyboardProtocolOn(KeyboardProtocol protocol) {
  switch (protocol) {
    case KeyboardProtocol::kKitty: return std::string(kKittyPush);
    case KeyboardProtocol::kModifyOtherKeys: return std::string(kModifyOtherKeysOn);
    case KeyboardProtocol::kLegacy: break;
  }
  return "";
}

std::string KeyboardProtocolOff(KeyboardProtocol protocol) {
  switch (protocol) {
    case KeyboardProtocol::kKitty: return std::string(kKittyPop);
    case KeyboardProtocol::kModifyOtherKeys: return std::string(kModifyOtherKeysOff);
    case KeyboardProtocol::kLegacy: break;
  }
  return "";
}

ScreenModes MakeScreenModes(const TerminalCodes& codes, const TerminalOptions& options, bool mouse,
                            int rows, KeyboardProtocol keyboard) {
  const bool clears = ClearsInsteadOfAlternateScreen(codes, options);
  ScreenModes modes;
  modes.leave = KeyboardProtocolOff(keyboard);
  if (options.alternate_screen) {
    modes.enter = clears ? codes.Normal() + codes.Clear() : codes.AlternateScreen(true);
  }
  modes.enter += codes.Keypad(true);
  if (mouse) {
    modes.enter += kMouseOn;
    modes.leave += kMouseOff;
  }
  modes.enter += KeyboardProtocolOn(keyboard);
  modes.leave += codes.Normal();
  const int last_row = rows > 0 ? rows - 1 : 0;
  if (clears) modes.leave += codes.Clear() + codes.MoveTo(0, last_row);
  // Below the rows the program drew on, which are blank or the shell's
  // line that started it: nothing there is lost.
  if (!options.alternate_screen && options.prompt_below) modes.leave += codes.MoveTo(0, last_row);
  modes.leave += codes.ShowCursor(true) + codes.ResetCursorShape() + codes.Keypad(false);
  if (options.alternate_screen) modes.leave += codes.AlternateScreen(false);
  return modes;
}

}  // namespace pelk::console
