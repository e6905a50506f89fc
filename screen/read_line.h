#pragma once
// The one-line text field with horizontal scrolling, shared by the mailer's
// prompts and the address book program.

#include <string>

namespace pelk::toolkit {
class Toolkit;
}

namespace pelk::screen {

/// Code page 437 characters the field draws.
inline constexpr char kFillChar = static_cast<char>(250);     // "·"
inline constexpr char kScrolledLeft = static_cast<char>(174);  // "«"
inline constexpr char kMoreRight = static_cast<char>(175);     // "»"
/// The field's buffer holds at most this many characters.
inline constexpr int kReadLineLimit = 255;

/// Edits `text` in place in a field of `width` columns from (col, row),
/// holding at most `maximum` characters (1 to 255; a longer starting text
/// is cut). Empty cells show "·"; "«" on the first column tells that the
/// text is scrolled, "»" on the last that it goes on past the window. The
/// field starts in overwrite mode with the cursor after the text; Ins
/// switches to insert mode (block cursor). Returns the key that ended the
/// field: Enter, Esc, F10 or a left click. Esc keeps what was typed, as
/// every ending key does. `width` must be at least 2.
int ReadLine(toolkit::Toolkit& tk, int col, int row, int width, int maximum, int fg, int bg,
             std::string& text);

}  // namespace pelk::screen
