#pragma once
// The seam between the cell screen and a real or scripted terminal. The
// terminal backend and the headless backend implement it; programs pick one
// at start-up (see console.h) and never talk to a terminal themselves.

#include <chrono>
#include <optional>

#include "platform/console/event.h"
#include "platform/console/screen.h"

namespace pelk::console {

struct Size {
  int cols = 80;
  int rows = 25;
};

class Backend {
 public:
  virtual ~Backend() = default;

  /// The terminal's size in cells.
  virtual Size TerminalSize() = 0;
  /// True when the terminal shows colours (a colour adapter).
  virtual bool HasColors() = 0;
  /// Makes the terminal show `screen`: only cells that were written and
  /// differ from what the terminal already shows are sent, then the cursor.
  virtual void Present(const Screen& screen) = 0;
  /// Waits up to `timeout` for a key, mouse or resize event; nullopt when
  /// none came in that time.
  virtual std::optional<Event> Poll(std::chrono::milliseconds timeout) = 0;
  /// Rings the bell.
  virtual void Beep() = 0;
  /// Hands the terminal to a child program: cooked mode, normal screen.
  virtual void Suspend() = 0;
  /// Takes the terminal back after a child; the next Present repaints every
  /// written cell, since the child may have drawn anything.
  virtual void Resume() = 0;
  /// While suspended: shows `screen` on the terminal's own screen (cleared
  /// first, the cursor placed and the colours reset after), for a child that
  /// starts on what the program drew there, as the command interpreter of
  /// the DOS shell does under its title row. Backends without a terminal
  /// of their own do nothing.
  virtual void ShowToChild(const Screen& screen) { (void)screen; }
  /// From now on a hang-up or a request to terminate (SIGHUP, SIGTERM) is
  /// noted for EndSignal instead of ending the program at once (off: at
  /// once, with the terminal given back). A second SIGTERM still ends it at
  /// once; a second hang-up is ignored.
  virtual void DeferEndSignals(bool on) = 0;
  /// The deferred signal that asked the program to end; 0 when none came.
  virtual int EndSignal() = 0;
};

}  // namespace pelk::console
