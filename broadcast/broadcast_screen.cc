/*
 * Draws broadcast's parts over FormWindow. Positions below the window's top go through Row, and
 * text in palette colours goes through Write. DrawWindow lays out the title, the two rules and the
 * three labels that ShowValue later fills beside. ShowHelp, BlankRows, ShowLine and ShowCentered
 * paint between the rules. The missing-configuration box is drawn straight on the toolkit at fixed
 * positions in fixed colours, since it appears before any window is drawn.
 */
#include "broadcast/broadcast_screen.h"

#include "platform/toolkit/key_codes.h"

namespace pelk::broadcast {

namespace {

// Each label with its row below the window's top, all written at the label column.
constexpr std::array<std::pair<std::string_view, int>, 3> kLabels{{
    {kMessageLabel, kMessageRow}, {kUserListLabel, kUserListRow}, {kSubjectLabel, kSubjectRow}}};

void WriteIn(toolkit::Toolkit& tk, int col, int row, ColorPair colors, std::string_view text) {
  tk.WriteAt(col, row, colors.fg, colors.bg, text);
}

}  // namespace

void BroadcastScreen::ShowReadingConfiguration() {
  tk().WriteCentered(Row(screen::kWindowHeight), kReadingColors.fg, kReadingColors.bg,
                     kReadingConfiguration);
}

void BroadcastScreen::DrawBanner(bool color_flag, std::string_view user, std::string_view host) {
  FormWindow::DrawBanner(kBannerTitle, color_flag);
  const ColorPair b = palette().banner;
  Write(kUserColumn, screen::kBannerTitleRow, b, user);
  // The host is right-aligned. It starts at the end column plus one less its length, so a
  // 9-character host ending at column 78 starts at column 70.
  Write(kHostEndColumn + 1 - static_cast<int>(host.size()), screen::kBannerTitleRow, b, host);
}

void BroadcastScreen::DrawWindow() {
  FormWindow::DrawWindow();
  tk().CursorOff();
  const ColorPair t = palette().title;
  const ColorPair n = palette().normal;
  tk().WriteCentered(Row(kTitleRow), t.fg, t.bg, kTitle);
  Write(kMakerColumn, Row(kTitleRow), n, kMaker);
  Write(kVersionColumn, Row(kTitleRow), n, kVersionStamp);
  DrawRule(kUpperRuleRow);
  DrawRule(kLowerRuleRow);
  for (const auto& [label, below] : kLabels) Write(kLabelColumn, Row(below), n, label);
}

void BroadcastScreen::ShowHelp(const HelpText& help) {
  for (std::size_t i = 0; i < help.lines.size(); ++i) {
    // A null line is skipped and its row keeps what it showed. Line i goes to row kHelpFirstRow +
    // i below the top.
    if (help.lines[i]) Write(help.col, Row(kHelpFirstRow + static_cast<int>(i)), palette().data, help.lines[i]);
  }
}

void BroadcastScreen::ShowValue(int below, std::string_view value) {
  // Padding to the field width lets a shorter value overwrite the tail of a longer one written
  // earlier.
  Write(kFieldColumn, Row(below), palette().data, screen::FitTo(value, kFieldWidth));
}

void BroadcastScreen::BlankRows(int from, int to) {
  const ColorPair n = palette().normal;
  tk().Fill(kBlankLeft, Row(from), kBlankRight, Row(to), n.fg, n.bg, ' ');
}

void BroadcastScreen::ShowLine(int below, std::string_view text) {
  // The cut keeps at most kInsideRight - kTextColumn + 1 characters, so the last one lands on the
  // inside right column. A shorter text is not padded, so cells after it keep their contents.
  Write(kTextColumn, Row(below), palette().data, text.substr(0, screen::kInsideRight - kTextColumn + 1));
}

void BroadcastScreen::ShowCentered(int below, std::string_view text) {
  const ColorPair d = palette().data;
  tk().WriteCentered(Row(below), d.fg, d.bg, text);
}

void BroadcastScreen::ShowPleaseWait() {
  const ColorPair in = palette().input;
  tk().WriteCentered(Row(screen::kWindowHeight), in.fg, in.bg, kPleaseWait);
}

void BroadcastScreen::DrawClock(bool color_flag) {
  // The colour comes from the colour or mono form palette by the configuration's flag alone, not
  // from the palette the window was built with.
  FormWindow::DrawClock(color_flag ? screen::kFormColors.banner : screen::kFormMono.banner);
}

void ShowMissingConfiguration(toolkit::Toolkit& tk) {
  const ColorPair c = kBoxColors;
  tk.DrawBox(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, c.fg, c.bg, toolkit::BoxStyle::kDouble, true);
  tk.WriteCentered(kBoxTitleRow, c.fg, c.bg, kTitle);
  WriteIn(tk, kBoxMakerColumn, kBoxTitleRow, c, kMaker);
  WriteIn(tk, kBoxVersionColumn, kBoxTitleRow, c, kVersionStamp);
  tk.Fill(kBoxLeft + 1, kBoxRuleRow, kBoxRight - 1, kBoxRuleRow, c.fg, c.bg, screen::kRuleChar);
  tk.WriteCentered(kNoConfigurationRow, c.fg, c.bg, kNoConfiguration);
  for (std::size_t i = 0; i < kBoxText.size(); ++i) {
    WriteIn(tk, kBoxTextColumn, kBoxTextRow + static_cast<int>(i), c, kBoxText[i]);
  }
  tk.WriteCentered(kPressEnterRow, c.fg, c.bg, kPressEnter);
  // Only a key carrying a character with the Enter code ends the box; every other key is read and
  // dropped.
  for (;;) {
    const toolkit::KeyInput key = tk.ReadInput();
    if (key.character && key.code == toolkit::kEnter) return;
  }
}

}  // namespace pelk::broadcast
