/*
 * Shows a column of choices parsed from one blank-separated text, and lets keys or the mouse move
 * a highlight over them until one is taken or the line is left. ParseSelection produces the texts
 * and the choice highlighted first. SelectionLine redraws every choice after each input and
 * returns the index taken, or -1.
 */
#include "platform/toolkit/selection_line.h"

#include <algorithm>

#include "platform/toolkit/key_codes.h"

namespace pelk::toolkit {

namespace {

void Draw(Toolkit& tk, const SelectionChoices& choices, int col, int row, int current,
          Colors normal, Colors selected) {
  for (size_t i = 0; i < choices.texts.size(); ++i) {
    // Only the current choice gets the selected colours; all the others are drawn in normal.
    Colors look = static_cast<int>(i) == current ? selected : normal;
    tk.WriteAt(col, row + static_cast<int>(i), look.fg, look.bg, choices.texts[i]);
  }
}

// The choice under the last click, or -1.
int Clicked(const Toolkit& tk, const SelectionChoices& choices, int col, int row) {
  auto click = tk.LastClick();
  if (!click) return -1;
  int index = click->row - row;
  if (index < 0 || index >= static_cast<int>(choices.texts.size())) return -1;
  // A click counts only if it falls within that choice's own text. A click to the right of a short
  // choice hits nothing.
  int end = col + static_cast<int>(choices.texts[index].size());
  return click->col >= col && click->col < end ? index : -1;
}

}  // namespace

SelectionChoices ParseSelection(std::string_view text) {
  SelectionChoices choices;
  size_t start = 0;
  // Using <= lets the text after the last blank be read as a piece. Doubled blanks give empty
  // pieces, which are dropped, so "a  b" yields two choices.
  while (start <= text.size()) {
    size_t end = std::min(text.find(' ', start), text.size());
    std::string choice(text.substr(start, end - start));
    if (!choice.empty() && choice[0] == '^') {
      choice.erase(0, 1);
      // The index is the number of choices kept so far, so a lone "^" marks whatever choice
      // follows it. If several are marked, the last one wins.
      choices.first = static_cast<int>(choices.texts.size());
    }
    // Underscores become blanks only after the "^" check, so "^_Send" is shown as " Send".
    std::replace(choice.begin(), choice.end(), '_', ' ');
    if (!choice.empty()) choices.texts.push_back(choice);
    start = end + 1;
  }
  // A marker with no choice after it falls back to choice 0.
  if (choices.first >= static_cast<int>(choices.texts.size())) choices.first = 0;
  return choices;
}

int SelectionLine(Toolkit& tk, int col, int row, std::string_view text, Colors normal,
                  Colors selected) {
  SelectionChoices choices = ParseSelection(text);
  int count = static_cast<int>(choices.texts.size());
  // With no choices, -1 is returned without reading any input.
  if (count == 0) return -1;
  int current = choices.first;
  for (;;) {
    Draw(tk, choices, col, row, current, normal, selected);
    KeyInput key = tk.ReadInput();
    int code = key.code;
    bool next = code == kTab || code == ' ' || code == kRight || code == kDown ||
                code == kMouseRight || code == kMouseDown;
    bool previous = code == kShiftTab || code == kLeft || code == kUp || code == kMouseLeft ||
                    code == kMouseUp;
    // Typed characters from 128 up share their codes with extended keys and mouse moves, so they
    // move nothing.
    if (key.character && code >= 128) next = previous = false;  // typed characters 128-255
    if (next) current = (current + 1) % count;
    // Adding count before the modulo keeps the wrap non-negative: with 3 choices, going back from
    // 0 gives 2.
    if (previous) current = (current + count - 1) % count;
    if (code == kEnter) return current;
    // A typed character whose code equals kRightClick is not treated as a click.
    if (code == kEsc || (code == kRightClick && !key.character)) return -1;
    if (code == kLeftClick && !key.character) {
      int clicked = Clicked(tk, choices, col, row);
      if (clicked >= 0) current = clicked;
      // Redrawn so that the clicked choice is left showing as highlighted.
      Draw(tk, choices, col, row, current, normal, selected);
      return current;
    }
  }
}

}  // namespace pelk::toolkit
