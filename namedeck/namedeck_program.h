#pragma once
// The address book program from start to end over a toolkit the caller
// provides (the terminal in `namedeck`, a headless console in tests).

#include <functional>
#include <string>
#include <vector>

#include "namedeck/namedeck_options.h"
#include "platform/dos/paths.h"
#include "platform/toolkit/toolkit.h"

namespace pelk::namedeck {

/// The user's mail identifier (the object ID text of the workstation's
/// connection; "0" when nobody is logged in). The program asks for it only
/// when it needs it, since asking takes a connection.
using MailIdentifier = std::function<std::string()>;

/// Where the book is for these options: /N the mail directory; else
/// NAMEDECK; else the user's own book when the volume and the login are
/// known; else \spool\namedeck.dat (address_book_path.h).
std::string BookPathFor(const NamedeckOptions& options, const dos::EnvLookup& env,
                        const MailIdentifier& mail_identifier);

/// True when the book's place depends on who is logged in: /N, or no
/// NAMEDECK to name the book.
bool BookFollowsLogin(const NamedeckOptions& options, const dos::EnvLookup& env);

struct NamedeckRun {
  toolkit::Toolkit& tk;
  NamedeckOptions options;
  dos::EnvLookup env;  ///< NAMEDECK, PELKROOT and the printer ports
  MailIdentifier mail_identifier;
};

/// Start-up, the command loop until a quit key, the save and the screen
/// put back as it was. 0, or 1 when the changed book could not be saved.
int RunNamedeck(NamedeckRun& run);

}  // namespace pelk::namedeck
