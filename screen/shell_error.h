#pragma once
// The box that reports a program that could not be started.

#include <string>

#include "screen/palette.h"

namespace pelk::toolkit {
class Toolkit;
}

namespace pelk::screen {

/// The explanation shown under the error number: error 2, 3 and 8 have one,
/// other numbers none (an empty text).
std::string ShellErrorText(int dos_error);

/// Modal: a double-line box over columns 25-55, rows 16-22, "   SHELL ERROR #"
/// + the number on row 18 and its explanation on row 20, then WaitForEnter.
/// The screen it covered is put back afterwards. The caller holds its modal
/// flag for the call, so that no idle work draws over the box.
void ShowShellError(toolkit::Toolkit& tk, const Palette& palette, int dos_error);

}  // namespace pelk::screen
