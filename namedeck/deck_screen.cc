/*
 * Draws the address book's form over the shared form window. DrawForm lays out the frame, titles,
 * labels and key line, then ShowEntry fills every field of the current entry through FieldValue;
 * SetField is its counterpart for storing edits. Notices and the Find/Delete prompt box are drawn
 * over the form. They go away again when the frame is redrawn or the box is blanked.
 */
#include "namedeck/deck_screen.h"

#include "platform/toolkit/key_reader.h"

namespace pelk::namedeck {

namespace {

// Relies on kAddress1 to kAddress4 being consecutive in Field, so kAddress3 maps to address[2];
// the default branches below are reached only by these four.
int AddressIndex(Field field) { return static_cast<int>(field) - static_cast<int>(Field::kAddress1); }

}  // namespace

std::string_view FieldValue(const AddressEntry& entry, Field field) {
  switch (field) {
    case Field::kNickname: return entry.nickname.view();
    case Field::kRealName: return entry.real_name.view();
    case Field::kPhone: return entry.phone.view();
    case Field::kMailbox: return entry.mailbox.view();
    case Field::kComments: return entry.comments.view();
    default: return entry.address[AddressIndex(field)].view();
  }
}

void SetField(AddressEntry& entry, Field field, std::string_view value) {
  switch (field) {
    case Field::kNickname: entry.nickname = value; break;
    case Field::kRealName: entry.real_name = value; break;
    case Field::kPhone: entry.phone = value; break;
    case Field::kMailbox: entry.mailbox = value; break;
    case Field::kComments: entry.comments = value; break;
    default: entry.address[AddressIndex(field)] = value; break;
  }
}

void DeckScreen::DrawForm(const AddressBook& book) {
  const ColorPair n = palette().normal;
  tk().CursorOff();
  RedrawFrame();
  const ColorPair t = palette().title;
  tk().WriteCentered(Row(1), t.fg, t.bg, kFormTitle);
  Write(kVersionColumn, Row(1), n, kVersionStamp);
  DrawRule(2);
  ShowPosition(book);
  for (const Label& label : kLabels) {
    if (!label.text.empty()) Write(label.col, Row(label.row), n, label.text);
  }
  ShowKeyLine(kKeyLine);
  ShowEntry(book);
}

void DeckScreen::ShowPosition(const AddressBook& book) {
  // The three trailing blanks wipe what a longer text left behind. Going from "10/10" to "9/10"
  // moves the text one column left, and a blank covers the leftover '0'.
  const std::string text = std::to_string(book.current()) + "/" + std::to_string(book.count()) + "   ";
  Write(kPositionColumn, Row(1), palette().normal, text);
}

void DeckScreen::ShowEntry(const AddressBook& book) {
  // A default-constructed entry stands in for an empty book, so every field is drawn blank.
  static const AddressEntry kNone;
  const AddressEntry& entry = book.empty() ? kNone : book.Current();
  ShowPosition(book);
  for (const FieldPlace& place : kFields) {
    Write(place.col, Row(place.row), palette().data, FitTo(FieldValue(entry, place.field), place.shown));
  }
}

void DeckScreen::ShowKeyLine(std::string_view text) {
  const ColorPair n = palette().normal;
  tk().WriteCentered(Row(kKeyLineRow), n.fg, n.bg, text);
}

void DeckScreen::ShowNotice(std::string_view text) {
  ShowMessage(text);
  (void)tk().ReadInput();
  RedrawFrame();
}

void DeckScreen::DrawPromptBox(std::string_view prompt) {
  const ColorPair n = palette().normal;
  tk().DrawBox(kPromptLeft, Row(kPromptTop), kPromptRight, Row(kPromptBottom), n.fg, n.bg,
               toolkit::BoxStyle::kSingle, true);
  Write(kPromptTextColumn, Row(kPromptRow), n, prompt);
}

void DeckScreen::ErasePromptBox() {
  const ColorPair n = palette().normal;
  tk().DrawBox(kPromptLeft, Row(kPromptTop), kPromptRight, Row(kPromptBottom), n.fg, n.bg,
               toolkit::BoxStyle::kBlank, true);
}

}  // namespace pelk::namedeck
