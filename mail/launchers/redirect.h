#pragma once
// Alt-R, Redirect mail: the forwarding address in redirect.dat of the
// user's mail directory, which the delivery agent follows. The file holds
// one line while mail is forwarded and does not exist otherwise.

#include <string>

#include "mail/context/command_context.h"

namespace pelk::mail {

/// The redirect file's DOS path: the user's mail directory + "\redirect.dat".
std::string RedirectFilePath(const config::Configuration& config);

/// The address as stored: blanks at both ends removed, and "@" + HOST
/// appended to a non-empty address without "@".
std::string RedirectAddress(std::string_view typed, std::string_view host);

/// The "Mail Redirector" box: the address of redirect.dat offered in a
/// line field (Enter, Esc or F10 take what is typed). A non-empty address
/// replaces the file (one line, CR LF; the new file renamed into place once
/// on disk), an empty one removes it. A file error ends the program with
/// the run-time error. Holds the modal flag while the box is up.
void EditRedirect(CommandContext& ctx);

}  // namespace pelk::mail
