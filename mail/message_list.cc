/*
 * Draws the message list and, in line mode 2, a header window for the current entry. DrawList sets
 * the page size, clamps the window with CorrectPosition, then has DrawRow paint entries from high
 * down to low. ShownTexts decodes an entry's sender and subject on first draw and keeps them in
 * list_texts_.
 */
#include <algorithm>
#include <string>

#include "mail/mailer.h"

namespace pelk::mail {

namespace {

constexpr int kFirstListRow = 7;
constexpr uint8_t kBarLeft = 222;     // right half block
constexpr uint8_t kBarRight = 221;    // left half block
constexpr uint8_t kUnreadMark = 7;    // small bullet
constexpr uint8_t kDeleteMark = 254;  // small square
// With padding, 30 sender characters from column 12 reach the subject at 44, whose 35 characters
// end before the bar at 79.
constexpr std::size_t kFromShown = 30;
constexpr std::size_t kSubjectShown = 35;
constexpr std::size_t kHeaderShown = 77;

// Columns of a list row.
constexpr int kBarLeftCol = 2, kNumberCol = 3, kUnreadCol = 6, kLinesCol = 7, kDeleteCol = 11,
              kFromCol = 12, kSubjectCol = 44, kBarRightCol = 79;

// Always exactly `width` characters: longer text is cut, shorter text padded with blanks so it
// covers what was drawn there before.
std::string Fit(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

}  // namespace

// Clamps the window into 1..message_count with current inside low..high: low 1, page_size 15, 10
// messages and current 12 give high 10 and current 10.
void CorrectPosition(ListPosition& pos, int message_count) {
  if (pos.low < 1) pos.low = 1;
  if (pos.current < 1) pos.current = 1;
  pos.high = pos.low + pos.page_size - 1;
  if (pos.high > message_count) pos.high = message_count;
  if (pos.low > message_count) pos.low = message_count;
  if (pos.current > message_count) pos.current = message_count;
  if (pos.current > pos.high) pos.current = pos.high;
  if (pos.current < pos.low) pos.current = pos.low;
}

// Decoded once per reading of the mailbox, when the row is first drawn.
const ListTexts& Mailer::ShownTexts(int entry) {
  // Entries are 1-based; the vector only grows, to the message count, so every entry up to that
  // count has a slot.
  const std::size_t slot = static_cast<std::size_t>(entry - 1);
  if (list_texts_.size() < static_cast<std::size_t>(index_.MessageCount())) {
    list_texts_.resize(static_cast<std::size_t>(index_.MessageCount()));
  }
  std::optional<ListTexts>& texts = list_texts_[slot];
  if (!texts) texts = DecodedListTexts(MailboxPath(), index_, entry);
  return *texts;
}

// Keeps high and fills a page upward from it, but low never passes current: high 20, page_size 10
// and current 8 give low 8.
void KeepInView(ListPosition& pos, int page_size) {
  pos.low = std::min(std::max(1, pos.high - page_size + 1), pos.current);
  pos.page_size = page_size;
}

// On 25 rows this leaves 15 entries, or 11 when line mode 2 makes room for the header window.
int Mailer::PageSize() const { return rows() - (config_.line_mode == 2 ? 14 : 10); }

void Mailer::DrawRow(int entry, int row, bool current) {
  const screen::Palette& p = palette();
  const MessageEntry& e = index_.Entry(entry);
  const screen::ColorPair text = current ? p.status : p.normal;
  const screen::ColorPair number = current ? p.status : p.highlight;
  // Numbers count down: with 5 messages, entry 5 is shown as 1 and entry 1 as 5.
  const int shown_number = index_.MessageCount() - entry + 1;
  if (current) {
    tk_.WriteAt(kBarLeftCol, row, p.status.bg, p.normal.bg, std::string(1, char(kBarLeft)));
    tk_.WriteAt(kBarRightCol, row, p.status.bg, p.normal.bg, std::string(1, char(kBarRight)));
  } else {
    tk_.WriteAt(kBarLeftCol, row, p.normal.fg, p.normal.bg, " ");
    tk_.WriteAt(kBarRightCol, row, p.normal.fg, p.normal.bg, " ");
  }
  tk_.WriteAt(kNumberCol, row, number.fg, number.bg,
              std::to_string(shown_number) + std::string(current ? 5 : 3, ' '));
  tk_.WriteAt(kLinesCol, row, text.fg, text.bg, std::to_string(e.LineCount()) + "    ");
  const ListTexts& shown = ShownTexts(entry);
  tk_.WriteAt(kFromCol, row, text.fg, text.bg,
              shown.from.substr(0, kFromShown) + std::string(current ? 2 : 3, ' '));
  tk_.WriteAt(kSubjectCol, row, text.fg, text.bg, shown.subject.substr(0, kSubjectShown));
  const bool color = ColorDisplay();
  // The marks are drawn last because column 11 lies in the line count's padding and column 6 in
  // the number's, which would blank them.
  if (e.delete_mark) {
    if (current) {
      tk_.WriteAt(kDeleteCol, row, color ? screen::kWhite : p.normal.bg, p.status.bg,
                  std::string(1, char(kDeleteMark)));
    } else {
      tk_.WriteAt(kDeleteCol, row, p.highlight.fg, p.highlight.bg, std::string(1, char(kDeleteMark)));
    }
  }
  if (e.read_flag == 0) {
    if (current) {
      tk_.WriteAt(kUnreadCol, row, color ? screen::kWhite : p.status.fg, p.status.bg,
                  std::string(1, char(kUnreadMark)));
    } else {
      tk_.WriteAt(kUnreadCol, row, p.highlight.fg, p.highlight.bg, std::string(1, char(kUnreadMark)));
    }
  }
}

void Mailer::DrawHeaderWindow() {
  const screen::Palette& p = palette();
  const MessageEntry& e = index_.Entry(position_.current);
  const ListTexts& shown = ShownTexts(position_.current);
  const int r = rows();
  // Padded to 77 from column 3, each line reaches column 79 and wipes a longer previous entry's
  // text.
  tk_.WriteAt(3, r - 6, p.normal.fg, p.normal.bg, Fit(e.date_text, kHeaderShown));
  tk_.WriteAt(3, r - 5, p.normal.fg, p.normal.bg, Fit(shown.from, kHeaderShown));
  tk_.WriteAt(3, r - 4, p.normal.fg, p.normal.bg, Fit(shown.subject, kHeaderShown));
}

void Mailer::DrawList() {
  const screen::Palette& p = palette();
  const int count = index_.MessageCount();
  // With no entry to draw, a notice replaces the list and the position is not corrected.
  if (count == 0) {
    DrawFrame();
    tk_.WriteAt(5, kFirstListRow, p.normal.fg, p.normal.bg, "No Mail for " + config_.user.str());
    return;
  }
  position_.page_size = PageSize();
  tk_.WriteAt(3, 3, p.normal.fg, p.normal.bg,
              count == 1 ? std::string("1 message      ") : std::to_string(count) + " messages     ");
  auto diagnostic_numbers = [&] {
    return std::to_string(position_.low) + " " + std::to_string(position_.high) + " " +
           std::to_string(position_.current) + "   ";
  };
  // Where the commands left the window, then twice where it is drawn.
  std::string diagnostic = diagnostic_ ? diagnostic_numbers() : "";
  CorrectPosition(position_, count);
  if (diagnostic_) {
    diagnostic += diagnostic_numbers() + diagnostic_numbers();
    tk_.WriteAt(5, 5, p.normal.fg, p.normal.bg, diagnostic);
  }
  int row = kFirstListRow;
  // With low 3 and high 7, rows 7 to 11 show entries 7 down to 3.
  for (int e = position_.high; e >= position_.low; --e, ++row) {
    DrawRow(e, row, e == position_.current);
  }
  if (config_.line_mode == 2) DrawHeaderWindow();
}

}  // namespace pelk::mail
