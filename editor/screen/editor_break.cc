// The break key. A terminal in raw mode never sends Ctrl-Break, so the
// break is a key (Ctrl-\) that long operations look for in the keys typed
// ahead while they run. Keys typed meanwhile stay in order for later.

#include <vector>

#include "editor/screen/editor.h"

namespace pelk::editor {

namespace {
constexpr unsigned kBreakCallsPerClock = 64;
}  // namespace

bool Editor::IsBreakKey(const KeyInput& in) { return !in.is_char && in.code == kBreakKey; }

void Editor::ClearBreak() {
  break_pressed_ = false;
  next_break_poll_ = std::chrono::steady_clock::now() + break_interval_;
}

bool Editor::BreakPressed() {
  if (break_pressed_) return true;
  // The clock is read once in a while: a search asks for every few lines.
  if (break_interval_.count() > 0 && ++break_calls_ % kBreakCallsPerClock != 0) return false;
  auto now = std::chrono::steady_clock::now();
  if (now < next_break_poll_) return false;
  next_break_poll_ = now + break_interval_;
  LookForBreakKey();
  return break_pressed_;
}

void Editor::LookForBreakKey() {
  std::vector<console::Event> kept;
  while (!break_pressed_ && console_.EventWaiting()) {
    std::optional<console::Event> event = console_.ReadEventFor(std::chrono::milliseconds(0));
    if (!event) break;
    auto* key = std::get_if<console::KeyWord>(&*event);
    if (key && IsBreakKey(NormaliseKey(*key, config_.AltKeyScan, config_.EnhancedKeyboard))) {
      break_pressed_ = true;
    } else {
      kept.push_back(*event);
    }
  }
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) console_.PushBack(*it);
}

// The break key read as a key: it stops a macro that waits in a pause and
// is no command itself.
Cmd Editor::NoteBreakKey() {
  break_pressed_ = true;
  if (player_.running()) StopMacro();
  return Cmd::Unassigned;
}

}  // namespace pelk::editor
