#pragma once
// A backend for tests: a scripted queue of keys, mouse events and pauses,
// and a terminal that is simply the last screen presented.

#include <chrono>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/console/backend.h"

namespace pelk::console {

/// Thrown by Poll when a test's script has run out while the program still
/// waits for input, so a test never hangs.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("headless console: key script exhausted") {}
};

/// A pause in the script: Poll reports "nothing came" for this long (in
/// simulated time, without sleeping), so the idle procedure runs.
struct Pause {
  std::chrono::milliseconds length;
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(Size size = {80, 25}, bool colors = true)
      : size_(size), colors_(colors), shown_(size.cols, size.rows) {}

  // Script building.
  HeadlessBackend& Key(KeyWord key) { script_.push_back(Event(key)); return *this; }
  HeadlessBackend& Key(uint8_t scan, uint8_t ch) { return Key(KeyWord::Of(scan, ch)); }
  /// Types printable ASCII text with the US keyboard's scan codes.
  HeadlessBackend& Type(std::string_view text);
  HeadlessBackend& Mouse(MouseEvent event) { script_.push_back(Event(event)); return *this; }
  HeadlessBackend& Resize(Size size);
  HeadlessBackend& Wait(std::chrono::milliseconds length) { script_.push_back(Pause{length}); return *this; }
  /// A signal reaches the program here (SIGHUP when the terminal hangs up);
  /// once deferred it is noted for EndSignal, else it is raised.
  HeadlessBackend& Signal(int signal) { script_.push_back(Raise{signal}); return *this; }
  /// Records what the terminal shows when the program reads this far
  /// (Snapshots()); the program sees nothing of it.
  HeadlessBackend& Snapshot() { script_.push_back(Snap{}); return *this; }
  bool ScriptDone() const { return script_.empty(); }

  // What the "terminal" shows: the last presented screen.
  const Screen& Shown() const { return shown_; }
  int Beeps() const { return beeps_; }
  int Presents() const { return presents_; }
  bool Suspended() const { return suspended_; }
  /// The last screen shown to a child; empty (0 x 0) when none was.
  const Screen& ShownToChild() const { return shown_to_child_; }
  /// Simulated time spent in pauses so far.
  std::chrono::milliseconds Elapsed() const { return elapsed_; }
  /// What the terminal showed at each Snapshot step, in order.
  const std::vector<Screen>& Snapshots() const { return snapshots_; }

  Size TerminalSize() override { return size_; }
  bool HasColors() override { return colors_; }
  void Present(const Screen& screen) override;
  std::optional<Event> Poll(std::chrono::milliseconds timeout) override;
  void Beep() override { ++beeps_; }
  void Suspend() override { suspended_ = true; }
  void Resume() override;
  /// The terminal takes `size` while a child program has it: the program
  /// finds it on Resume and reads a resize event next, as on a terminal.
  void ResizeWhileAway(Size size) { away_size_ = size; }
  void ShowToChild(const Screen& screen) override { shown_to_child_ = screen; }
  void DeferEndSignals(bool on) override { defer_end_ = on; }
  int EndSignal() override { return end_signal_; }

 private:
  struct Snap {};
  struct Raise {
    int signal;
  };
  using Step = std::variant<Event, Pause, Size, Snap, Raise>;

  Size size_;
  std::optional<Size> away_size_;
  bool colors_;
  Screen shown_;
  Screen shown_to_child_{0, 0};
  std::deque<Step> script_;
  std::vector<Screen> snapshots_;
  std::chrono::milliseconds elapsed_{0};
  int beeps_ = 0;
  int presents_ = 0;
  bool suspended_ = false;
  bool defer_end_ = false;
  int end_signal_ = 0;
};

/// The scan code of a printable ASCII character on a US keyboard (0 when
/// the character has no key).
uint8_t UsScanCode(char ch);

}  // namespace pelk::console
