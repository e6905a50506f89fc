#pragma once
// Running the command interpreter for the editor (Shell, Dos) and showing
// the terminal's own screen (ShowEntryScreen). The real runner hands the
// terminal to the child; tests put in one that only records.

#include <signal.h>

#include <memory>
#include <string_view>

#include "platform/console/console.h"
#include "platform/dos/result.h"

namespace pelk::editor {

class ChildRunner {
 public:
  virtual ~ChildRunner() = default;
  /// Runs the command interpreter with `tail` and waits for it. The
  /// terminal is handed to the child and stays so until TakeBack:
  /// `banner` (unless empty) is written on the terminal's own screen
  /// first. The interpreter's exit code, or the DOS error of a start that
  /// failed.
  virtual dos::Result<int> Run(std::string_view tail, std::string_view banner) = 0;
  /// Takes the terminal back after Run; with `wait_key` first "Press any
  /// key to continue..." and a key, so the child's output can be read
  /// before the editor's screen comes back.
  virtual void TakeBack(bool wait_key) = 0;
  /// Shows the terminal's own screen (what it showed before the editor)
  /// until a key is pressed.
  virtual void ShowOwnScreen() = 0;
};

/// From the moment the terminal is handed to a child until it is taken
/// back it is in the child's (cooked) mode, where Ctrl-C and Ctrl-\ are
/// signals to every process on it: they are the child's, and the editor,
/// which waits meanwhile (also while it gets ready for the child and for
/// the key after it), must not end of them. Scopes nest.
class InteractiveSignalsIgnored {
 public:
  InteractiveSignalsIgnored();
  ~InteractiveSignalsIgnored();
  InteractiveSignalsIgnored(const InteractiveSignalsIgnored&) = delete;
  InteractiveSignalsIgnored& operator=(const InteractiveSignalsIgnored&) = delete;

 private:
  struct sigaction saved_int_ {};
  struct sigaction saved_quit_ {};
};

inline constexpr std::string_view kPressAnyKey = "Press any key to continue...";

/// The runner over the real terminal and platform/dos's command
/// interpreter; `console` must outlive it.
std::unique_ptr<ChildRunner> MakeHostChildRunner(console::Console& console);

}  // namespace pelk::editor
