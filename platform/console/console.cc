#include "platform/console/console.h"

#include <algorithm>
#include <csignal>
#include <string_view>
#include <vector>

namespace pelk::console {

namespace {
// The idle procedure must run at least ten times a second.
constexpr std::chrono::milliseconds kIdleSlice{100};
// The row mode every adapter has.
constexpr int kBaseRows = 25;
constexpr std::string_view kGoOn = "Make the window larger to go on.";
}  // namespace

Console::Console(std::unique_ptr<Backend> backend, int cols, int rows)
    : backend_(std::move(backend)) {
  Size size = backend_->TerminalSize();
  if (cols <= 0) cols = size.cols;
  if (rows <= 0) rows = size.rows;
  screen_ = Screen(cols, rows);
  adapter_ = backend_->HasColors() ? Adapter::kVga : Adapter::kMonochrome;
}

Event Console::ReadEvent() {
  for (;;) {
    if (auto event = ReadEventFor(std::chrono::hours(1))) return *event;
  }
}

std::optional<Event> Console::ReadEventFor(std::chrono::milliseconds timeout) {
  Present();
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    EndIfAsked();
    if (auto event = Take(std::min(kIdleSlice, timeout))) return event;
    EndIfAsked();
    if (idle_) idle_();
    Present();
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return std::nullopt;
    timeout = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
  }
}

void Console::Resume() {
  const Size before = backend_->TerminalSize();
  backend_->Resume();
  // A terminal made smaller while the child had it: what the program draws
  // next (a prompt on its bottom row) goes where the terminal shows it.
  // The resize event still follows for the program's own redraw.
  const Size after = backend_->TerminalSize();
  if (after.cols != before.cols || after.rows != before.rows) (void)Resized({after.cols, after.rows});
  // A child may have drawn over the message of a terminal still too small.
  if (too_small_) backend_->Present(TooSmallScreen(minimum_, backend_->TerminalSize()));
}

void Console::SetEndHandler(std::function<void()> end) {
  end_ = std::move(end);
  backend_->DeferEndSignals(static_cast<bool>(end_));
}

void Console::EndIfAsked() {
  const int signal = backend_->EndSignal();
  if (signal == 0 || ending_ || !end_) return;
  ending_ = true;  // a key read inside the end handler does not start it again
  end_();
  backend_->Suspend();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

bool Console::EventWaiting() {
  while (pending_.empty()) {
    std::optional<Event> event = backend_->Poll(std::chrono::milliseconds(0));
    if (!event) return false;
    if (auto accepted = Accept(*event)) pending_.push_back(*accepted);
  }
  return true;
}

std::optional<Event> Console::Take(std::chrono::milliseconds timeout) {
  if (!pending_.empty()) {
    Event event = pending_.front();
    pending_.pop_front();
    return event;
  }
  for (;;) {
    std::optional<Event> event = backend_->Poll(timeout);
    if (!event) return std::nullopt;
    if (auto accepted = Accept(*event)) return accepted;
    timeout = std::chrono::milliseconds(0);
  }
}

std::optional<Event> Console::Accept(const Event& event) {
  if (auto* resize = std::get_if<ResizeEvent>(&event)) return Resized(*resize);
  if (!too_small_) return event;
  // Nothing the user cannot see is acted on; the bell says the key went.
  if (std::holds_alternative<KeyWord>(event)) backend_->Beep();
  return std::nullopt;
}

std::optional<Event> Console::Resized(const ResizeEvent& size) {
  const Size terminal{size.cols, size.rows};
  too_small_ = terminal.cols < minimum_.cols || terminal.rows < minimum_.rows;
  if (too_small_) {
    backend_->Present(TooSmallScreen(minimum_, terminal));
    return std::nullopt;
  }
  if (follow_size_) {
    screen_.Resize(terminal.cols, terminal.rows);
  } else if (screen_.Rows() > terminal.rows && screen_.Rows() > kBaseRows) {
    screen_.Resize(screen_.Cols(), kBaseRows);
  }
  return Event(size);
}

bool Console::SetRowMode(int rows) {
  if (rows != 25 && rows != 43 && rows != 50) return false;
  if (rows != 25 && adapter_ != Adapter::kEga && adapter_ != Adapter::kVga) return false;
  if (backend_->TerminalSize().rows < rows) return false;
  screen_.Resize(screen_.Cols(), rows);
  return true;
}

std::string TooSmallText(Size minimum, Size terminal) {
  return "Pelk needs a terminal of at least " + std::to_string(minimum.cols) + " columns and " +
         std::to_string(minimum.rows) + " rows; this one has " + std::to_string(terminal.cols) +
         " x " + std::to_string(terminal.rows) + ".";
}

namespace {

// `text` cut at blanks into lines of at most `width` characters (a longer
// word is cut where it must be).
std::vector<std::string> Wrap(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    std::string_view word = text.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
    while (width > 0 && static_cast<int>(line.size()) > width) {
      lines.push_back(line.substr(0, static_cast<size_t>(width)));
      line.erase(0, static_cast<size_t>(width));
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

Screen TooSmallScreen(Size minimum, Size terminal) {
  Screen screen(terminal.cols, terminal.rows);
  for (int r = 0; r < terminal.rows; ++r) {
    for (int c = 0; c < terminal.cols; ++c) screen.Put(c, r, Cell{});
  }
  std::vector<std::string> lines = Wrap(TooSmallText(minimum, terminal), terminal.cols);
  for (const std::string& line : Wrap(kGoOn, terminal.cols)) lines.push_back(line);
  int row = std::max(0, (terminal.rows - static_cast<int>(lines.size())) / 2);
  for (const std::string& line : lines) {
    int col = std::max(0, (terminal.cols - static_cast<int>(line.size())) / 2);
    for (char ch : line) screen.Put(col++, row, Cell{static_cast<uint8_t>(ch), Attr()});
    ++row;
  }
  screen.cursor().visible = false;
  return screen;
}

}  // namespace pelk::console
