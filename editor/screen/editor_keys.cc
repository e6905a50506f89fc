// Reading keys and turning them into commands through the key tables.

#include <cctype>
#include <variant>

#include "editor/screen/editor.h"

namespace pelk::editor {

namespace {
// Not a key code: ReadKey's report of a resize while a box is open.
constexpr uint16_t kScreenResized = 0xFFFF;
static_assert(kScreenResized >= kKeyCodeCount);
}  // namespace

KeyInput Editor::ReadKey() {
  for (;;) {
    console::Event event = console_.ReadEvent();
    if (auto* key = std::get_if<console::KeyWord>(&event)) {
      return NormaliseKey(*key, config_.AltKeyScan, config_.EnhancedKeyboard);
    }
    if (std::holds_alternative<console::ResizeEvent>(event)) {
      HandleResize();
      Paint();
      if (under_boxes_) under_boxes_();
      // An open box was painted over: its loop gets a key that does
      // nothing, so it draws itself again on the new screen.
      if (open_boxes_ > 0) return KeyInput{kScreenResized, false, 0};
    }
  }
}

void Editor::HandleResize() {
  const console::Screen& screen = console_.screen();
  if (screen.Cols() == screen_cols_ && screen.Rows() == screen_rows_) return;
  ++resize_epoch_;
  if (model_.current()) SaveWindowState();
  Layout();
  if (model_.current()) FixCursor();
}

Cmd Editor::ReadCommand() {
  if (has_pending_) {
    has_pending_ = false;
    return pending_;
  }
  if (!type_ahead_.empty()) {
    typed_char_ = static_cast<uint8_t>(type_ahead_.front());
    type_ahead_.erase(0, 1);
    return Cmd::InsertChar;
  }
  Cmd from_macro = Cmd::Unassigned;
  if (NextMacroCommand(&from_macro)) return from_macro;
  return KeyboardCommand();
}

Cmd Editor::KeyCommand() {
  KeyInput in = ReadKey();
  if (IsBreakKey(in)) return NoteBreakKey();
  typed_char_ = in.ch;
  if (in.is_char) return Cmd::InsertChar;
  last_key_code_ = in.code;
  if (in.code >= kKeyCodeCount) return Cmd::Unassigned;
  auto cmd = static_cast<Cmd>(config_.Keys[in.code]);
  if (cmd == Cmd::Prefix) return LookUpTwoKey(in.code);
  if (cmd == Cmd::Unassigned && in.code >= key::kBackspace) return Cmd::InsertChar;
  return cmd;
}

Cmd Editor::LookUpTwoKey(uint16_t prefix) {
  ShowMessage("<more>");
  KeyInput second = ReadKey();
  message_shown_ = false;
  PaintStatus(cur_win_);
  uint16_t code = second.code;
  if (second.is_char) {
    if (!std::isalpha(second.ch)) return Cmd::Unassigned;
    code = key::Ctrl(static_cast<char>(std::toupper(second.ch)));
  }
  for (const TwoKeyRecord& record : config_.TwoKeys) {
    if (record.prefix != prefix) continue;
    for (auto [key_code, cmd] : record.entries) {
      if (key_code == code) return static_cast<Cmd>(cmd);
    }
  }
  return Cmd::Unassigned;
}

bool Editor::Literal() {
  ShowMessage("Literal:");
  KeyInput in = ReadKey();
  message_shown_ = false;
  PaintStatus(cur_win_);
  typed_char_ = in.ch;
  RecordLiteral(in.ch);
  return InsertCharCmd();
}

}  // namespace pelk::editor
