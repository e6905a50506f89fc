// Box drawing: while it is on, each cursor move first draws a line
// character at the cursor that joins the arms of its neighbours, in one of
// five styles (single, double top, double side, double, eraser). Only cells
// that hold text are looked at.

#include <bit>

#include "editor/screen/editor.h"

namespace pelk::editor {

namespace {

constexpr int kEraser = 5;
constexpr int kDoubleTop = 2, kDoubleSide = 3, kDouble = 4;

// Arm bits of BoxChar masks: single left, up, down, right; doubles << 4.
constexpr uint8_t kLeft = 1, kUp = 2, kDown = 4, kRight = 8;
constexpr uint8_t kDoubleShift = 4;
constexpr uint8_t kSingleArms = 0x0F;

struct Direction {
  Cmd move;
  uint8_t arm;
  int dline;
  int dcol;
};
constexpr Direction kDirections[] = {
    {Cmd::CursorLeft, kLeft, 0, -1},
    {Cmd::CursorUp, kUp, -1, 0},
    {Cmd::CursorDown, kDown, 1, 0},
    {Cmd::CursorRight, kRight, 0, 1},
};

const BoxChar* Find(const std::vector<BoxChar>& table, uint8_t ch) {
  for (const BoxChar& entry : table) {
    if (entry.ch == ch) return &entry;
  }
  return nullptr;
}

// Both arms of one kind on one axis: a straight line.
uint8_t Widened(uint8_t arm) {
  uint8_t single = arm & kSingleArms ? arm : static_cast<uint8_t>(arm >> kDoubleShift);
  uint8_t axis = single & (kLeft | kRight) ? kLeft | kRight : kUp | kDown;
  return arm & kSingleArms ? axis : static_cast<uint8_t>(axis << kDoubleShift);
}

// A single arm on one side of an axis and a double on the other: the kind
// the style has on that axis stays; the other arms are kept.
uint8_t Resolved(uint8_t mask, uint8_t style_mask) {
  for (uint8_t axis : {uint8_t(kLeft | kRight), uint8_t(kUp | kDown)}) {
    uint8_t singles = mask & axis;
    uint8_t doubles = (mask >> kDoubleShift) & axis;
    if (!singles || !doubles || (singles & doubles)) continue;
    if (style_mask & axis) {
      mask &= static_cast<uint8_t>(~(doubles << kDoubleShift));
    } else {
      mask &= static_cast<uint8_t>(~singles);
    }
  }
  return mask;
}

}  // namespace

bool Editor::ToggleBoxDraw() {
  box_draw_ = !box_draw_;
  return true;
}

bool Editor::ToggleBoxType() {
  int choice = PullDownList(config_.BoxStyleMenu, 1, 0, "Box Style", config_.BoxStyleHotLetters, box_style_);
  if (choice == 0) return false;
  box_style_ = choice;
  return true;
}

void Editor::DrawBoxBefore(Cmd cmd) {
  const Direction* move = nullptr;
  for (const Direction& d : kDirections) {
    if (d.move == cmd) move = &d;
  }
  if (!move) return;
  if (cmd == Cmd::CursorDown && Cur().line >= Cur().count) {
    EnsureCursorLine();
    model_.InsertLineAfter("");
  }
  uint8_t ch = ' ';
  if (box_style_ != kEraser) {
    uint8_t style_char = config_.BoxStyleChars[std::clamp(box_style_, 1, 4) - 1];
    const BoxChar* style = Find(config_.BoxChars, style_char);
    uint8_t style_mask = style ? style->mask : kSingleArms;
    bool horizontal = move->dline == 0;
    bool twice = box_style_ == kDouble || (box_style_ == kDoubleTop && horizontal) ||
                 (box_style_ == kDoubleSide && !horizontal);
    uint8_t mask = twice ? static_cast<uint8_t>(move->arm << kDoubleShift) : move->arm;
    for (const Direction& d : kDirections) {
      if (&d == move) continue;
      std::string line = ScreenLine(Cur().line + d.dline);
      int col = Cur().col + d.dcol;
      if (col < 1 || col > static_cast<int>(line.size())) continue;
      const BoxChar* next = Find(config_.BoxChars, static_cast<uint8_t>(line[col - 1]));
      // The neighbour's arm that points back here, seen from this cell.
      if (next) mask |= next->mirrored & static_cast<uint8_t>(d.arm | d.arm << kDoubleShift);
    }
    mask = Resolved(mask, style_mask);
    if (std::popcount(mask) == 1) mask = Widened(mask);
    const BoxChar* found = nullptr;
    for (const BoxChar& entry : config_.BoxChars) {
      if (entry.mask == mask && !found) found = &entry;
    }
    if (!found) return;
    ch = found->ch;
  }
  char text = static_cast<char>(ch);
  InsertText(std::string_view(&text, 1), true);
}

}  // namespace pelk::editor
