#pragma once
// How the mailer starts other programs: the switches it passes, chosen by
// COLOR (and, for two of them, window mode), where the programs are, and
// the box that tells a failed start.

#include <string>

#include "config/configuration.h"
#include "mail/context/command_context.h"
#include "platform/dos/result.h"

namespace pelk::mail {

enum class OutsideProgram {
  kAddOnManager,        ///< ADD-ON.EXE of the program directory
  kConfigurationPage,   ///< SETPAGE.EXE of the program directory
  kAddressDatabase,     ///< namedeck.exe of the program directory
  kAddOnApplication,    ///< an add-on whose COMP is "Y"
};

/// The switches for COLOR "Y", "N" or anything else ("A"):
///   add-on manager, configuration page  "/C /A"    "/B /A"    "/A"  + " /N" (+ " /W" in window mode)
///   address database                    "/A /C /N" "/A /B /N" "/A /N"
///   add-on application                  "/A /C"    "/A /B"    "/A"
std::string ProgramSwitches(OutsideProgram program, const config::Configuration& config);

/// A program of the program directory by its DOS name: mail root + "\PELK\"
/// + `name` (found as the host program without its extension).
std::string ProgramDirectoryFile(const config::Configuration& config, std::string_view name);

/// A start that failed is shown in the shell-error box, the modal flag held
/// while it waits for its key; a program that ran shows nothing.
void ReportStart(CommandContext& ctx, const dos::Result<int>& ran);

}  // namespace pelk::mail
