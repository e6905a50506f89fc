#pragma once
// The "PC": video memory plus keyboard and mouse, over a chosen backend.
// The window toolkit and the editor draw into screen() and read keys here;
// nothing reaches the terminal except through Present().

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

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
  /// the idle procedure meanwhile. A resize is handled here (see
  /// set_minimum_size and set_follow_terminal_size) and then returned, so
  /// the program can measure again and redraw.
  Event ReadEvent();
  /// Like ReadEvent, but gives up after `timeout` (idle runs meanwhile).
  std::optional<Event> ReadEventFor(std::chrono::milliseconds timeout);
  /// INT 16h function 1: true when an event is waiting; does not wait.
  bool EventWaiting();
  /// Puts an event back in front of the input, as if typed again.
  void PushBack(Event event) { pending_.push_front(event); }

  /// Makes the terminal show the screen; nothing while the terminal is too
  /// small (it shows the message then).
  void Present() {
    if (!too_small_) backend_->Present(screen_);
  }
  void Beep() { backend_->Beep(); }

  /// Hands the terminal to a child program and takes it back.
  void Suspend() { backend_->Suspend(); }
  /// While suspended: the screen as it stands, shown to the child
  /// (Backend::ShowToChild).
  void ShowToChild() { backend_->ShowToChild(screen_); }
  void Resume();

  /// The program's orderly end on a hang-up or a request to terminate
  /// (SIGHUP, SIGTERM): instead of ending at once, the program runs `end`
  /// at its next wait for a key, where its files are in order (a write-back
  /// under way has finished whole), then gives the terminal back and ends
  /// by that signal. An empty function: the signal ends it at once.
  void SetEndHandler(std::function<void()> end);

  Adapter adapter() const { return adapter_; }
  void set_adapter(Adapter adapter) { adapter_ = adapter; }
  /// Switches to 25, 43 or 50 rows; false (and no change) when the adapter
  /// is not EGA/VGA or the terminal has fewer rows.
  bool SetRowMode(int rows);
  /// Makes the screen follow the terminal's size (the editor uses every
  /// row and column). The toolkit programs keep their 80 x 25/43/50; when
  /// the terminal gets fewer rows than 43 or 50 the screen goes back to 25
  /// rows (the top part kept) until the program sets its mode again.
  void set_follow_terminal_size(bool on) { follow_size_ = on; }
  /// The smallest terminal the program can be used on (0 x 0, the default:
  /// any). While the terminal is smaller the console shows TooSmallText
  /// instead of the screen, ignores keys (with a beep) and mouse reports,
  /// and hands the program nothing; the resize that makes the terminal
  /// large enough again is returned as usual, and the screen, kept all the
  /// while, is shown again whole.
  void set_minimum_size(Size size) { minimum_ = size; }
  bool too_small() const { return too_small_; }

 private:
  std::optional<Event> Take(std::chrono::milliseconds timeout);
  /// Runs the end handler and ends the process when a signal asked for it.
  void EndIfAsked();
  /// What the program gets of an event from the backend, nullopt for none.
  std::optional<Event> Accept(const Event& event);
  std::optional<Event> Resized(const ResizeEvent& size);

  std::unique_ptr<Backend> backend_;
  Screen screen_;
  std::function<void()> idle_;
  std::deque<Event> pending_;
  Adapter adapter_ = Adapter::kVga;
  bool follow_size_ = false;
  Size minimum_{0, 0};
  bool too_small_ = false;
  std::function<void()> end_;
  bool ending_ = false;
};

/// "Pelk needs a terminal of at least 80 columns and 25 rows; this one has
/// 70 x 20." for a minimum of 80 x 25.
std::string TooSmallText(Size minimum, Size terminal);
/// What a terminal too small for the program shows: TooSmallText and how
/// to go on, wrapped to the terminal's width and centred, on an otherwise
/// blank screen of the terminal's size, the cursor hidden.
Screen TooSmallScreen(Size minimum, Size terminal);

}  // namespace pelk::console
