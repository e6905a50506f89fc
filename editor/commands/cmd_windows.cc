// Window commands: split, close, resize, zoom, one, next and previous.

#include <algorithm>

#include "editor/screen/editor.h"

namespace pelk::editor {

namespace {
// A window must keep more than this many rows while resizing.
constexpr int kMinResizeRows = 3;
// SplitWindow refuses a window whose Height() is below this. The two halves of a window of at
// least this height keep some rows each.
constexpr int kMinSplitRows = 6;
constexpr std::string_view kResizeHelp = " Press \x18\x19 to expand window up/down, ESCape to quit.";
}  // namespace

// The old window's state is saved under the old cur_win_ before the index changes, and the new
// window's state is loaded after. Swapping that order would mix the two windows' positions. index
// is not range-checked here. It returns false and changes nothing with a single window.
bool Editor::SwitchWindow(int index) {
  if (windows_.size() < 2) return false;
  // The window going behind would stay drawn over the others.
  if (zoomed_) ZoomWindow();
  SaveWindowState();
  cur_win_ = index;
  LoadWindowState();
  redraw_all_ = true;
  return true;
}

// The modulo wraps forward. With 3 windows and cur_win_ 2, (2 + 1) % 3 selects window 0.
bool Editor::NextWindow() { return SwitchWindow((cur_win_ + 1) % static_cast<int>(windows_.size())); }

bool Editor::PrevWindow() {
  int n = static_cast<int>(windows_.size());
  // n is added before subtracting 1 so the remainder never goes negative. With cur_win_ 0 and n 3,
  // (0 + 3 - 1) % 3 = 2, the last window.
  return SwitchWindow((cur_win_ + n - 1) % n);
}

void Editor::RemoveWindow(int index) {
  if (windows_.size() < 2) return;
  EditWindow gone = windows_[index];
  // The heir is the window above, or the one below when the top window goes. It takes over the
  // removed rows, so the windows still cover the same screen rows.
  int heir = index == 0 ? 1 : index - 1;
  if (heir < index) {
    windows_[heir].bottom = gone.bottom;
  } else {
    windows_[heir].top = gone.top;
  }
  windows_.erase(windows_.begin() + index);
  // The erase shifts every later window up one slot. An heir below the removed window therefore
  // now sits at index.
  if (heir > index) --heir;
  if (cur_win_ == index) {
    cur_win_ = heir;
  } else if (cur_win_ > index) {
    --cur_win_;
  }
  // Window numbers are 1-based and follow the vector order, so all of them are renumbered after
  // any removal.
  for (size_t i = 0; i < windows_.size(); ++i) windows_[i].number = static_cast<int>(i) + 1;
  redraw_all_ = true;
}

bool Editor::CloseWindow() {
  if (windows_.size() < 2) return false;
  if (zoomed_) ZoomWindow();
  RemoveWindow(cur_win_);
  // cur_win_ may now name the heir, whose saved state must be loaded before editing continues.
  LoadWindowState();
  return true;
}

bool Editor::SplitWindow() {
  // Unzooming first makes the split divide the window's own rows rather than the full zoomed
  // height.
  if (zoomed_) ZoomWindow();
  EditWindow& w = windows_[cur_win_];
  if (w.Height() < kMinSplitRows) return false;
  SaveWindowState();
  // The copy is taken after SaveWindowState, so the new lower window starts with the same saved
  // state as the upper one.
  EditWindow lower = windows_[cur_win_];
  // For rows 2 to 23, middle is 12. The upper window keeps rows 2 to 12 and the new one gets 13 to
  // 23.
  int middle = (w.top + w.bottom) / 2;
  windows_[cur_win_].bottom = middle;
  lower.top = middle + 1;
  windows_.insert(windows_.begin() + cur_win_ + 1, lower);
  for (size_t i = 0; i < windows_.size(); ++i) windows_[i].number = static_cast<int>(i) + 1;
  // The new lower window becomes current before its state is loaded and a file is chosen for it.
  ++cur_win_;
  LoadWindowState();
  FixCursor();
  if (config_.SplitAsksFile) {
    EditFile();
  } else {
    NextFile();
  }
  redraw_all_ = true;
  return true;
}

bool Editor::OneWindow() {
  if (windows_.size() < 2) return false;
  SaveWindowState();
  EditWindow keep = windows_[cur_win_];
  // keep was copied before Layout(), so the current window's state survives. Only the geometry of
  // the first window and number 1 are put into it.
  Layout();
  EditWindow& w = windows_[0];
  keep.top = w.top, keep.bottom = w.bottom, keep.left = w.left, keep.right = w.right, keep.number = 1;
  windows_[0] = keep;
  LoadWindowState();
  return true;
}

// Each call toggles zoom. Zooming records top and bottom in zoom_top_ and zoom_bottom_, and the
// second call puts them back. Zooming in is refused with a single window, but zooming out is not.
bool Editor::ZoomWindow() {
  EditWindow& w = windows_[cur_win_];
  if (zoomed_) {
    w.top = zoom_top_;
    w.bottom = zoom_bottom_;
    zoomed_ = false;
  } else {
    if (windows_.size() < 2) return false;
    zoom_top_ = w.top;
    zoom_bottom_ = w.bottom;
    // With FrameScreen set, the zoomed window leaves out the first and last screen rows. Without
    // it, the window spans rows 1 to screen_rows_.
    w.top = config_.FrameScreen ? 2 : 1;
    w.bottom = config_.FrameScreen ? screen_rows_ - 1 : screen_rows_;
    zoomed_ = true;
  }
  redraw_all_ = true;
  FixCursor();
  return true;
}

bool Editor::ResizeWindow() {
  if (windows_.size() < 2) return false;
  if (zoomed_) ZoomWindow();
  // Each turn repaints and shows the help again, because reading a key clears message_shown_.
  for (;;) {
    Paint();
    ShowMessage(kResizeHelp);
    Cmd cmd = ReadCommand();
    message_shown_ = false;
    // A terminal resize in the middle goes back to one window.
    if (cmd == Cmd::Escape || windows_.size() < 2) break;
    if (cmd != Cmd::CursorUp && cmd != Cmd::CursorDown) continue;
    // The last window has no window below it, so it moves the border above itself. Any other
    // window moves its border below.
    bool last = cur_win_ + 1 == static_cast<int>(windows_.size());
    EditWindow& upper = windows_[last ? cur_win_ - 1 : cur_win_];
    EditWindow& lower = windows_[last ? cur_win_ : cur_win_ + 1];
    int delta = cmd == Cmd::CursorUp ? -1 : 1;
    // Both windows must stay above kMinResizeRows. With heights 4 and 10, Up would leave the upper
    // one 3 rows, so the key is ignored.
    if (upper.Height() + delta <= kMinResizeRows || lower.Height() - delta <= kMinResizeRows) continue;
    upper.bottom += delta;
    lower.top += delta;
    redraw_all_ = true;
    FixCursor();
  }
  redraw_all_ = true;
  return true;
}

// Both names enter the same interactive loop, where the arrow keys choose the direction.
bool Editor::GrowWindow() { return ResizeWindow(); }
bool Editor::ShrinkWindow() { return ResizeWindow(); }

}  // namespace pelk::editor
