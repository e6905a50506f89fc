// Messages, error boxes, prompts and pull-down lists. Every box saves the
// cells it covers (in the text arena) and puts them back when it closes.

#include <algorithm>
#include <cctype>

#include "editor/screen/editor.h"

namespace pelk::editor {

namespace {

// OpenBox refuses a box while this many are already open. The callers then fall back: ShowError
// and Prompt write on the status line, and PullDownList returns 0.
constexpr int kMaxBoxes = 4;
// PasteIntoPrompt keeps type_ahead_ at no more than this many bytes in all.
constexpr size_t kTypeAheadMax = 100;
// Added to every error text, so its length also widens the error box.
constexpr std::string_view kPressEsc = " - Press <Esc>";
// Single-line frame characters of code page 437.
constexpr uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9,
                  kHorizontal = 0xC4, kVertical = 0xB3;

}  // namespace

// A box placed by the cursor has its row chosen again once per change of screen size. After that
// the column, width and height are clamped and the row is raised so the bottom edge is on screen.
// Example: on 25 rows, a box of height 3 at row 24 would end on row 26, so its row becomes 23.
void Editor::FitBox(PopUp& box) const {
  if (box.by_cursor && box.placed != resize_epoch_) box.row = BoxTopRow(box.height);
  box.placed = resize_epoch_;
  box.col = std::max(1, box.col);
  box.width = std::min(box.width, screen_cols_ - box.col + 1);
  box.height = std::min(box.height, screen_rows_);
  if (box.row + box.height - 1 > screen_rows_) box.row = std::max(1, screen_rows_ - box.height + 1);
}

// placed is set first so that FitBox keeps the row the caller just chose. On failure (four boxes
// open, width under 3 so no frame fits, or no arena space) nothing is allocated or counted.
bool Editor::OpenBox(PopUp& box) {
  box.placed = resize_epoch_;
  FitBox(box);
  if (open_boxes_ >= kMaxBoxes || box.width < 3) return false;
  // Two bytes per cell, the character and then the attribute: a 40×3 box saves 240 bytes.
  uint64_t bytes = uint64_t(box.width) * box.height * 2;
  box.saved = model_.heap().Allocate(bytes);
  if (box.saved == 0) return false;
  box.saved_bytes = bytes;
  box.epoch = resize_epoch_;
  uint8_t* out = model_.heap().Ptr(box.saved);
  const console::Screen& screen = console_.screen();
  for (int r = 0; r < box.height; ++r) {
    for (int c = 0; c < box.width; ++c) {
      console::Cell cell = screen.Get(box.col - 1 + c, box.row - 1 + r);
      *out++ = cell.ch;
      *out++ = cell.attr.value;
    }
  }
  ++open_boxes_;
  return true;
}

// Boxes that were never opened have saved == 0 and are left alone. The cells are put back only
// while the screen keeps the size the box was opened on.
void Editor::CloseBox(PopUp& box) {
  if (box.saved == 0) return;
  if (box.epoch == resize_epoch_) {
    const uint8_t* in = model_.heap().Ptr(box.saved);
    console::Screen& screen = console_.screen();
    for (int r = 0; r < box.height; ++r) {
      for (int c = 0; c < box.width; ++c, in += 2) {
        screen.Put(box.col - 1 + c, box.row - 1 + r, console::Cell{in[0], console::Attr(in[1])});
      }
    }
  }
  model_.heap().Free(box.saved, box.saved_bytes);
  box.saved = 0;
  --open_boxes_;
  if (box.epoch != resize_epoch_) {
    // The saved cells belong to the old screen: draw the windows afresh,
    // and a box still open under this one draws itself again.
    redraw_all_ = true;
    Paint();
  }
}

// The corner tests come after the edge tests, so they win at the four corners. Cells inside the
// frame are blanked.
void Editor::DrawFrame(const PopUp& box, uint8_t attr, std::string_view title) {
  console::Screen& screen = console_.screen();
  console::Attr a(attr);
  int x0 = box.col - 1, y0 = box.row - 1, x1 = x0 + box.width - 1, y1 = y0 + box.height - 1;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      uint8_t ch = ' ';
      if (y == y0 || y == y1) ch = kHorizontal;
      if (x == x0 || x == x1) ch = kVertical;
      if (y == y0 && x == x0) ch = kTopLeft;
      if (y == y0 && x == x1) ch = kTopRight;
      if (y == y1 && x == x0) ch = kBottomLeft;
      if (y == y1 && x == x1) ch = kBottomRight;
      screen.Put(x, y, console::Cell{ch, a});
    }
  }
  // The title starts after the top-left corner and is cut to width - 2, so it never covers the
  // top-right corner. A box 10 wide shows at most 8 title characters.
  title = title.substr(0, std::max(0, box.width - 2));
  for (size_t i = 0; i < title.size(); ++i) {
    screen.Put(x0 + 1 + static_cast<int>(i), y0, console::Cell{static_cast<uint8_t>(title[i]), a});
  }
}

// A box does not cover the cursor line: above it when there is room, else
// below it, else at the top. The cursor line is where the window's text
// cursor is; the terminal's cursor may still sit in a box just closed.
int Editor::BoxTopRow(int height) const {
  // For a file, the row is the window's text top plus win_row - 1. Otherwise the terminal cursor
  // is used, whose row counts from 0, hence the + 1. Example: cursor row 10 and height 3 give row
  // 7; cursor row 2 gives row 3, just below it.
  const EditWindow& w = windows_[cur_win_];
  int cursor_row = w.buffer && w.buffer->IsFile() ? TextTop(w) + w.buffer->win_row - 1
                                                  : console_.screen().cursor().row + 1;
  if (cursor_row - height >= 1) return cursor_row - height;
  if (cursor_row + height <= screen_rows_) return cursor_row + 1;
  return 1;
}

// The message goes over the current window's status row, or over its bottom row when StatusRow
// returns 0 for that window.
void Editor::ShowMessage(std::string_view text) {
  if (windows_.empty()) return;
  if (text.empty()) {  // the status line comes back at the next repaint
    message_shown_ = false;
    return;
  }
  const EditWindow& w = windows_[cur_win_];
  int row = StatusRow(w);
  if (row == 0) row = w.bottom;
  PutText(w.left, row, text, static_cast<uint8_t>(config_.MessageColor), w.Width());
  message_shown_ = true;
}

// The box is the text plus 2 for the frame, placed clear of the cursor line. If it cannot be
// opened, the text goes to the status line instead.
void Editor::ShowError(std::string_view text) {
  std::string line = std::string(text) + std::string(kPressEsc);
  PopUp box{1, BoxTopRow(3), static_cast<int>(line.size()) + 2, 3};
  box.by_cursor = true;
  bool boxed = OpenBox(box);
  if (config_.ErrorBeep) console_.Beep();
  // Every command but Escape is read and dropped. The box is fitted and drawn again on each pass,
  // so it stays on screen after a resize.
  do {
    if (boxed) {
      FitBox(box);
      DrawFrame(box, static_cast<uint8_t>(config_.ErrorColor), "");
      PutText(box.col + 1, box.row + 1, line, static_cast<uint8_t>(config_.ErrorColor), box.width - 2);
    } else {
      ShowMessage(line);
    }
  } while (KeyCommand() != Cmd::Escape);
  // redraw_all_ is set so the next repaint redraws what the box or the status message covered.
  if (boxed) CloseBox(box);
  message_shown_ = false;
  redraw_all_ = true;
}

void Editor::ShowFileAskedAbout() {
  if (!model_.current()) return;
  if (model_.global_quit()) {
    // The global commands ask file after file: each question goes over its
    // own file and name, not over the one just closed.
    message_shown_ = false;
    redraw_all_ = true;
    Paint();
  }
  // Alt-Y saves files that no window shows: name the one asked about.
  if (model_.current() != windows_[cur_win_].buffer) ShowMessage(model_.current()->name);
}

bool Editor::Confirm(std::string_view question) {
  ShowFileAskedAbout();
  return AskYesNo(question) == Answer::kYes;
}

// Row 0 places the list clear of the cursor line. Y and N choose at once. Any other way out of the
// list counts as kEscape.
Answer Editor::AskYesNo(std::string_view question) {
  int choice = PullDownList({"Yes", "No"}, 1, 0, question, "YN");
  if (choice == 1) return Answer::kYes;
  if (choice == 2) return Answer::kNo;
  return Answer::kEscape;
}

// The box is as wide as the widest of the title and the entries plus 2. It shows at most
// screen_rows_ - 2 entries plus the frame. With no entries, or when no box can open, 0 is returned
// without reading a key.
int Editor::PullDownList(const std::vector<std::string>& entries, int col, int row,
                         std::string_view title, std::string_view hot_letters, int selected) {
  if (entries.empty()) return 0;
  int count = static_cast<int>(entries.size());
  size_t widest = title.size();
  for (const std::string& e : entries) widest = std::max(widest, e.size());
  int height = std::min(count, screen_rows_ - 2) + 2;
  PopUp box{col, row > 0 ? row : BoxTopRow(height), static_cast<int>(widest) + 2, height};
  box.by_cursor = row <= 0;
  if (!OpenBox(box)) return 0;
  int visible = box.height - 2;
  int sel = std::clamp(selected, 1, count);
  int first = 1;
  // With hot letters, the typed key (upper-cased) chooses entry i + 1 when it equals
  // hot_letters[i], so only upper-case hot letters can match. Without hot letters, a first-letter
  // match is returned negative to mean "move there", and 0 means no match.
  auto choose_hot = [&](uint8_t ch) -> int {
    for (int i = 0; i < count; ++i) {
      if (!hot_letters.empty()) {
        if (i < static_cast<int>(hot_letters.size()) && std::toupper(ch) == hot_letters[i]) return i + 1;
      } else if (!entries[i].empty() && std::toupper(ch) == std::toupper(static_cast<uint8_t>(entries[i][0]))) {
        return -(i + 1);  // jump, do not choose
      }
    }
    return 0;
  };
  int result = -1;
  while (result < 0) {
    FitBox(box);
    visible = box.height - 2;
    // Keeps sel inside the visible window of entries. Example: visible 5, sel 8 and first 1 give
    // clamp(1, 4, 8) = 4, so entries 4 to 8 are shown.
    first = std::clamp(first, std::max(1, sel - visible + 1), sel);
    DrawFrame(box, static_cast<uint8_t>(config_.MenuColor), title);
    for (int i = 0; i < visible && first + i <= count; ++i) {
      int n = first + i;
      uint8_t attr = static_cast<uint8_t>(n == sel ? config_.MenuSelectColor : config_.MenuColor);
      PutText(box.col + 1, box.row + 1 + i, entries[n - 1], attr, box.width - 2);
    }
    console_.screen().cursor().visible = false;
    Cmd cmd = ReadCommand();
    last_list_cmd_ = cmd;
    switch (cmd) {
      // Up and down wrap around the ends of the list.
      case Cmd::CursorDown: sel = sel == count ? 1 : sel + 1; break;
      case Cmd::CursorUp: sel = sel == 1 ? count : sel - 1; break;
      case Cmd::BegFile: case Cmd::BegLine: case Cmd::BegScreen: sel = 1; break;
      case Cmd::EndFile: case Cmd::EndLine: case Cmd::EndScreen: sel = count; break;
      case Cmd::PageDown: sel = std::min(count, sel + visible); break;
      case Cmd::PageUp: sel = std::max(1, sel - visible); break;
      case Cmd::CReturn: result = sel; break;
      case Cmd::Escape: result = 0; break;
      // Left and right leave only untitled lists. The caller then finds the leaving command in
      // last_list_cmd_.
      case Cmd::CursorLeft: case Cmd::CursorRight:
        if (title.empty()) result = 0;
        break;
      case Cmd::InsertChar: {
        // Space steps down like CursorDown, wrapping to the first entry.
        if (typed_char_ == ' ') {
          sel = sel == count ? 1 : sel + 1;
          break;
        }
        int hit = choose_hot(typed_char_);
        if (hit > 0) result = hit;
        if (hit < 0) sel = -hit;
        break;
      }
      default: break;
    }
  }
  CloseBox(box);
  // The cursor was hidden while the list was drawn; it is shown again on the way out.
  console_.screen().cursor().visible = true;
  return result;
}

namespace {

// The answer being typed at a prompt.
struct AnswerField {
  std::string text;
  int pos = 0;
  // The cursor starts at the end of the default text.
  bool fresh = true;  // the default is still untouched: typing replaces it
  bool insert = true;
  int max_length = 0;
  bool digits_only = false;

  // A non-digit is refused before fresh is looked at, so a refused key leaves the default text in
  // place. When the text is full, inserting (or typing past the end) drops the character.
  // Overwrite inside the text replaces one character.
  void Type(char ch) {
    if (digits_only && !std::isdigit(static_cast<unsigned char>(ch))) return;
    if (fresh) {
      text.clear();
      pos = 0;
    }
    if (insert || pos >= static_cast<int>(text.size())) {
      if (static_cast<int>(text.size()) < max_length) text.insert(pos++, 1, ch);
    } else {
      text[pos++] = ch;
    }
  }

  // Applies an editing command; false when the command is not one.
  bool Edit(Cmd cmd) {
    // Any command handled here ends freshness, so typing afterwards edits the default instead of
    // replacing it. Commands that are not edits leave fresh as it was.
    int len = static_cast<int>(text.size());
    switch (cmd) {
      case Cmd::BegLine: pos = 0; break;
      case Cmd::EndLine: pos = len; break;
      case Cmd::CursorLeft: pos = std::max(0, pos - 1); break;
      case Cmd::CursorRight: pos = std::min(len, pos + 1); break;
      case Cmd::Backspace:
        if (pos > 0) text.erase(--pos, 1);
        break;
      case Cmd::DelCh:
        if (pos < len) text.erase(pos, 1);
        break;
      case Cmd::DelLine: text.clear(); pos = 0; break;
      case Cmd::DelToEol: text.erase(pos); break;
      case Cmd::ToggleInsert: insert = !insert; break;
      default: return false;
    }
    fresh = false;
    return true;
  }
};

}  // namespace

void Editor::DrawPrompt(const PopUp& box, bool boxed, std::string_view question, const std::string& text,
                        int pos) {
  // Boxed, the field is the box interior. On the status line it is the window width less the
  // question and a space, at least 1.
  int field = boxed ? box.width - 2 : std::max(1, CurWidth() - static_cast<int>(question.size()) - 1);
  // Scrolls so the cursor stays in the field. Example: field 10 and pos 15 give scroll 6, and the
  // cursor sits in the field's last column.
  int scroll = std::max(0, pos - field + 1);
  std::string shown = text.substr(std::min<size_t>(scroll, text.size()));
  console::Cursor& cursor = console_.screen().cursor();
  if (boxed) {
    DrawFrame(box, static_cast<uint8_t>(config_.BoxColor), question);
    PutText(box.col + 1, box.row + 1, shown, static_cast<uint8_t>(config_.MessageColor), field);
    // The cursor counts from 0, so box.col is the first column inside the frame and box.row is the
    // box's middle row.
    cursor.col = box.col + pos - scroll;
    cursor.row = box.row;
    return;
  }
  ShowMessage(std::string(question) + " " + shown);
  const EditWindow& w = windows_[cur_win_];
  cursor.col = w.left - 1 + static_cast<int>(question.size()) + 1 + pos - scroll;
  cursor.row = (StatusRow(w) ? StatusRow(w) : w.bottom) - 1;
}

void Editor::PasteIntoPrompt() {
  // Only the first line of the scrap buffer named "++sys1++" is pasted, and it is queued as typed
  // keys.
  TextBuffer* scrap = model_.BufferById(model_.FindBuffer("++sys1++"));
  if (!scrap || scrap->count == 0) return;
  std::string_view text = model_.NodeText(model_.NextNode(scrap->head));
  // Appends only what room is left under kTypeAheadMax. With 90 bytes already queued, at most 10
  // more are added.
  type_ahead_.append(text.substr(0, kTypeAheadMax - std::min(kTypeAheadMax, type_ahead_.size())));
}

std::optional<std::string> Editor::Prompt(std::string_view question, std::string_view initial,
                                          int max_length, bool digits_only) {
  // The box is the longer of the question and max_length, plus 3, and no wider than the screen. A
  // question of 20 with max_length 64 gives 67.
  int width = std::min<int>(std::max<int>(question.size(), max_length) + 3, screen_cols_);
  PopUp box{1, BoxTopRow(3), width, 3};
  box.by_cursor = true;
  bool boxed = OpenBox(box);
  AnswerField field;
  // The default is cut to max_length.
  field.text = std::string(initial.substr(0, max_length));
  field.pos = static_cast<int>(field.text.size());
  field.max_length = max_length;
  field.digits_only = digits_only;
  std::optional<std::string> result;
  for (bool done = false; !done;) {
    if (boxed) FitBox(box);
    DrawPrompt(box, boxed, question, field.text, field.pos);
    Cmd cmd = ReadCommand();
    // Enter returns the text even when it is empty. Escape leaves result as nullopt.
    if (cmd == Cmd::CReturn) {
      result = field.text;
      done = true;
    } else if (cmd == Cmd::Escape) {
      done = true;
    } else if (cmd == Cmd::InsertChar) {
      field.Type(static_cast<char>(typed_char_));
      // This runs even after a refused non-digit, so the next digit is inserted into the default
      // text rather than replacing it.
      field.fresh = false;
    } else if (cmd == Cmd::Paste) {
      PasteIntoPrompt();
    } else if (cmd == Cmd::TypeFilename) {
      TypeFilename();
    } else {
      // Commands that are neither answers nor edits are ignored.
      field.Edit(cmd);
    }
  }
  if (boxed) CloseBox(box);
  message_shown_ = false;
  redraw_all_ = true;
  return result;
}

}  // namespace pelk::editor
