#pragma once
// KEEPOUTFILE: a mailbox-style collection of the messages the user sent.

#include <string>
#include <string_view>

#include "platform/dos/clock.h"
#include "platform/dos/result.h"
#include "queue/send_settings.h"

namespace pelk::queue {

/// The 12-hour time: hours 0-12 as they are, 13-23 less 12 with a leading
/// blank when one digit is left, then " a.m." (0-11) or " p.m." (12-23).
std::string TwelveHourTimeText(const dos::DateTime& now);

/// "From " + user "@" host + " " + the long date + " " + the 12-hour time:
/// "From jsmith@acme.com Saturday December 12, 2026  1:05:09 p.m.".
std::string KeptCopyFromLine(std::string_view user, std::string_view host,
                             const dos::DateTime& now);

/// When KEEPOUTMAIL is "Y" and KEEPOUTFILE is not empty, appends the
/// "From " line, every line of the compose file unchanged and a line of one
/// blank to KEEPOUTFILE (created when missing). Otherwise does nothing.
dos::Status KeepOutgoingCopy(const SendSettings& settings, const dos::DateTime& now);

}  // namespace pelk::queue
