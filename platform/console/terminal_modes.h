#pragma once
// What the terminal backend sends to take the terminal over and to give it
// back: the alternate screen or a clean screen, keypad mode, the mouse,
// the cursor. Built from TerminalCodes, so tests read the bytes each
// terminal type gets.

#include <string>

#include "platform/console/terminal.h"
#include "platform/console/terminal_input.h"
#include "platform/console/terminal_renderer.h"

namespace pelk::console {

struct ScreenModes {
  std::string enter;  ///< at the start and after every child program
  std::string leave;  ///< at the end, before a child, on a signal or run-time error
};

/// The sequences for a program that asked for `options`, with mouse
/// reports on or off, on a terminal of `rows` rows.
/// - A full-screen program (options.alternate_screen) gets the terminal's
///   alternate screen, so the shell's screen comes back at the end. On a
///   terminal without one (vt100, the Linux console) it starts on a cleared
///   screen and leaves the terminal clean: attributes reset, cleared, the
///   cursor at the start of the last row, so the shell's prompt comes on an
///   empty screen rather than inside the program's frame.
/// - A program that draws over the shell's screen (boxtest) leaves what it
///   drew; with options.prompt_below the cursor ends at the start of the
///   last row, below the drawing.
/// Either way the end resets attributes, shows the cursor in the
/// terminal's own shape and leaves keypad mode and mouse reports.
/// With a keyboard protocol, it is asked for last at the start (inside the
/// alternate screen, whose kitty mode stack is its own) and turned off
/// first at the end.
ScreenModes MakeScreenModes(const TerminalCodes& codes, const TerminalOptions& options, bool mouse,
                            int rows, KeyboardProtocol keyboard = KeyboardProtocol::kLegacy);

/// What asks the terminal which keyboard protocol it offers: the kitty
/// protocol's question, then the device attributes, which every terminal
/// answers (so the wait ends even where the first goes unanswered).
inline constexpr std::string_view kKeyboardQuery = "\x1B[?u\x1B[c";

/// The protocol to ask for, from the answers to kKeyboardQuery: the kitty
/// protocol where the terminal answered its question; else modifyOtherKeys
/// where it answered at all and is no Linux console (which has no such
/// keys); else none. `term` is $TERM.
KeyboardProtocol ChooseKeyboardProtocol(bool kitty_answered, bool attributes_answered, std::string_view term);

/// The bytes that turn a protocol on or off (empty for kLegacy).
std::string KeyboardProtocolOn(KeyboardProtocol protocol);
std::string KeyboardProtocolOff(KeyboardProtocol protocol);

/// True when a full-screen program on this terminal has no alternate
/// screen to go back from, so the backend clears the terminal itself.
bool ClearsInsteadOfAlternateScreen(const TerminalCodes& codes, const TerminalOptions& options);

}  // namespace pelk::console
