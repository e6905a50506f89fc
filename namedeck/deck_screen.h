#pragma once
// Drawing the address book program's form over the shared form window:
// the form with the current entry, the key line, notices and the prompt
// box of Find and Delete.

#include <string>
#include <string_view>

#include "namedeck/address_book.h"
#include "namedeck/deck_layout.h"
#include "platform/toolkit/toolkit.h"
#include "screen/form_window.h"

namespace pelk::namedeck {

using screen::FitTo;

class DeckScreen : public screen::FormWindow {
 public:
  /// `color` picks the palette; T follows the toolkit's row count now.
  DeckScreen(toolkit::Toolkit& tk, bool color) : FormWindow(tk, color) {}

  /// The top box with "NameDeck" and the date, the shaded background and,
  /// in colour, the window's shadow.
  void DrawBanner() { FormWindow::DrawBanner(kBannerTitle, color()); }
  /// The form (frame, title, stamp, line, position, labels, key line)
  /// and the current entry.
  void DrawForm(const AddressBook& book);
  /// "current/count" and three blanks.
  void ShowPosition(const AddressBook& book);
  /// Every field of the current entry (blanks for an empty book).
  void ShowEntry(const AddressBook& book);
  /// Writes `text` in a line centred on row T+15 in the normal colours.
  void ShowKeyLine(std::string_view text);

  /// ShowMessage, then waits for any key or mouse event and takes the
  /// message away again.
  void ShowNotice(std::string_view text);

  /// The clock in the banner colours.
  void DrawClock() { FormWindow::DrawClock(palette().banner); }

  /// The Find and Delete box over the key line: frame and `prompt`.
  void DrawPromptBox(std::string_view prompt);
  /// Blanks the box again.
  void ErasePromptBox();
};

/// The value of one field of an entry.
std::string_view FieldValue(const AddressEntry& entry, Field field);
/// Stores `value` into one field, cut to its width.
void SetField(AddressEntry& entry, Field field, std::string_view value);

}  // namespace pelk::namedeck
