#pragma once
// Watching the printer before every line: the five states of the BIOS
// status byte and the error box that reports trouble and lets the user
// cancel with Esc.

#include <cstdint>
#include <string_view>

#include "mail/context/command_context.h"

namespace pelk::mail {

enum class PrinterState { kReady, kPaperOut, kOffLine, kBusy, kError };

/// The state a status byte stands for, tested in the table's order.
PrinterState StateOfStatus(uint8_t status);
/// The text the error box shows for a state; empty for ready.
std::string_view PrinterStateText(PrinterState state);

/// The first row of the error box: 10 on a 25-line screen, else 16.
inline int PrinterBoxRow(int rows) { return rows == 25 ? 10 : 16; }

struct PrinterCheck {
  PrinterState state = PrinterState::kReady;
  bool cancelled = false;  ///< Esc was pressed in the box
};

/// One status check with the error box, under the modal flag. A PRINTER
/// value that is not a watched port name is ready. Ready, and busy unless
/// `box_when_busy`, return at once; any other state shows the box (it
/// stays on the screen for the caller to restore) and waits until the
/// printer is ready or the user presses Esc. Other keys are thrown away.
PrinterCheck CheckPrinter(CommandContext& ctx, bool box_when_busy = false);

/// Checks until the printer is ready or the user cancels; true when ready.
/// A printer that stays busy is first waited for without a box; after
/// about two seconds the box appears, so Esc can end the wait.
bool WaitForPrinter(CommandContext& ctx);

}  // namespace pelk::mail
