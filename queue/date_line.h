#pragma once
// The Date: header line of outgoing mail, written alike by the mailer's
// compose file and broadcast's messages.

#include <string>
#include <string_view>

#include "platform/dos/clock.h"

namespace pelk::queue {

/// "Date: Wed, 6 May 92 09:05:00 EST": day and month names cut to three
/// letters, the day without a leading zero, two-digit year, 24-hour time
/// with two digits each, then the zone as configured (an empty zone leaves
/// the line ending in a blank).
std::string DateLineText(const dos::DateTime& when, std::string_view timezone);

}  // namespace pelk::queue
