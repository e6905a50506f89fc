#include "screen/read_line.h"

#include <algorithm>

#include "platform/toolkit/key_codes.h"
#include "platform/toolkit/toolkit.h"

namespace pelk::screen {

namespace tkc = toolkit;

namespace {

// Mouse reports other than the two sideways moves and the left click are
// ignored, like the function keys and the keys from F1 up.
constexpr int kFirstMouseCode = 128;
constexpr int kLastMouseCode = 135;
constexpr int kFirstIgnoredExtended = tkc::kF1;

// The text being edited: positions count from 1 as the cursor does, and the
// cursor runs from 1 to length + 1 but never past the maximum.
class LineBuffer {
 public:
  LineBuffer(const std::string& text, int maximum)
      : max_(std::clamp(maximum, 1, kReadLineLimit)) {
    text_ = text.substr(0, static_cast<std::size_t>(max_));
    cursor_ = std::min(Length() + 1, max_);
  }

  const std::string& text() const { return text_; }
  int cursor() const { return cursor_; }
  bool insert() const { return insert_; }
  int Length() const { return static_cast<int>(text_.size()); }

  /// Acts on one key; true for a key that ends the field.
  bool Apply(tkc::KeyInput key) {
    const int code = key.code;
    if (key.character) {
      if (code == tkc::kEnter || code == tkc::kEsc) return true;
      if (code == tkc::kBackspace) return Backspace(), false;
      if (code == tkc::kTab) return false;
      Type(static_cast<char>(code));
      return false;
    }
    if (code == tkc::kF10 || code == tkc::kLeftClick) return true;
    if (code == tkc::kDel) Delete();
    else if (code == tkc::kIns) insert_ = !insert_;
    else if (code == tkc::kHome) cursor_ = 1;
    else if (code == tkc::kEnd) cursor_ = std::min(Length() + 1, max_);
    else if (code == tkc::kLeft || code == tkc::kMouseLeft) cursor_ = std::max(1, cursor_ - 1);
    else if (code == tkc::kRight || code == tkc::kMouseRight) Right();
    else if (code == tkc::kShiftTab || (code >= kFirstMouseCode && code <= kLastMouseCode) ||
             code >= kFirstIgnoredExtended) {
      // ignored
    } else {
      Type(static_cast<char>(code));  // the Alt combinations between 136 and 186
    }
    return false;
  }

 private:
  std::size_t At() const { return static_cast<std::size_t>(cursor_ - 1); }

  void Type(char ch) {
    if (insert_) {
      text_.insert(At(), 1, ch);
      if (Length() > max_) text_.resize(static_cast<std::size_t>(max_));
    } else if (cursor_ <= Length()) {
      text_[At()] = ch;
    } else {
      text_.push_back(ch);
    }
    if (cursor_ < max_) ++cursor_;
  }
  void Backspace() {
    if (cursor_ == 1) return;
    --cursor_;
    text_.erase(At(), 1);
  }
  void Delete() {
    if (cursor_ <= Length()) text_.erase(At(), 1);
  }
  void Right() {
    if (cursor_ <= Length() && cursor_ < max_) ++cursor_;
  }

  int max_;
  std::string text_;
  int cursor_ = 1;
  bool insert_ = false;
};

// The first text position shown: 1 while the cursor is within the first
// width - 1 cells, else far enough on that the cursor is the last one shown.
int FirstVisible(int cursor, int width) { return std::max(1, cursor - (width - 1) + 1); }

void Show(tkc::Toolkit& tk, int col, int row, int width, int fg, int bg, const LineBuffer& line) {
  const int shown = width - 1;
  const int first = FirstVisible(line.cursor(), width);
  std::string cells(static_cast<std::size_t>(width), kFillChar);
  for (int i = 0; i < shown; ++i) {
    const int pos = first + i;
    if (pos <= line.Length()) cells[static_cast<std::size_t>(i)] = line.text()[pos - 1];
  }
  if (first > 1) cells.front() = kScrolledLeft;
  if (line.Length() > first + shown - 1) cells.back() = kMoreRight;
  tk.WriteAt(col, row, fg, bg, cells);
  tk.GotoXY(col + line.cursor() - first, row);
  tk.CursorOn(line.insert() ? console::CursorShape::kBlock : console::CursorShape::kUnderline);
}

}  // namespace

int ReadLine(toolkit::Toolkit& tk, int col, int row, int width, int maximum, int fg, int bg,
             std::string& text) {
  width = std::max(width, 2);
  LineBuffer line(text, maximum);
  int key = 0;
  int rows = tk.Rows();
  toolkit::RedrawOnResize follow(tk, [&] {
    row = toolkit::FollowRow(row, rows, tk.Rows());
    rows = tk.Rows();
    Show(tk, col, row, width, fg, bg, line);
  });
  for (;;) {
    Show(tk, col, row, width, fg, bg, line);
    tkc::KeyInput input = tk.ReadInput();
    key = input.code;
    if (line.Apply(input)) break;
  }
  text = line.text();
  return key;
}

}  // namespace pelk::screen
