#pragma once
// Handing the terminal to a child program and taking it back. The console
// installs the hook; Exec and RunCommandInterpreter call it around every
// child, also when the start fails.

#include <functional>

namespace pelk::dos {

struct TerminalHandoff {
  std::function<void()> before_child;  // leave raw mode and the alternate screen
  std::function<void()> after_child;   // take the terminal back, repaint later
};

/// Installs the hook; an empty one (the default) does nothing.
void SetTerminalHandoff(TerminalHandoff handoff);
const TerminalHandoff& GetTerminalHandoff();

/// Calls before_child now and after_child when the scope ends.
class ScopedChildTerminal {
 public:
  ScopedChildTerminal();
  ~ScopedChildTerminal();
  ScopedChildTerminal(const ScopedChildTerminal&) = delete;
  ScopedChildTerminal& operator=(const ScopedChildTerminal&) = delete;
};

}  // namespace pelk::dos
