// The start-up values that need no file: the first defaults live in the
// record's initialisers; the identity adds what only the network knows.

#include <cctype>

#include "config/configuration.h"

namespace pelk::config {
namespace {

// Matches only a two-character argument, a slash followed by W in either case, so "/w" and "/W"
// count but "/WX" does not; the cast to unsigned char keeps toupper defined for bytes above 127.
bool IsWindowSwitch(const std::string& arg) {
  return arg.size() == 2 && arg[0] == '/' && std::toupper(static_cast<unsigned char>(arg[1])) == 'W';
}

}  // namespace

std::array<AddOnEntry, kAddOnSlots> DefaultAddOns() {
  std::array<AddOnEntry, kAddOnSlots> slots;
  // Slot n-1 gets scan number kFirstAddOnScan + n - 1, so the slots carry consecutive scan
  // numbers; every other field keeps its initialiser.
  for (int n = 1; n <= kAddOnSlots; ++n) {
    slots[n - 1].scan = static_cast<int16_t>(kFirstAddOnScan + n - 1);
  }
  return slots;
}

void SetDefaultValues(Configuration& config, const UserIdentity& identity,
                      const std::vector<std::string>& args, std::string_view mail_root) {
  // Resetting the whole record first means every field not set below goes back to its initialiser.
  config = Configuration{};
  config.identity = identity;
  config.mail_root = std::string(mail_root);
  for (const std::string& arg : args) {
    if (IsWindowSwitch(arg)) config.window_mode = true;
  }
  config.mailfile = "\\MAIL\\" + identity.object_id_text;
  config.comment = kDefaultComment;
  config.dirmask = "*.MSG";
  config.realname = identity.full_name;
  config.host = kUserPlaceholderHost;
}

void ForceIdentity(Configuration& config) {
  config.user = config.identity.login_name;
  config.mailfile = "\\MAIL\\" + config.identity.object_id_text;
  // With another mail file in use, the mailbox and display names stay as they were; the user and
  // mail path are always re-derived.
  if (config.other_mail_file) return;
  config.mailbox_name = MailboxNameFor(config.user.view());
  config.display_name = config.user.str() + ".MSG";
}

}  // namespace pelk::config
