#pragma once
// The mail-file picker (F7): the mail files of a folder in a box, newest
// first, chosen with Enter; long and short modes, five sort keys in both
// directions, a sort help box, and a name box when nothing matches.

#include <string>
#include <string_view>

#include "platform/toolkit/toolkit.h"

namespace pelk::mail {

/// PickMailFile's result codes.
enum PickResult : int {
  kPickChosen = 0,     ///< a file was chosen: `path` holds it
  kPickCancelled = 1,  ///< Esc or the right button; `path` empty
  kPickNoMemory = 2,   ///< kept for callers: memory never runs out here
  kPickNoName = 3,     ///< the list was empty and no name was typed
  kPickNoDirectory = 99,
};

struct PickOutcome {
  int result = kPickCancelled;
  std::string path;  ///< the folder part of the mask + the whole file name
};

/// The row of the box's top border: 6, or 11 on a 43/50-line screen the
/// caller asked for with EGAMODE "Y".
inline constexpr int kPickerTop = 6;
inline constexpr int kPickerTallTop = 11;

/// Runs the picker over the files matching `mask` (a DOS path ending in a
/// wildcard pattern, such as mail root + MAILFILE + "\*.MSG"), its box's
/// top border on `top_row`, until a file is chosen or the user leaves. The
/// screen and the cursor are put back afterwards. Files keep their whole
/// names in the result; only the display cuts a long one.
PickOutcome PickMailFile(toolkit::Toolkit& tk, std::string_view mask, int top_row = kPickerTop);

}  // namespace pelk::mail
