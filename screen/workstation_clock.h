#pragma once
// The clock the toolkit programs show: the workstation's DOS clock, which
// the mailer sets from the file server at start-up.

#include "platform/toolkit/date_time.h"

namespace pelk::screen {

/// A toolkit clock that reads dos::CurrentClock() at every call.
toolkit::Clock WorkstationClock();

}  // namespace pelk::screen
