#pragma once
// The box that reports a program that could not be started.

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/result.h"
#include "screen/palette.h"

namespace pelk::toolkit {
class Toolkit;
}

namespace pelk::screen {

/// The explanation shown under the error number: error 2, 3 and 8 have one,
/// other numbers none (an empty text).
std::string ShellErrorText(int dos_error);

/// The error to report for a command run through the command interpreter:
/// the start's own DOS error; for a command the interpreter could not find
/// (exit status 127) 2, "not found"; for one it found but could not run
/// (126) 5, "access denied". nullopt when the command ran, whatever it
/// returned. Without this a missing editor or viewer would go unseen: the
/// interpreter's own complaint flashes by on the terminal the program
/// takes back at once.
std::optional<int> CommandStartError(const dos::Result<int>& ran);

/// The program a command line names: its first word ("" for none).
std::string_view CommandName(std::string_view command);

/// Modal: a double-line box over columns 25-55, rows 16-22, "   SHELL ERROR #"
/// + the number on row 18, the program's name (when given) on row 19 and the
/// number's explanation on row 20, then WaitForEnter. A name too long for
/// the box keeps its end. The screen it covered is put back afterwards. The
/// caller holds its modal flag for the call, so that no idle work draws
/// over the box.
void ShowShellError(toolkit::Toolkit& tk, const Palette& palette, int dos_error,
                    std::string_view program = {});

}  // namespace pelk::screen
