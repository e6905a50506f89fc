#pragma once
// Drawing the address book program's screen: the banner, the window, the
// form with the current entry, the message row and the clock.

#include <string>
#include <string_view>

#include "namedeck/address_book.h"
#include "namedeck/deck_layout.h"
#include "platform/toolkit/toolkit.h"

namespace pelk::namedeck {

class DeckScreen {
 public:
  /// `color` picks the palette; T follows the toolkit's row count now.
  DeckScreen(toolkit::Toolkit& tk, bool color);

  toolkit::Toolkit& tk() { return tk_; }
  const DeckPalette& palette() const { return *palette_; }
  bool color() const { return color_; }
  /// The window's top row T.
  int top() const { return top_; }
  /// Row T + `below`.
  int Row(int below) const { return top_ + below; }

  /// The top box with "NameDeck" and the date, the shaded background and,
  /// in colour, the window's shadow.
  void DrawBanner();
  /// The window's frame with its inside cleared.
  void DrawWindow();
  /// The frame again without touching the inside (takes a message away).
  void RedrawFrame();
  /// Clears the window's inside from row T+`from` to T+`to`.
  void ClearInside(int from, int to);
  /// The form (frame, title, stamp, line, position, labels, key line)
  /// and the current entry.
  void DrawForm(const AddressBook& book);
  /// "current/count" and three blanks.
  void ShowPosition(const AddressBook& book);
  /// Every field of the current entry (blanks for an empty book).
  void ShowEntry(const AddressBook& book);
  /// Writes `text` in a line centred on row T+15 in the normal colours.
  void ShowKeyLine(std::string_view text);

  /// Writes `text` on the message row, centred from column 40 minus half
  /// its length, in the input colours.
  void ShowMessage(std::string_view text);
  /// ShowMessage, then waits for any key or mouse event and takes the
  /// message away again.
  void ShowNotice(std::string_view text);

  /// The first 8 characters of the time at column 71 of row 3.
  void DrawClock();

  /// The Find and Delete box over the key line: frame and `prompt`.
  void DrawPromptBox(std::string_view prompt);
  /// Blanks the box again.
  void ErasePromptBox();

 private:
  void Write(int col, int row, ColorPair colors, std::string_view text);

  toolkit::Toolkit& tk_;
  bool color_;
  const DeckPalette* palette_;
  int top_;
};

/// `text` cut or padded with blanks to `width`.
std::string FitTo(std::string_view text, int width);
/// The value of one field of an entry.
std::string_view FieldValue(const AddressEntry& entry, Field field);
/// Stores `value` into one field, cut to its width.
void SetField(AddressEntry& entry, Field field, std::string_view value);

}  // namespace pelk::namedeck
