#pragma once
// The one-line input field and the one-character prompt field.
//
// The field shows `max_length` cells from its column in its colours, the
// text padded with blanks, and edits in overwrite mode (Ins switches to
// insert mode, with a block cursor). The cursor starts after the text;
// on a full field it stands on the last cell, where a typed character
// replaces the last one. Backspace, Del, Home, End, Left and Right (and
// the mouse moving left and right) edit and move as usual; other extended
// keys and the other mouse reports are ignored. Enter and a left click
// take the text; Esc and a right click leave the value as it was.

#include <string>
#include <string_view>

#include "platform/toolkit/toolkit.h"

namespace pelk::toolkit {

struct FieldResult {
  std::string value;  ///< the typed text when taken, else the starting value
  int key = 0;        ///< the key that ended the field
  bool taken() const;
};

/// Edits `start` (cut to `max_length`) at (col, row). The field is left
/// showing the value, the cursor as it was before.
FieldResult InputField(Toolkit& tk, int col, int row, int fg, int bg, std::string_view start,
                       int max_length);

/// Writes `prompt` at (col, row) in `prompt_colors` and right after it an
/// answer field of `length` cells in `field_colors`, holding `answer`;
/// typed letters become upper case. Returns the field when Enter (or a
/// left click) takes it, `answer` unchanged on Esc (or a right click). The
/// field may be emptied.
std::string PromptChar(Toolkit& tk, int col, int row, std::string_view prompt,
                       Colors prompt_colors, Colors field_colors, std::string_view answer,
                       int length = 1);

}  // namespace pelk::toolkit
