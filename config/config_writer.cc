// The fixed layout MAILER.CFG is written in. Every labelled line reads back
// to its own key by the prefix rule; the explanations in parentheses are
// harmless because only the first character or word of those values is used.

#include <string>

#include "config/configuration.h"

namespace pelk::config {
namespace {

// The product's name in the banner is Pelk's; files written with another
// name there read the same, since the reader passes over every ";" line.
constexpr std::string_view kBanner[] = {
    ";",
    ";   +--------------------------------------------------+",
    ";   | Configuration file for the Pelk mailer v92.05.06 |",
    ";   +--------------------------------------------------+",
    ";",
};

constexpr std::string_view kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};

// A labelled line that reads back whole. The reader sees 255 characters of
// a line, so a value too long to follow the full label follows only as much
// of it as the reader's key needs ("Host " instead of "Hostname:  ").
std::string Line(std::string_view label, std::string_view value) {
  std::string line(label);
  if (line.size() + value.size() > kConfigurationLineWidth) {
    const std::size_t key = ReaderKeyLength(label);
    const std::size_t rest = label.find_first_not_of(' ', label.find(' ', key));
    line = std::string(label.substr(0, key)) + " " +
           (rest == std::string_view::npos ? "" : std::string(label.substr(rest)));
  }
  line += value;
  return line;
}

// A one-word setting with its explanation behind it, where the explanation
// cannot be taken for the value: not behind an empty value, and not where
// it would push the value past what the reader sees.
std::string Explained(std::string_view label, std::string_view value, std::string_view explanation) {
  std::string line = Line(label, value);
  if (!value.empty() && line.size() + 1 + explanation.size() <= kConfigurationLineWidth) {
    line += " ";
    line += explanation;
  }
  return line;
}

std::string_view ColorLine(const Flag& color) {
  if (color == "Y") return "Color:     Yes (Displayed in color)";
  if (color == "N") return "Color:     No  (Displayed in Black&White)";
  return "Color:     AutoDetect if color monitor is present";
}

// The switches written as Yes/No lines.
void AppendModeLines(const Configuration& c, std::vector<std::string>& out) {
  out.emplace_back(ColorLine(c.color));
  out.emplace_back(c.egamode == "Y" ? "EGAMode:   Yes (43/50 Line mode on EGA/VGA)"
                                    : "EGAMode:   No  (25 line display mode)");
  out.emplace_back(c.mail_mode == 2 ? "Mailmode:  2   (Read mail as Digests)"
                                    : "Mailmode:  1   (Read mail as normal)");
  out.emplace_back(c.line_mode == 2 ? "Linemode:  2   (Header window displayed)"
                                    : "Linemode:  1   (No header display window)");
  out.emplace_back(c.filter_on ? "Filter:    Yes (Extra header info is removed)"
                               : "Filter:    No  (No extra header info is removed)");
}

void AppendDeviceLines(const Configuration& c, std::vector<std::string>& out) {
  out.push_back(Line("Timezone:  ", c.timezone.view()));
  out.push_back(Line("Printer:   ", c.printer.view()));
  out.push_back(Explained("DialStrng: ", c.dial.view(), "(String required to make your modem dial)"));
  out.push_back("ComPort:   " + std::to_string(c.comport) +
                " (Com Port of your modem, 0=no modem installed)");
  out.emplace_back(c.eject == "Y" ? "Eject:     Yes (Eject the page after printing a message)"
                                  : "Eject:     No  (Do not eject the page after printing a message)");
  out.emplace_back(
      c.update == "Y" ? "Update:    Yes (Auto update the screen when a new message arrives)"
                      : "Update:    No  (Do not auto update the screen when a new message arrives)");
  out.push_back("Interval:  " + std::to_string(c.interval) + " (How often to check for new mail)");
  out.emplace_back(
      c.netcheck == "Y" ? "NetCheck:  Yes (Check Novell server for network broadcasts)"
                        : "NetCheck:  No  (Do not check the novell server for network broadcasts)");
  out.push_back(Line("SaveName:  ", c.savename.view()));
}

void AppendAddOnLines(const Configuration& c, std::vector<std::string>& out) {
  for (int n = 1; n <= kAddOnSlots; ++n) {
    const AddOnEntry& slot = c.add_ons[n - 1];
    const std::string number = std::to_string(n) + " ";
    if (!slot.file.empty()) out.push_back(Line("ADD-ON: FILE " + number, slot.file.view()));
    if (!slot.desc.empty()) out.push_back(Line("ADD-ON: DESC " + number, slot.desc.view()));
    if (!slot.parm.empty()) out.push_back(Line("ADD-ON: PARM " + number, slot.parm.view()));
    // SCAN 0 (no hot key) is written too: left out, it would read back as
    // the slot's default Alt-F key.
    out.push_back("ADD-ON: SCAN " + number + std::to_string(slot.scan));
    // Only a real "Y" is written as one: writing "Y" for any other value
    // would hand the colour switches to a program that never took them.
    if (slot.comp == "Y") out.push_back("ADD-ON: COMP " + number + "Y");
  }
}

}  // namespace

std::string LongDateText(int year, int month, int day, int weekday) {
  std::string text(kWeekdays[((weekday % 7) + 7) % 7]);
  text += ' ';
  text += kMonths[(month >= 1 && month <= 12) ? month - 1 : 0];
  text += ' ' + std::to_string(day) + ", " + std::to_string(year);
  return text;
}

std::vector<std::string> ConfigurationFileLines(const Configuration& c, std::string_view today,
                                                const std::vector<std::string>& kept_lines) {
  std::vector<std::string> out(std::begin(kBanner), std::end(kBanner));
  out.push_back(Line(";   Last modified: ", today));
  out.insert(out.end(), {";", ";   Novell Netware Version", ";"});
  out.push_back(Line("Username:  ", c.user.view()));
  out.push_back(Line("Hostname:  ", c.host.view()));
  out.push_back(Line("Realname:  ", c.realname.view()));
  out.push_back(Line("Reply-to:  ", c.reply.view()));
  out.emplace_back(";");
  if (!c.edit.empty()) out.push_back(Line("Editor:    ", c.edit.view()));
  if (!c.view.empty()) out.push_back(Line("Viewer:    ", c.view.view()));
  out.push_back(Line("Comments:  ", c.comment.view()));
  out.emplace_back(";");
  if (!c.signature.empty()) out.push_back(Line("Signature: ", c.signature.view()));
  out.push_back(Line("Mailfiles: ", c.mailfile.view()));
  out.push_back(Line("Dirmask:   ", c.dirmask.view()));
  out.emplace_back(";");
  AppendModeLines(c, out);
  out.emplace_back(";");
  AppendDeviceLines(c, out);
  out.emplace_back(";");
  out.emplace_back(c.keepoutmail == "Y" ? "KeepOutMail: Yes (A Copy of outgoing mail will be kept)"
                                        : "KeepOutMail: No  (A Copy of outgoing mail will not be kept)");
  out.push_back(Line("KeepOutFile: ", c.keepoutfile.view()));
  out.insert(out.end(), {";", ";"});
  AppendAddOnLines(c, out);
  out.insert(out.end(), kept_lines.begin(), kept_lines.end());
  return out;
}

}  // namespace pelk::config
