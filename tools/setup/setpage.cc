/*
 * Builds the configuration page from a fixed table of labels and MAILER.CFG keys. The form is
 * filled from the current configuration, and each edited value is fed back through the same line
 * parser the file uses. PageFields and ApplyPageFields both follow the table's order, pairing
 * field i with key i. EditPage draws the banner, runs the form and applies the fields only when
 * the form is kept.
 */
#include "tools/setup/setpage.h"

namespace pelk::setup {

namespace {

// The keys of the page: the label, the MAILER.CFG key its value is given
// to, and the values a choice takes (none for a free text).
struct PageKey {
  const char* label;
  const char* key;
  std::vector<std::string> choices;
};

// Built once on first use and then shared; its order is the form's field order.
const std::vector<PageKey>& PageKeys() {
  static const std::vector<PageKey> keys = {
      {"Host name", "HOST", {}},
      {"Real name", "REALNAME", {}},
      {"Reply-to address", "REPLY", {}},
      {"Editor command", "EDIT", {}},
      {"Viewer command", "VIEW", {}},
      {"Signature file", "SIGNATURE", {}},
      {"Colour (Y, N, A)", "COLOR", {"Y", "N", "A"}},
      {"43/50 lines", "EGAMODE", {"Y", "N"}},
      {"Header window (2, 1)", "LINEMODE", {"2", "1"}},
      {"Hide routing headers", "FILTER", {"Y", "N"}},
      {"Time zone", "TIMEZONE", {}},
      {"Printer port", "PRINTER", {}},
      {"Look for new mail", "UPDATE", {"Y", "N"}},
      {"  every ... seconds", "INTERVAL", {}},
      {"Save msg file name", "SAVENAME", {}},
      {"Network messages", "NETCHECK", {"Y", "N"}},
      {"Keep outgoing mail", "KEEPOUTMAIL", {"Y", "N"}},
      {"  in the file", "KEEPOUTFILE", {}},
  };
  return keys;
}

// Any flag other than "Y" is shown as "N".
std::string YesNo(const config::Flag& flag) { return flag == "Y" ? "Y" : "N"; }

std::string ValueOf(const config::Configuration& c, std::string_view key) {
  if (key == "HOST") return c.host;
  if (key == "REALNAME") return c.realname;
  if (key == "REPLY") return c.reply;
  if (key == "EDIT") return c.edit;
  if (key == "VIEW") return c.view;
  if (key == "SIGNATURE") return c.signature;
  if (key == "COLOR") return c.color;
  if (key == "EGAMODE") return YesNo(c.egamode);
  if (key == "LINEMODE") return std::to_string(c.line_mode);
  if (key == "FILTER") return c.filter_on ? "Y" : "N";
  if (key == "TIMEZONE") return c.timezone;
  if (key == "PRINTER") return c.printer;
  if (key == "UPDATE") return YesNo(c.update);
  if (key == "INTERVAL") return std::to_string(c.interval);
  if (key == "SAVENAME") return c.savename;
  if (key == "NETCHECK") return YesNo(c.netcheck);
  if (key == "KEEPOUTMAIL") return YesNo(c.keepoutmail);
  // Any key not matched above falls through to KEEPOUTFILE, the table's last entry.
  return c.keepoutfile;
}

}  // namespace

std::vector<FormField> PageFields(const config::Configuration& config) {
  std::vector<FormField> fields;
  // Each choice list is copied into its field, so choice fields offer those values; free-text
  // fields get none.
  for (const PageKey& key : PageKeys()) fields.push_back({key.label, ValueOf(config, key.key), key.choices});
  return fields;
}

void ApplyPageFields(config::Configuration& config, const std::vector<FormField>& fields) {
  const std::vector<PageKey>& keys = PageKeys();
  // Stops at the shorter of the two lists, so extra fields or extra keys are skipped.
  for (std::size_t i = 0; i < fields.size() && i < keys.size(); ++i) {
    // Each value becomes a "KEY value" line, for example "INTERVAL 30", so it is parsed exactly as
    // that line of the file would be.
    config::ApplyConfigurationLine(config, std::string(keys[i].key) + " " + fields[i].value);
  }
  // Runs once after every line has been applied, so it sees all the new values together.
  config::DeriveModes(config);
}

bool EditPage(toolkit::Toolkit& tk, const SetupOptions& options, config::Configuration& config) {
  const screen::Palette& palette = SetupPalette(options, tk);
  DrawBanner(tk, palette, options, " Pelk - Configuration Page ");
  std::vector<FormField> fields = PageFields(config);
  // A cancelled form returns false and leaves `config` unchanged.
  if (!RunForm(tk, palette, "Configuration Page", fields)) return false;
  ApplyPageFields(config, fields);
  return true;
}

}  // namespace pelk::setup
