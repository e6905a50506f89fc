/*
 * Shows the files matching a DOS mask in a framed box and lets the user pick one with the keyboard
 * or the mouse. PickMailFile builds a Picker, which splits the mask into a folder and a pattern,
 * reads and sorts the entries, then loops on keys until Enter, Esc or a mouse click ends it. The
 * entries stay in sort order; descending_ only reverses the view through Shown, and highlight_ and
 * first_row_ both count in that shown order. While the list is empty the loop shows a name box
 * instead, which can end the picker or reload the list from a new mask. The screen copied at
 * construction is put back before Run returns.
 */
#include "mail/picker/mail_file_picker.h"

#include <algorithm>
#include <vector>

#include "mail/picker/mail_file_list.h"
#include "platform/dos/paths.h"
#include "platform/toolkit/input_field.h"
#include "platform/toolkit/key_codes.h"
#include "screen/palette.h"

namespace pelk::mail {

namespace {

namespace k = toolkit;
using toolkit::Colors;

// The number of visible list rows, and also the step that PgUp and PgDn move by.
constexpr int kListRows = 12;
constexpr int kLongWidth = 54;
constexpr int kShortWidth = 71;
constexpr int kShortColumns = 5;
// Five cells of 14 columns fill the 70 columns inside a short box of kShortWidth.
constexpr int kCellWidth = 14;
constexpr int kCtrlHome = k::Extended(0x77);
constexpr int kCtrlEnd = k::Extended(0x75);
constexpr char kLeftArrow = 17;
constexpr char kRightArrow = 16;
constexpr char kEnterCorner = static_cast<char>(217);
constexpr int kLeftArrowCol = 22;
constexpr int kRightArrowCol = 58;
constexpr int kHelpWidth = 55;
constexpr int kHelpHeight = 14;
constexpr int kNameBoxWidth = 55;
// The 53 columns inside a name box of kNameBoxWidth.
constexpr int kNameLength = 53;

struct PickerColors {
  Colors frame, title, entry, directory, highlight;
};
constexpr PickerColors kColourPicker{{screen::kBlue, screen::kLightGray}, {screen::kWhite, screen::kLightGray},
                                     {screen::kBlue, screen::kLightGray}, {screen::kYellow, screen::kLightGray},
                                     {screen::kYellow, screen::kRed}};
// Every monochrome part except the highlight uses the same colours, so the highlighted cell is the
// only one that stands out.
constexpr PickerColors kMonoPicker{{screen::kWhite, screen::kBlack}, {screen::kWhite, screen::kBlack},
                                   {screen::kWhite, screen::kBlack}, {screen::kWhite, screen::kBlack},
                                   {screen::kBlack, screen::kLightGray}};

// The sort help box's lines: the key, then what it does.
struct SortHelpLine {
  const char* key;
  const char* text;
};
constexpr SortHelpLine kSortHelp[] = {
    {"Alt-D", "sort in native DOS order"},
    {"Alt-N", "sort alphabetically by file Name"},
    {"Alt-E", "sort alphabetically by file Extension"},
    {"Alt-S", "sort by file Size"},
    {"Alt-T", "sort by date/Time of file"},
    {"Alt-O", "sort in ascending or descending Order"},
};

struct SortKeyName {
  int key;
  SortKey sort;
  const char* shown;
};
// Each shown name starts with a space, which gives the help box's " Current: " line two spaces
// before the key name. Alt-O is not listed here because ChangeOrder tests for it first.
constexpr SortKeyName kSortKeys[] = {
    {k::AltLetter('D'), SortKey::kDosOrder, " DOS"}, {k::AltLetter('N'), SortKey::kName, " NAME"},
    {k::AltLetter('E'), SortKey::kExtension, " EXT"}, {k::AltLetter('S'), SortKey::kSize, " SIZE"},
    {k::AltLetter('T'), SortKey::kTime, " TIME"},
};

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// The mask's folder (ending in a separator, or a drive alone) and pattern.
void SplitMask(std::string_view mask, std::string* directory, std::string* pattern) {
  // "Z:\MAIL\1A\*.MSG" gives "Z:\MAIL\1A\" and "*.MSG"; "C:*.MSG" gives "C:" and "*.MSG"; a bare
  // "*.MSG" takes the current directory as its folder.
  const std::size_t sep = mask.find_last_of("\\/");
  if (sep != std::string_view::npos) {
    *directory = mask.substr(0, sep + 1);
    *pattern = mask.substr(sep + 1);
  } else if (mask.size() >= 2 && mask[1] == ':') {
    *directory = mask.substr(0, 2);
    *pattern = mask.substr(2);
  } else {
    *directory = dos::GetCurrentDirectory();
    // The separator is added so that directory + pattern joins into a path.
    if (!directory->empty() && !IsSeparator(directory->back())) *directory += '\\';
    *pattern = mask;
  }
  // A mask that ends in a separator lists every file.
  if (pattern->empty()) *pattern = "*.*";
}

class Picker {
 public:
  Picker(toolkit::Toolkit& tk, std::string_view mask, int top)
      : tk_(tk), colors_(tk.ColorDisplay() ? kColourPicker : kMonoPicker), top_(top), saved_(tk.CopyScreen()) {
    SplitMask(mask, &directory_, &pattern_);
  }

  PickOutcome Run() {
    const console::Cursor cursor = tk_.screen().cursor();
    tk_.CursorOff();
    DrawBox();
    Load();
    PickOutcome out;
    for (bool done = false; !done;) {
      // An empty list has nothing for Enter to choose, so each pass shows the name box instead.
      // This repeats until a name ends the picker or a new mask loads some entries.
      done = entries_.empty() ? AskName(&out) : HandleKey(tk_.ReadKey(), &out);
    }
    tk_.PutBack(saved_);
    tk_.screen().cursor() = cursor;
    return out;
  }

 private:
  // ---- Geometry ----
  int Width() const { return long_mode_ ? kLongWidth : kShortWidth; }
  // The box is centred on 80 columns: long mode spans columns 13 to 67, short mode 4 to 75.
  int Left() const { return (80 - Width()) / 2; }
  int Right() const { return Left() + Width(); }
  // With top_ 6 the bottom border is on row 23; with top_ 11 on 50 rows it is on row 28. The min
  // keeps the border on the screen.
  int Bottom() const { return std::min(top_ + 17, tk_.Rows()); }
  int ListTop() const { return top_ + 5; }
  // With top_ 6 on 25 rows this is 23 - 11 = 12 rows; the clamp keeps it between 0 and kListRows.
  int ListRows() const { return std::clamp(Bottom() - ListTop(), 0, kListRows); }
  int PerRow() const { return long_mode_ ? 1 : kShortColumns; }
  int Count() const { return static_cast<int>(entries_.size()); }
  int LastRow() const { return Count() == 0 ? 0 : (Count() - 1) / PerRow(); }
  const MailFileEntry& Shown(int i) const {
    // Maps a shown index to a stored one. With three entries in descending order, shown index 0 is
    // entries_[2].
    return entries_[static_cast<std::size_t>(descending_ ? Count() - 1 - i : i)];
  }

  void Write(int col, int row, Colors c, std::string_view text) { tk_.WriteAt(col, row, c.fg, c.bg, text); }
  void ListMessage(std::string_view text) {
    tk_.Fill(Left() + 1, ListTop(), Right() - 1, ListTop() + ListRows() - 1, colors_.entry.fg, colors_.entry.bg, ' ');
    Write(Left() + 2, ListTop(), colors_.title, text);
    tk_.Present();
  }

  // ---- Drawing ----
  void DrawBox() {
    const Colors f = colors_.frame;
    tk_.DrawBox(Left(), top_, Right(), Bottom(), f.fg, f.bg, toolkit::BoxStyle::kDouble, true);
    tk_.Fill(Left() + 1, top_ + 4, Right() - 1, top_ + 4, f.fg, f.bg, 196);
    Write(Left(), top_ + 4, f, std::string(1, static_cast<char>(199)));
    Write(Right(), top_ + 4, f, std::string(1, static_cast<char>(182)));
    if (!tk_.ColorDisplay()) {
      tk_.WriteCentered(Bottom(), f.fg, f.bg, " Make selection or [ESC] to cancel ");
      return;
    }
    // This text has one more space at each end than the monochrome one, and the arrows at
    // kLeftArrowCol and kRightArrowCol land on those outermost spaces.
    tk_.WriteCentered(Bottom(), f.fg, f.bg, "  Make selection or [ESC] to cancel  ");
    Write(kLeftArrowCol, Bottom(), f, std::string(1, kLeftArrow));
    Write(kRightArrowCol, Bottom(), f, std::string(1, kRightArrow));
  }

  void DrawHeader() {
    const int row = top_ + 1;
    tk_.Fill(Left() + 1, row, Right() - 1, top_ + 3, colors_.entry.fg, colors_.entry.bg, ' ');
    Write(Left() + 2, row, colors_.title, "Mailfiles");
    Write(Left() + Width() / 2 - 4, row, colors_.title, std::string{kLeftArrow, kEnterCorner});
    Write(Left() + Width() / 2 - 2, row, colors_.entry, "Select");
    Write(Right() - 13, row, colors_.title, "Space");
    Write(Right() - 7, row, colors_.entry, "Toggle");
    std::string where = directory_ + pattern_;
    const std::size_t room = static_cast<std::size_t>(Width() - 3);
    // Keeps the tail of the path and marks the cut. In long mode room is 51, so a 60-character
    // path shows as the arrow plus its last 50 characters.
    if (where.size() > room) where = std::string(1, kLeftArrow) + where.substr(where.size() - room + 1);
    Write(Left() + 2, row + 1, colors_.entry, where);
    Write(Left() + 2, row + 2, colors_.entry, "Matching files: " + std::to_string(Count()));
    const std::string total = "Total bytes: " + std::to_string(total_);
    // Right-aligned one column inside the frame: with Right() 67 and a 16-character text, the text
    // starts at column 50.
    Write(Right() - 1 - static_cast<int>(total.size()), row + 2, colors_.entry, total);
  }

  void DrawList() {
    const Colors e = colors_.entry;
    tk_.Fill(Left() + 1, ListTop(), Right() - 1, ListTop() + ListRows() - 1, e.fg, e.bg, ' ');
    if (Count() == 0) {
      Write(Left() + 2, ListTop(), e, "No Mail files ... ");
      return;
    }
    for (int r = 0; r < ListRows(); ++r) {
      for (int c = 0; c < PerRow(); ++c) {
        const int i = (first_row_ + r) * PerRow() + c;
        // Cells are filled in index order, so the first index past the end leaves nothing further
        // to draw.
        if (i >= Count()) return;
        const MailFileEntry& entry = Shown(i);
        // The highlight colour takes precedence over the directory colour.
        const Colors colors = i == highlight_ ? colors_.highlight : entry.IsDirectory() ? colors_.directory : e;
        const std::string text = long_mode_ ? LongLine(entry) : ShortCell(entry);
        // Each cell is kCellWidth columns to the right of the one before. The cut to Width() - 1
        // keeps a long line inside the frame.
        Write(Left() + 1 + c * kCellWidth, ListTop() + r, colors, text.substr(0, static_cast<std::size_t>(Width() - 1)));
      }
    }
  }

  void Redraw() {
    // Restoring the saved screen first matters when Space changes the width; otherwise the
    // narrower long box would leave the short box's frame behind.
    tk_.PutBack(saved_);
    DrawBox();
    DrawHeader();
    KeepVisible();
    DrawList();
  }

  // ---- The list ----
  void Load() {
    ListMessage("Reading files");
    // The header is drawn before Sort because it needs the count and the byte total, while the
    // sort message takes over the list area.
    entries_ = ReadMailFiles(directory_ + pattern_);
    total_ = 0;
    for (const MailFileEntry& entry : entries_) total_ += entry.size;
    DrawHeader();
    Sort();
  }

  void Sort() {
    // No message is shown for DOS order.
    if (key_ != SortKey::kDosOrder) ListMessage("Sorting files");
    SortMailFiles(entries_, key_);
    // After any sort, the first shown entry is highlighted.
    highlight_ = 0;
    first_row_ = 0;
    DrawList();
  }

  void KeepVisible() {
    const int row = highlight_ / PerRow();
    if (row < first_row_) first_row_ = row;
    // Scrolls just enough to show the highlight. With 12 rows, a highlight on row 20 and
    // first_row_ 0, first_row_ becomes 9.
    if (row >= first_row_ + ListRows()) first_row_ = row - ListRows() + 1;
    // Keeps the last page full: 30 entries in long mode on 12 rows limit first_row_ to 18.
    first_row_ = std::clamp(first_row_, 0, std::max(0, LastRow() - ListRows() + 1));
  }

  // ---- Keys ----
  bool HandleKey(int key, PickOutcome* out) {
    if (key == k::kEnter || key == k::kLeftClick) {
      *out = {kPickChosen, directory_ + Shown(highlight_).FileName()};
      return true;
    }
    if (key == k::kEsc || key == k::kRightClick) {
      *out = {kPickCancelled, ""};
      return true;
    }
    if (key == ' ') {
      long_mode_ = !long_mode_;
      Redraw();
    } else if (key == k::kF1) {
      ShowSortHelp();
    } else if (!ChangeOrder(key)) {
      Move(key);
    }
    // Every key that does not end the picker scrolls to the highlight and redraws the list, which
    // also repaints the list after the help box closes.
    KeepVisible();
    DrawList();
    return false;
  }

  bool ChangeOrder(int key) {
    // Alt-O only reverses the view; nothing is sorted again.
    if (key == k::AltLetter('O')) {
      descending_ = !descending_;
      highlight_ = 0;
      first_row_ = 0;
      return true;
    }
    for (const SortKeyName& sort : kSortKeys) {
      if (sort.key != key) continue;
      // Pressing the current key again sorts nothing and leaves the highlight where it is, but the
      // key is still used up.
      if (sort.sort != key_) {
        key_ = sort.sort;
        Sort();
      }
      return true;
    }
    return false;
  }

  void Move(int key) {
    const int per = PerRow();
    const int last = Count() - 1;
    int& h = highlight_;
    // The first index of the highlight's row. With 5 per row and h 17 it is 15; in long mode it is
    // h itself.
    const int row_start = h - h % per;
    if (key == k::kUp || key == k::kMouseUp) {
      if (h - per >= 0) h -= per;
    } else if (key == k::kDown || key == k::kMouseDown) {
      // Down moves only when a row lies below, and lands on the last entry if that row is short.
      // With 23 entries, h 19 becomes 22.
      if (h / per < LastRow()) h = std::min(h + per, last);
    } else if (key == k::kLeft) {
      h = std::max(h - 1, 0);
    } else if (key == k::kRight) {
      h = std::min(h + 1, last);
    } else if (key == k::kMouseLeft && !long_mode_) {
      if (h > row_start) --h;
    } else if (key == k::kMouseRight && !long_mode_) {
      if (h + 1 < row_start + per && h < last) ++h;
    } else if (key == k::kHome) {
      // In long mode Home and End go to the ends of the whole list; in short mode they go to the
      // ends of the current row.
      h = long_mode_ ? 0 : row_start;
    } else if (key == k::kEnd) {
      h = long_mode_ ? last : std::min(row_start + per - 1, last);
    } else if (key == k::kPgUp) {
      h = std::max(h - kListRows * per, 0);
      // The view moves a page along with the highlight, and the clamp below limits it. With 30
      // entries, PgDn from 0 gives h 12 and first_row_ 12; a second PgDn gives h 24 and first_row_
      // 24, which is clamped to 18.
      first_row_ -= kListRows;
    } else if (key == k::kPgDn) {
      h = std::min(h + kListRows * per, last);
      first_row_ += kListRows;
    } else if (key == kCtrlHome) {
      h = 0;
    } else if (key == kCtrlEnd) {
      h = last;
    }
    first_row_ = std::clamp(first_row_, 0, std::max(0, LastRow() - ListRows() + 1));
  }

  // ---- Boxes ----
  void ShowSortHelp() {
    const console::Screen covered = tk_.CopyScreen();
    const int x = Left() > 25 ? 11 : Left();
    // Keeps the 14-row help box on the screen; on 25 rows it starts no lower than row 12.
    const int y = std::min(top_, tk_.Rows() - kHelpHeight + 1);
    const Colors f = colors_.frame;
    tk_.DrawBox(x, y, x + kHelpWidth - 1, y + kHelpHeight - 1, f.fg, f.bg, toolkit::BoxStyle::kDouble, true);
    tk_.WriteCenteredBetween(x, x + kHelpWidth - 1, y, colors_.title.fg, colors_.title.bg, " press any key ... ");
    int row = y + 1;
    for (const SortHelpLine& line : kSortHelp) {
      Write(x + 3, row, colors_.title, line.key);
      Write(x + 11, row++, colors_.entry, line.text);
    }
    std::string current = " Current: ";
    for (const SortKeyName& sort : kSortKeys) {
      if (sort.sort == key_) current += sort.shown;
    }
    current += descending_ ? " in DESCENDING order" : " in ASCENDING order";
    current += " (not zoomed) ";
    tk_.WriteCenteredBetween(x, x + kHelpWidth - 1, y + kHelpHeight - 1, f.fg, f.bg, current);
    (void)tk_.ReadKey();
    tk_.PutBack(covered);
  }

  // The empty list's name box; true when the picker ends.
  bool AskName(PickOutcome* out) {
    const console::Screen covered = tk_.CopyScreen();
    const int x = Left();
    const Colors f = colors_.frame;
    // A three-row box over the top of the picker's box.
    tk_.DrawBox(x, top_, x + kNameBoxWidth - 1, top_ + 2, f.fg, f.bg, toolkit::BoxStyle::kDouble, true);
    tk_.WriteCenteredBetween(x, x + kNameBoxWidth - 1, top_, colors_.title.fg, colors_.title.bg,
                             "  No files  - enter filename  ");
    tk_.CursorOn();
    toolkit::FieldResult typed =
        toolkit::InputField(tk_, x + 1, top_ + 1, colors_.highlight.fg, colors_.highlight.bg, "", kNameLength);
    tk_.CursorOff();
    tk_.PutBack(covered);
    const std::string name = typed.value;
    if (name.empty()) {
      *out = {kPickNoName, ""};
      return true;
    }
    // A wildcard or a trailing separator is read as a new mask. If that mask also matches nothing,
    // Run shows this box again.
    if (name.find_first_of("*?") != std::string::npos || IsSeparator(name.back())) {
      SplitMask(name, &directory_, &pattern_);
      Load();
      return false;
    }
    // A name with a drive or a folder but no wildcard is refused. entries_ is still empty, so Run
    // asks again.
    if (name.find_first_of(":\\/") != std::string::npos) return false;  // asked again
    *out = {kPickChosen, name};
    return true;
  }

  toolkit::Toolkit& tk_;
  // Refers to one of the two constexpr colour sets.
  const PickerColors& colors_;
  const int top_;
  const console::Screen saved_;
  std::string directory_, pattern_;
  std::vector<MailFileEntry> entries_;
  std::uint64_t total_ = 0;
  // The time key together with descending_ lists the newest file first.
  SortKey key_ = SortKey::kTime;
  bool descending_ = true;
  bool long_mode_ = true;
  int highlight_ = 0;  // in the order shown
  int first_row_ = 0;  // the list row shown first
};

}  // namespace

PickOutcome PickMailFile(toolkit::Toolkit& tk, std::string_view mask, int top_row) {
  // The Picker exists only for this call.
  return Picker(tk, mask, top_row).Run();
}

}  // namespace pelk::mail
