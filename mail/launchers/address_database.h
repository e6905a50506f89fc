#pragma once
// F6: the address book program, started from the program directory over
// the mailer's screen. The mailer reads nothing afterwards: every
// composition reads the address book afresh.

#include <string>

#include "mail/context/command_context.h"

namespace pelk::mail {

/// The address book program's path: the program directory's namedeck.exe
/// (found as the host program `namedeck`).
std::string AddressDatabaseProgram(const config::Configuration& config);

/// Its switches by COLOR: "Y" "/A /C /N", "N" "/A /B /N", else "/A /N".
std::string AddressDatabaseSwitches(const config::Configuration& config);

/// Saves screen slot 1, shows " PLEASE WAIT " centred on row 23, runs the
/// program and waits for it (a start failure is shown in the shell-error
/// box), then restores and frees the slot.
void RunAddressDatabase(CommandContext& ctx);

}  // namespace pelk::mail
