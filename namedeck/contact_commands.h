#pragma once
// `namedeck --import FILE` and `namedeck --export FILE`: contacts in and
// out of the same book the screen program opens with the same switches.

#include <ostream>

#include "namedeck/namedeck_options.h"
#include "namedeck/namedeck_program.h"

namespace pelk::namedeck {

/// Runs the import or export the options ask for; what happened goes to
/// `out`, problems to `err`. 0 on success; 1 when nothing (or, with a full
/// book, not everything) was done.
int RunContactCommand(const NamedeckOptions& options, const dos::EnvLookup& env,
                      const MailIdentifier& mail_identifier, std::ostream& out, std::ostream& err);

}  // namespace pelk::namedeck
