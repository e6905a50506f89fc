#pragma once
// What the two setup programs share: their switches, MAILER.CFG read as
// the mailer reads it and written as the mailer writes it, and the screen
// they draw on (the mailer's, handed over, with their own box on top).

#include <optional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "platform/toolkit/toolkit.h"
#include "screen/palette.h"

namespace pelk::setup {

/// The switches the mailer passes ("/C", "/B", "/A", "/N", "/W", any case;
/// others are ignored).
struct SetupOptions {
  std::optional<bool> color;  ///< "/C" yes, "/B" no; unset: the display's
  bool banner = true;         ///< "/A" turns the title row off
};
SetupOptions ParseSetupOptions(const std::vector<std::string>& args);

/// The palette for the options on this display.
const screen::Palette& SetupPalette(const SetupOptions& options, const toolkit::Toolkit& tk);

/// The user's MAILER.CFG read over the mailer's start-up defaults (the site
/// default copied into place first when the user has none), as the mailer
/// reads it. A message for the user when it cannot be read.
std::optional<std::string> LoadUserConfiguration(config::Configuration& config,
                                                 const config::Environment& env,
                                                 const config::UserIdentity& identity);

/// The lines that empty what the user cleared (`loaded` is the file as read,
/// `edited` the values kept) where the mailer's layout leaves the key out:
/// EDIT, VIEW, SIGNATURE, and an add-on's FILE, DESC, PARM and COMP. The
/// mailer reads the file again over the values in memory, where a missing
/// key keeps its value; without these it would go on using a cleared
/// viewer or add-on and write it back at its next save.
std::vector<std::string> ClearedLines(const config::Configuration& loaded, const config::Configuration& edited);

/// Writes MAILER.CFG in the mailer's layout (its gateway lines kept), with
/// the ClearedLines of what the user cleared; a message for the user when
/// it cannot be written.
std::optional<std::string> SaveUserConfiguration(const config::Configuration& loaded,
                                                 const config::Configuration& edited,
                                                 const config::Environment& env, std::string_view today);

/// The program's title on row 1, unless "/A" asked for none.
void DrawBanner(toolkit::Toolkit& tk, const screen::Palette& palette, const SetupOptions& options,
                std::string_view title);

}  // namespace pelk::setup
