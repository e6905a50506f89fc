#pragma once
// The terminal's own screen while a program has handed it over (Suspend):
// what the shell showed before the program, and what a child program
// leaves there. A program that runs a command shows "press a key" there,
// so the command's output can be read before the program's screen comes
// back.

#include <string_view>

namespace pelk::console {

/// Writes a line on the terminal's own screen. Nothing happens without a
/// terminal.
void SayOnShellScreen(std::string_view line);

/// Writes `prompt` on the terminal's own screen and waits for one key
/// (the rest of its escape sequence, if any, is read too; Ctrl-C is a key
/// too); the key is thrown away. Returns at once without a terminal.
void WaitForKeyOnShellScreen(std::string_view prompt);

/// Makes this program's process group the terminal's foreground group
/// again, when a child (a shell that was killed, say) left another one
/// there; otherwise reading the terminal would stop the program.
void TakeTerminalForeground();

}  // namespace pelk::console
