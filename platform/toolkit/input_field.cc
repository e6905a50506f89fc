/*
 * Runs a one-line edit field on the toolkit screen. FieldText holds the text, the cursor and the
 * insert mode, and turns each key into an edit. Edit loops: it draws the field, reads a key, and
 * applies it until a key ends the field. It then puts back the starting value unless the field was
 * taken, redraws it, and restores the cursor saved at the start. InputField and PromptChar only
 * set the colours, the column and the upper-case rule before calling Edit.
 */
#include "platform/toolkit/input_field.h"

#include <algorithm>

#include "platform/toolkit/key_codes.h"

namespace pelk::toolkit {

namespace {

// The text being edited. The cursor runs from 0 to the text's length; on a
// full field it may stand after the last character, which it shows on.
class FieldText {
 public:
  // A negative maximum counts as 0. The start text is cut to the maximum, and the cursor begins
  // just after it.
  FieldText(std::string_view start, int max_length, bool upper)
      : max_(std::max(0, max_length)), upper_(upper) {
    text_ = std::string(start.substr(0, static_cast<size_t>(max_)));
    cursor_ = Length();
  }

  const std::string& text() const { return text_; }
  bool insert() const { return insert_; }
  /// The cell the cursor shows on, from 0.
  int ShownCursor() const { return std::min(cursor_, std::max(0, max_ - 1)); }

  /// Edits by one key; true when the key ends the field.
  bool Apply(KeyInput key) {
    if (key.code == kEnter || key.code == kEsc) return true;
    // Clicks end the field only as mouse codes, because a typed character 132 or 133 carries the
    // same code and must stay text.
    if (!key.character && (key.code == kLeftClick || key.code == kRightClick)) return true;
    // Every non-character code goes to Move, which ignores the codes it has no case for.
    if (!key.character) {
      Move(key.code);
    } else if (key.code == kBackspace) {
      Backspace();
    } else if (key.code >= ' ' && key.code != 127) {
      // Codes from 32 up, except 127, are typed as text, including the characters 128-255.
      Type(key.code);
    }
    return false;
  }

 private:
  int Length() const { return static_cast<int>(text_.size()); }

  void Type(int code) {
    // A field of no cells takes nothing; this check also keeps max_ - 1 below from going negative.
    if (max_ == 0) return;
    char ch = static_cast<char>(code);
    if (upper_ && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    // A cursor standing after a full field writes on the last cell. For example, with max 5 and
    // cursor 5, `at` is 4.
    int at = std::min(cursor_, max_ - 1);
    if (insert_) {
      text_.insert(static_cast<size_t>(at), 1, ch);
      // Inserting into a full field pushes the last character out.
      if (Length() > max_) text_.resize(static_cast<size_t>(max_));
    } else if (at < Length()) {
      text_[static_cast<size_t>(at)] = ch;
    } else {
      text_.push_back(ch);
    }
    // The cursor may reach max_, one past the last cell, which ShownCursor then draws on that last
    // cell.
    cursor_ = std::min(at + 1, max_);
  }

  void Backspace() {
    if (cursor_ == 0) return;
    // The cursor steps back first, so the character before it is removed.
    text_.erase(static_cast<size_t>(--cursor_), 1);
  }

  void Move(int code) {
    switch (code) {
      case kDel:
        if (cursor_ < Length()) text_.erase(static_cast<size_t>(cursor_), 1);
        break;
      case kIns:
        insert_ = !insert_;
        break;
      case kHome:
        cursor_ = 0;
        break;
      case kEnd:
        cursor_ = Length();
        break;
      case kLeft:
      case kMouseLeft:
        // From past the end of a full field the cursor already shows on the
        // last cell: one step left should be seen to move.
        cursor_ = std::max(0, std::min(cursor_, max_ - 1) - 1);
        break;
      case kRight:
      case kMouseRight:
        // Right stops at the end of the text rather than the field's width, so no gap can open
        // inside the text.
        cursor_ = std::min(cursor_ + 1, Length());
        break;
    }
  }

  std::string text_;
  int max_;
  bool upper_;
  int cursor_ = 0;
  bool insert_ = false;
};

// The text is padded with blanks or cut to the field's width, so the whole field is always
// repainted.
void Show(Toolkit& tk, int col, int row, int fg, int bg, const std::string& text, int width) {
  std::string shown = text;
  shown.resize(static_cast<size_t>(std::max(0, width)), ' ');
  tk.WriteAt(col, row, fg, bg, shown);
}

FieldResult Edit(Toolkit& tk, int col, int row, Colors colors, std::string_view start,
                 int max_length, bool upper) {
  // The cursor is saved before anything is drawn and put back once the field ends.
  console::Cursor before = tk.screen().cursor();
  FieldText field(start, max_length, upper);
  int rows = tk.Rows();
  auto show = [&] {
    Show(tk, col, row, colors.fg, colors.bg, field.text(), max_length);
    tk.GotoXY(col + field.ShownCursor(), row);
    tk.CursorOn(field.insert() ? console::CursorShape::kBlock : console::CursorShape::kUnderline);
  };
  // On a resize, the field moves to the row FollowRow gives for the old and new row counts, and is
  // redrawn at once.
  RedrawOnResize follow(tk, [&] {
    row = FollowRow(row, rows, tk.Rows());
    rows = tk.Rows();
    show();
  });
  KeyInput key;
  // Drawing before each read shows the latest text, cursor cell and cursor shape.
  do {
    show();
    key = tk.ReadInput();
  } while (!field.Apply(key));
  FieldResult result{field.text(), key.code};
  // An untaken field gives back the start text whole, even when it was cut for editing.
  if (!result.taken()) result.value = std::string(start);
  Show(tk, col, row, colors.fg, colors.bg, result.value, max_length);
  tk.screen().cursor() = before;
  return result;
}

}  // namespace

// A left click takes the field just as Enter does.
bool FieldResult::taken() const { return key == kEnter || key == kLeftClick; }

FieldResult InputField(Toolkit& tk, int col, int row, int fg, int bg, std::string_view start,
                       int max_length) {
  return Edit(tk, col, row, Colors{fg, bg}, start, max_length, false);
}

std::string PromptChar(Toolkit& tk, int col, int row, std::string_view prompt,
                       Colors prompt_colors, Colors field_colors, std::string_view answer,
                       int length) {
  tk.WriteAt(col, row, prompt_colors.fg, prompt_colors.bg, prompt);
  // The field starts in the cell right after the prompt.
  int field_col = col + static_cast<int>(prompt.size());
  return Edit(tk, field_col, row, field_colors, answer, length, true).value;
}

}  // namespace pelk::toolkit
