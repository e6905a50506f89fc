#pragma once
// The outside programs the mailer starts and waits for: the add-on manager
// (Alt-A) and the configuration page program (F5), both of which may change
// MAILER.CFG, and the user's add-on applications (their SCAN keys, or the
// Add-On Applications menu).

#include <functional>
#include <string>

#include "mail/context/command_context.h"

namespace pelk::mail {

/// The add-on manager's and the configuration page's DOS paths.
std::string AddOnManagerProgram(const config::Configuration& config);
std::string ConfigurationPageProgram(const config::Configuration& config);

/// Alt-A: saves screen slot 1, shows " Loading ADD-ON Manager " on row 16,
/// starts ADD-ON.EXE of the program directory with its switches, then puts
/// the screen back, runs `reload` (the mailer reads MAILER.CFG again, whose
/// ADD-ON lines may have changed), puts the screen back again, frees the
/// slot and puts the cursor at 1,1.
void RunAddOnManager(CommandContext& ctx, const std::function<void()>& reload);

/// F5: " Loading Configuration Page " on row 16 (the screen is not saved:
/// it is drawn anew), SETPAGE.EXE of the program directory with its
/// switches, then `reload_and_redraw` (MAILER.CFG read again, screen
/// settings, frame and list) and the cursor at 1,1.
void RunConfigurationPage(CommandContext& ctx, const std::function<void()>& reload_and_redraw);

/// The command interpreter's tail for add-on slot `slot` (1-10): "/c " +
/// FILE + " " + PARM, the add-on switches appended right behind PARM (no
/// blank between) when COMP is "Y".
std::string AddOnCommandTail(const config::Configuration& config, int slot);

/// Starts add-on slot `slot` (1-10) through the command interpreter: slot 1
/// saved, " " + DESC + " " on the bottom row while it runs, FILE on row 1
/// afterwards; a failed start in the shell-error box; the screen put back
/// and the cursor at 1,1. A slot with an empty FILE still runs the
/// interpreter (with nothing to do).
void RunAddOn(CommandContext& ctx, int slot);

}  // namespace pelk::mail
