#include "platform/console/console.h"

#include <algorithm>

namespace pelk::console {

namespace {
// The idle procedure must run at least ten times a second.
constexpr std::chrono::milliseconds kIdleSlice{100};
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
    if (auto event = Take(std::min(kIdleSlice, timeout))) return event;
    if (idle_) idle_();
    Present();
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return std::nullopt;
    timeout = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
  }
}

bool Console::EventWaiting() {
  if (!pending_.empty()) return true;
  if (auto event = backend_->Poll(std::chrono::milliseconds(0))) {
    pending_.push_back(*event);
    return true;
  }
  return false;
}

std::optional<Event> Console::Take(std::chrono::milliseconds timeout) {
  for (;;) {
    std::optional<Event> event;
    if (!pending_.empty()) {
      event = pending_.front();
      pending_.pop_front();
    } else {
      event = backend_->Poll(timeout);
    }
    if (!event) return std::nullopt;
    auto* resize = std::get_if<ResizeEvent>(&*event);
    if (!resize) return event;
    if (follow_size_) {
      screen_.Resize(resize->cols, resize->rows);
      return event;
    }
    timeout = std::chrono::milliseconds(0);
  }
}

bool Console::SetRowMode(int rows) {
  if (rows != 25 && rows != 43 && rows != 50) return false;
  if (rows != 25 && adapter_ != Adapter::kEga && adapter_ != Adapter::kVga) return false;
  if (backend_->TerminalSize().rows < rows) return false;
  screen_.Resize(screen_.Cols(), rows);
  return true;
}

}  // namespace pelk::console
