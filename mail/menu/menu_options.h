#pragma once
// The two settings the main menu changes itself: the monitor type (COLOR,
// saved in MAILER.CFG at once) and the new-mail notification (the marker
// file notify.off in the user's mail directory).

#include <string_view>

#include "config/configuration.h"

namespace pelk::mail {

/// COLOR := `color` ('Y', 'N' or 'A'), then SaveConfiguration with
/// `today`'s date; a file error ends the program with the run-time error.
void SelectMonitor(config::Configuration& config, const config::Environment& env, char color,
                   std::string_view today);

/// "Always notify" (`notify` true) deletes notify.off when it exists;
/// "Never notify" creates it, empty, unless it is there already. The file
/// is the one start-up looks for (mail root + MAILFILE + "\notify.off"),
/// made without following a link. Sets the notify flag; a file error ends
/// the program with the run-time error.
void SetNotify(config::Configuration& config, bool notify);

}  // namespace pelk::mail
