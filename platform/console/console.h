#pragma once
// The "PC": video memory plus keyboard and mouse, over a chosen backend.
// The window toolkit and the editor draw into screen() and read keys here;
// nothing reaches the terminal except through Present().

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/console/backend.h"
#include "platform/console/event.h"
#include "platform/console/screen.h"

namespace pelk::console {

class Console {
 public:
  /// Takes the backend; the screen starts at the terminal's size clipped to
  /// what `cols` x `rows` asks for (0 means "all the terminal has").
  explicit Console(std::unique_ptr<Backend> backend, int cols = 80, int rows = 25);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Backend& backend() { return *backend_; }

  /// The idle procedure runs repeatedly (at least ten times a second) while
  /// ReadEvent waits. An empty function removes it.
  void SetIdle(std::function<void()> idle) { idle_ = std::move(idle); }
  /// The idle procedure in place, for a screen that wraps it for a while.
  const std::function<void()>& idle() const { return idle_; }

  /// Shows the screen, then waits for the next key or mouse event, running
  /// the idle procedure meanwhile. Resize events are handled here (the
  /// screen keeps its size unless follow_terminal_size is on) and, when
  /// following the terminal, also returned.
  Event ReadEvent();
  /// Like ReadEvent, but gives up after `timeout` (idle runs meanwhile).
  std::optional<Event> ReadEventFor(std::chrono::milliseconds timeout);
  /// INT 16h function 1: true when an event is waiting; does not wait.
  bool EventWaiting();
  /// Puts an event back in front of the input, as if typed again.
  void PushBack(Event event) { pending_.push_front(event); }

  void Present() { backend_->Present(screen_); }
  void Beep() { backend_->Beep(); }

  /// Hands the terminal to a child program and takes it back.
  void Suspend() { backend_->Suspend(); }
  void Resume() { backend_->Resume(); }
  /// While suspended: the screen as it stands, shown to the child
  /// (Backend::ShowToChild).
  void ShowToChild() { backend_->ShowToChild(screen_); }

  Adapter adapter() const { return adapter_; }
  void set_adapter(Adapter adapter) { adapter_ = adapter; }
  /// Switches to 25, 43 or 50 rows; false (and no change) when the adapter
  /// is not EGA/VGA or the terminal has fewer rows.
  bool SetRowMode(int rows);
  /// Makes the screen follow the terminal's size (the editor uses every
  /// row and column); the toolkit programs keep their 80 x 25/43/50.
  void set_follow_terminal_size(bool on) { follow_size_ = on; }

 private:
  std::optional<Event> Take(std::chrono::milliseconds timeout);

  std::unique_ptr<Backend> backend_;
  Screen screen_;
  std::function<void()> idle_;
  std::deque<Event> pending_;
  Adapter adapter_ = Adapter::kVga;
  bool follow_size_ = false;
};

}  // namespace pelk::console
