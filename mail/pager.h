#pragma once
// The built-in pager's screen: a message written line by line as DOS
// writes to the screen, a part at a time. The lines of the part on show
// are kept, so a terminal that shrinks while the part waits for its key
// gets the part again at the new size; lines that no longer fit are held
// back and come first in the next part, so none goes unseen.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/toolkit.h"

namespace pelk::mail {

/// Scrolling output, as DOS writes to the screen: the text runs on at the
/// next row past column 80 and the screen scrolls at the bottom.
class Teletype {
 public:
  Teletype(toolkit::Toolkit& tk, int fg, int bg) : tk_(tk), fg_(fg), bg_(bg) {}
  void WriteLine(std::string_view text);
  /// Back to the top left corner of a screen cleared meanwhile.
  void Home() {
    col_ = row_ = 0;
    wrapped_ = false;
  }

 private:
  void Put(char ch);
  void NewLine();

  toolkit::Toolkit& tk_;
  int fg_, bg_;
  int col_ = 0, row_ = 0;
  bool wrapped_ = false;
};

class Pager {
 public:
  /// Clears the screen for the first part. `more` draws the prompt of a
  /// part that has lines after it.
  Pager(toolkit::Toolkit& tk, int fg, int bg, std::function<void()> more);

  /// One line of the part on show.
  void Write(std::string_view line);
  /// The part fills the screen but for two rows: time for its prompt.
  bool PartFull() const;
  /// A line held back by a shrink, to be written before any new one.
  std::optional<std::string> TakeHeld();
  bool HasHeld() const { return !held_.empty(); }

  /// Shows `prompt` and reads the key that answers it; a shrink meanwhile
  /// draws the part and the prompt again.
  toolkit::KeyInput Wait(std::function<void()> prompt);
  /// The part on show is answered: the next one starts.
  void NextPart() { part_.clear(); }

  /// The terminal changed size: the part is drawn again now when the pager
  /// waits for its own key or a dialog of the toolkit's is open over it
  /// (drawn again over it next), else once the dialog over it is gone.
  void Resized();
  /// Draws the part again when a resize came while a dialog was up that
  /// was not drawn again.
  void RedrawIfResized();

 private:
  void Redraw();

  toolkit::Toolkit& tk_;
  int fg_, bg_;
  Teletype out_;
  std::function<void()> more_;
  std::vector<std::string> part_;
  std::deque<std::string> held_;
  std::function<void()> prompt_;
  int drawn_rows_;
  bool waiting_ = false;
  bool stale_ = false;
};

}  // namespace pelk::mail
