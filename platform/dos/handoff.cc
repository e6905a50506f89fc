/*
 * Keeps one process-wide TerminalHandoff. A ScopedChildTerminal runs its before_child hook when
 * made and its after_child hook when destroyed, skipping a hook that is empty.
 */
#include "platform/dos/handoff.h"

#include <utility>

namespace pelk::dos {
namespace {

TerminalHandoff& Installed() {
  static TerminalHandoff handoff;
  return handoff;
}

}  // namespace

void SetTerminalHandoff(TerminalHandoff handoff) { Installed() = std::move(handoff); }

const TerminalHandoff& GetTerminalHandoff() { return Installed(); }

ScopedChildTerminal::ScopedChildTerminal() {
  if (Installed().before_child) Installed().before_child();
}

ScopedChildTerminal::~ScopedChildTerminal() {
  if (Installed().after_child) Installed().after_child();
}

}  // namespace pelk::dos
