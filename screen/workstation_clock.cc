/*
 * Turns the DOS clock into a toolkit clock that takes a fresh reading on every call.
 */
#include "screen/workstation_clock.h"

#include "platform/dos/clock.h"

namespace pelk::screen {

toolkit::Clock WorkstationClock() {
  return [] {
    const dos::DateTime now = dos::CurrentClock().Now();
    return toolkit::LocalTime{{now.year, now.month, now.day}, {now.hour, now.minute, now.second}};
  };
}

}  // namespace pelk::screen
