#include "namedeck/deck_screen.h"

#include "platform/toolkit/key_reader.h"

namespace pelk::namedeck {

namespace {

constexpr int kRuleChar = 196;

int AddressIndex(Field field) { return static_cast<int>(field) - static_cast<int>(Field::kAddress1); }

}  // namespace

std::string FitTo(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<std::size_t>(width)));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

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

DeckScreen::DeckScreen(toolkit::Toolkit& tk, bool color)
    : tk_(tk), color_(color), palette_(color ? &kDeckColors : &kDeckMono),
      top_(WindowTop(tk.Rows())) {}

void DeckScreen::Write(int col, int row, ColorPair colors, std::string_view text) {
  tk_.WriteAt(col, row, colors.fg, colors.bg, text);
}

void DeckScreen::DrawBanner() {
  const ColorPair b = palette_->banner;
  tk_.DrawBox(1, 1, 80, kBannerRows, b.fg, b.bg, toolkit::BoxStyle::kSingle, true);
  tk_.Fill(1, kBannerRows + 1, 80, tk_.Rows(), b.fg, b.bg, kBackgroundChar);
  if (color_ && palette_->has_shadow) {
    const ColorPair s = palette_->shadow;
    tk_.Recolor(kShadowLeft, Row(1), kShadowRight, Row(kWindowHeight + 1), s.fg, s.bg);
  }
  tk_.WriteCentered(3, b.fg, b.bg, tk_.DateText());
  tk_.WriteCentered(2, b.fg, b.bg, kBannerTitle);
}

void DeckScreen::DrawWindow() {
  const ColorPair n = palette_->normal;
  tk_.DrawBox(kWindowLeft, top_, kWindowRight, Row(kWindowHeight), n.fg, n.bg,
              toolkit::BoxStyle::kDouble, true);
}

void DeckScreen::RedrawFrame() {
  const ColorPair n = palette_->normal;
  tk_.DrawBox(kWindowLeft, top_, kWindowRight, Row(kWindowHeight), n.fg, n.bg,
              toolkit::BoxStyle::kDouble, false);
}

void DeckScreen::ClearInside(int from, int to) {
  const ColorPair n = palette_->normal;
  tk_.Fill(kInsideLeft, Row(from), kInsideRight, Row(to), n.fg, n.bg, ' ');
}

void DeckScreen::DrawForm(const AddressBook& book) {
  const ColorPair n = palette_->normal;
  tk_.CursorOff();
  RedrawFrame();
  const ColorPair t = palette_->title;
  tk_.WriteCentered(Row(1), t.fg, t.bg, kFormTitle);
  Write(kVersionColumn, Row(1), n, kVersionStamp);
  tk_.Fill(kInsideLeft, Row(2), kInsideRight, Row(2), n.fg, n.bg, kRuleChar);
  ShowPosition(book);
  for (const Label& label : kLabels) {
    if (!label.text.empty()) Write(label.col, Row(label.row), n, label.text);
  }
  ShowKeyLine(kKeyLine);
  ShowEntry(book);
}

void DeckScreen::ShowPosition(const AddressBook& book) {
  const std::string text = std::to_string(book.current()) + "/" + std::to_string(book.count()) + "   ";
  Write(kPositionColumn, Row(1), palette_->normal, text);
}

void DeckScreen::ShowEntry(const AddressBook& book) {
  static const AddressEntry kNone;
  const AddressEntry& entry = book.empty() ? kNone : book.Current();
  ShowPosition(book);
  for (const FieldPlace& place : kFields) {
    Write(place.col, Row(place.row), palette_->data, FitTo(FieldValue(entry, place.field), place.shown));
  }
}

void DeckScreen::ShowKeyLine(std::string_view text) {
  const ColorPair n = palette_->normal;
  tk_.WriteCentered(Row(kKeyLineRow), n.fg, n.bg, text);
}

void DeckScreen::ShowMessage(std::string_view text) {
  const int col = 40 - static_cast<int>(text.size()) / 2;
  Write(col, Row(kWindowHeight), palette_->input, text);
}

void DeckScreen::ShowNotice(std::string_view text) {
  ShowMessage(text);
  (void)tk_.ReadInput();
  RedrawFrame();
}

void DeckScreen::DrawClock() {
  Write(kClockColumn, kClockRow, palette_->banner, tk_.TimeText().substr(0, 8));
}

void DeckScreen::DrawPromptBox(std::string_view prompt) {
  const ColorPair n = palette_->normal;
  tk_.DrawBox(kPromptLeft, Row(kPromptTop), kPromptRight, Row(kPromptBottom), n.fg, n.bg,
              toolkit::BoxStyle::kSingle, true);
  Write(kPromptTextColumn, Row(kPromptRow), n, prompt);
}

void DeckScreen::ErasePromptBox() {
  const ColorPair n = palette_->normal;
  tk_.DrawBox(kPromptLeft, Row(kPromptTop), kPromptRight, Row(kPromptBottom), n.fg, n.bg,
              toolkit::BoxStyle::kBlank, true);
}

}  // namespace pelk::namedeck
