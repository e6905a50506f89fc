// The LAN status screen: the box, the station's texts and the count of
// mailers, refreshed once a second from the idle procedure while the
// screen waits for its key, so the wait never spins.

#include "netware/lan_status.h"

namespace pelk::netware {

namespace {

// Relative to the top row r: shadow over columns 12-71, rows r+1 to r+11;
// box over columns 10-70, rows r to r+10; the title on r+1, the line on
// r+2, the texts on r+4 to r+6, the count on r+8.
constexpr int kBoxLeft = 10;
constexpr int kBoxRight = 70;
constexpr int kInnerLeft = kBoxLeft + 1;
constexpr int kInnerRight = kBoxRight - 1;
constexpr int kShadowLeft = 12;
constexpr int kShadowRight = 71;
constexpr int kLeftCol = 12;
constexpr int kRightCol = 35;
constexpr toolkit::Colors kShadow{8, 0};
constexpr std::string_view kMailDirectoryLabel = "   Mail directory: ";
constexpr std::string_view kEllipsis = "...";

void DrawBox(toolkit::Toolkit& tk, const NetworkColors& c, const LanStatus& s, int r) {
  tk.Recolor(kShadowLeft, r + 1, kShadowRight, r + 11, kShadow.fg, kShadow.bg);
  tk.DrawBox(kBoxLeft, r, kBoxRight, r + 10, c.box.fg, c.box.bg,
             toolkit::BoxStyle::kSingleSidesDoubleTop, true);
  tk.Fill(kInnerLeft, r + 2, kInnerRight, r + 2, c.box_line.fg, c.box_line.bg, kBoxLineChar);
  const std::string& name = s.full_name.empty() ? s.login_name : s.full_name;
  const std::string title = std::string(kLanStatusTitle) + name;
  const int width = kInnerRight - kInnerLeft + 1;
  tk.WriteCentered(r + 1, c.title.fg, c.title.bg, FitBetween(title, 1, width));
}

void WriteInBox(toolkit::Toolkit& tk, const NetworkColors& c, int col, int row,
                std::string_view text) {
  tk.WriteAt(col, row, c.box.fg, c.box.bg, FitBetween(text, col, kInnerRight));
}

void DrawTexts(toolkit::Toolkit& tk, const NetworkColors& c, const LanStatus& s, int r) {
  WriteInBox(tk, c, kLeftCol, r + 4, "Userid:  " + s.login_name);
  WriteInBox(tk, c, kLeftCol, r + 5, "Server:  " + s.server_name);
  WriteInBox(tk, c, kLeftCol, r + 6, "Station: " + std::to_string(s.connection_number));
  const int room = kInnerRight - kRightCol + 1 - static_cast<int>(kMailDirectoryLabel.size());
  WriteInBox(tk, c, kRightCol, r + 4,
             std::string(kMailDirectoryLabel) + MailDirectoryText(s.mail_directory, room));
  WriteInBox(tk, c, kRightCol, r + 5, " Physical Address: " + s.node_address_text);
  WriteInBox(tk, c, kRightCol, r + 6, "       Login time: " + s.login_time_text);
}

// A shorter count than the last one must not leave a digit behind.
void ShowCopies(toolkit::Toolkit& tk, const NetworkColors& c, int row, int copies) {
  tk.Fill(kInnerLeft, row, kInnerRight, row, c.box.fg, c.box.bg, ' ');
  tk.WriteCentered(row, c.box.fg, c.box.bg, std::string(kCopiesInUse) + std::to_string(copies));
}

}  // namespace

std::string MailDirectoryText(std::string_view directory, int room) {
  if (static_cast<int>(directory.size()) <= room) return std::string(directory);
  if (room <= static_cast<int>(kEllipsis.size())) return std::string(kEllipsis.substr(0, room > 0 ? room : 0));
  const size_t tail = static_cast<size_t>(room) - kEllipsis.size();
  return std::string(kEllipsis) + std::string(directory.substr(directory.size() - tail));
}

void ShowLanStatus(toolkit::Toolkit& tk, const NetworkColors& colors, const LanStatus& status,
                   const std::function<int()>& copies_in_use) {
  const std::function<void()> idle = tk.Idle();
  const int r = kLanStatusTop;
  (void)tk.SaveScreen(kLanStatusSlot);
  DrawBox(tk, colors, status, r);
  DrawTexts(tk, colors, status, r);
  std::string last_time = tk.TimeText();
  ShowCopies(tk, colors, r + 8, copies_in_use());
  auto refresh = [&] {
    if (idle) idle();
    std::string now = tk.TimeText();
    if (now == last_time) return;
    last_time = now;
    ShowCopies(tk, colors, r + 8, copies_in_use());
  };
  ShowPrompt(tk, colors, kLanStatusPrompt);
  tk.SetIdle(refresh);
  (void)tk.ReadKey();
  tk.SetIdle(idle);
  (void)tk.RestoreScreen(kLanStatusSlot);
  (void)tk.FreeScreen(kLanStatusSlot);
}

}  // namespace pelk::netware
