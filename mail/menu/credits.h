#pragma once
// The credits window of Alt-C: the version, the system's title and who
// wrote it, in a box with a shadow until a key is pressed.

#include "platform/toolkit/toolkit.h"
#include "screen/palette.h"

namespace pelk::mail {

inline constexpr std::string_view kCreditsVersion = "v92.05.06    ";
inline constexpr std::string_view kCreditsTitle = "Pelk - Email for Novell and Wide Area Networks";
inline constexpr int kCreditsSlot = 1;

/// Draws the window over the screen, waits for a key (WaitForEnter) and
/// puts the screen back from slot 1. The caller holds the modal flag.
void ShowCredits(toolkit::Toolkit& tk, const screen::Palette& palette);

}  // namespace pelk::mail
