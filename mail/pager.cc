#include "mail/pager.h"

#include <utility>

#include "screen/palette.h"

namespace pelk::mail {

namespace {
constexpr int kTabWidth = 8;
constexpr int kScreenCols = 80;
// Rows a part leaves free: the prompt's and the one the next line goes to.
constexpr int kPromptRows = 2;
}  // namespace

void Teletype::WriteLine(std::string_view text) {
  for (char ch : text) {
    if (ch == '\t') {
      do Put(' '); while (col_ % kTabWidth != 0);
    } else {
      Put(ch);
    }
  }
  // A line that filled the last column already moved on.
  if (!wrapped_ || text.empty()) NewLine();
  wrapped_ = false;
  tk_.GotoXY(col_ + 1, row_ + 1);
}

void Teletype::Put(char ch) {
  if (wrapped_) wrapped_ = false;
  tk_.WriteAt(col_ + 1, row_ + 1, fg_, bg_, std::string_view(&ch, 1));
  if (++col_ == kScreenCols) {
    NewLine();
    wrapped_ = true;
  }
}

void Teletype::NewLine() {
  col_ = 0;
  if (row_ + 1 < tk_.Rows()) {
    ++row_;
    return;
  }
  console::Screen& s = tk_.screen();
  for (int r = 1; r < s.Rows(); ++r) {
    for (int c = 0; c < s.Cols(); ++c) s.Put(c, r - 1, s.Get(c, r));
  }
  tk_.Fill(1, s.Rows(), kScreenCols, s.Rows(), fg_, bg_, ' ');
}

Pager::Pager(toolkit::Toolkit& tk, int fg, int bg, std::function<void()> more)
    : tk_(tk), fg_(fg), bg_(bg), out_(tk, fg, bg), more_(std::move(more)), drawn_rows_(tk.Rows()) {
  tk_.Fill(1, 1, kScreenCols, tk_.Rows(), screen::kLightGray, screen::kBlack, ' ');
  tk_.GotoXY(1, 1);
}

void Pager::Write(std::string_view line) {
  out_.WriteLine(line);
  part_.emplace_back(line);
}

bool Pager::PartFull() const { return static_cast<int>(part_.size()) >= tk_.Rows() - kPromptRows; }

std::optional<std::string> Pager::TakeHeld() {
  if (held_.empty()) return std::nullopt;
  std::string line = std::move(held_.front());
  held_.pop_front();
  return line;
}

toolkit::KeyInput Pager::Wait(std::function<void()> prompt) {
  prompt_ = std::move(prompt);
  prompt_();
  waiting_ = true;
  toolkit::KeyInput key = tk_.ReadInput();
  waiting_ = false;
  return key;
}

void Pager::Resized() {
  if (tk_.Rows() == drawn_rows_) return;
  // A dialog over the part (F8's questions) is drawn again over it next.
  if (waiting_ || tk_.WindowsOpen()) {
    Redraw();
  } else {
    stale_ = true;
  }
}

void Pager::RedrawIfResized() {
  if (stale_) Redraw();
}

// The part from the top of a cleared screen, as much of it as the new size
// leaves room for; the rest waits for the next part.
void Pager::Redraw() {
  stale_ = false;
  drawn_rows_ = tk_.Rows();
  std::vector<std::string> part = std::move(part_);
  part_.clear();
  tk_.Fill(1, 1, kScreenCols, tk_.Rows(), screen::kLightGray, screen::kBlack, ' ');
  out_.Home();
  std::size_t shown = 0;
  while (shown < part.size() && !PartFull()) Write(part[shown++]);
  held_.insert(held_.begin(), part.begin() + static_cast<std::ptrdiff_t>(shown), part.end());
  // Lines held back make this a part with more to come, whatever it was.
  if (HasHeld()) {
    more_();
  } else if (prompt_) {
    prompt_();
  }
}

}  // namespace pelk::mail
