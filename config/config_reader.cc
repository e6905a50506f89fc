// MAILER.CFG's line syntax: a key matches when the upper-cased line begins
// with it, so "Username:" is USER and "Color:" is COLO. The written layout
// relies on this, and so do files that older setup programs wrote.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "config/configuration.h"
#include "config/take_words.h"

namespace pelk::config {
namespace {

// Lines are cut to this width before any key is matched; the tests expect 255, so a 300-character
// REALNAME line keeps 246 characters of value after the 9 of "REALNAME ".
constexpr std::size_t kLineWidth = kConfigurationLineWidth;

// How much of the line after the key word is the value.
enum class Take { kRest, kFiveWords, kOneWord };

using Apply = void (*)(Configuration&, const std::string& value);

// One table row: the upper-case prefix a line must begin with, how many words of the line's
// original text form the value, and the setter that stores it.
struct Key {
  std::string_view name;
  Take take;
  Apply apply;
};

// In the order keys are tried; every key that matches is applied.
constexpr Key kKeys[] = {
    {"USER", Take::kRest, [](Configuration& c, const std::string& v) { c.user = v; }},
    {"HOST", Take::kRest, [](Configuration& c, const std::string& v) { c.host = v; }},
    {"EDIT", Take::kRest, [](Configuration& c, const std::string& v) { c.edit = v; }},
    {"VIEW", Take::kRest, [](Configuration& c, const std::string& v) { c.view = v; }},
    {"REPLY", Take::kRest, [](Configuration& c, const std::string& v) { c.reply = v; }},
    {"COMMENT", Take::kRest, [](Configuration& c, const std::string& v) { c.comment = v; }},
    {"SIGNATURE", Take::kRest, [](Configuration& c, const std::string& v) { c.signature = v; }},
    {"MAILFILE", Take::kRest, [](Configuration& c, const std::string& v) { c.mailfile = v; }},
    {"COLO", Take::kRest, [](Configuration& c, const std::string& v) { c.color = v; }},
    {"MAILMODE", Take::kRest, [](Configuration& c, const std::string& v) { c.mailmode = v; }},
    {"FILTER", Take::kRest, [](Configuration& c, const std::string& v) { c.filter = v; }},
    {"REALNAME", Take::kRest, [](Configuration& c, const std::string& v) { c.realname = v; }},
    {"LINEMODE", Take::kRest, [](Configuration& c, const std::string& v) { c.linemode = v; }},
    {"TIMEZONE", Take::kFiveWords, [](Configuration& c, const std::string& v) { c.timezone = v; }},
    {"PRINTER", Take::kFiveWords, [](Configuration& c, const std::string& v) { c.printer = v; }},
    {"DIRMASK", Take::kFiveWords, [](Configuration& c, const std::string& v) { c.dirmask = v; }},
    {"EGAMODE", Take::kRest, [](Configuration& c, const std::string& v) { c.egamode = v; }},
    {"GW-USER", Take::kRest, [](Configuration& c, const std::string& v) { c.gw_user = v; }},
    {"GW-HOST", Take::kRest, [](Configuration& c, const std::string& v) { c.gw_host = v; }},
    {"GW-GATE", Take::kRest, [](Configuration& c, const std::string& v) { c.gw_gate = v; }},
    {"GW-FORCE", Take::kRest, [](Configuration& c, const std::string& v) { c.gw_force = v; }},
    {"GW-REALNAME", Take::kRest, [](Configuration& c, const std::string& v) { c.gw_realname = v; }},
    {"GW-REPLY", Take::kRest, [](Configuration& c, const std::string& v) { c.gw_reply = v; }},
    {"KEEPOUTFILE", Take::kOneWord, [](Configuration& c, const std::string& v) { c.keepoutfile = v; }},
    {"KEEPOUTMAIL", Take::kOneWord, [](Configuration& c, const std::string& v) { c.keepoutmail = v; }},
    {"SAVENAME", Take::kOneWord, [](Configuration& c, const std::string& v) { c.savename = v; }},
    {"UPDATE", Take::kOneWord, [](Configuration& c, const std::string& v) { c.update = v; }},
    {"EJECT", Take::kOneWord, [](Configuration& c, const std::string& v) { c.eject = v; }},
    {"NETCHECK", Take::kOneWord, [](Configuration& c, const std::string& v) { c.netcheck = v; }},
    {"DIAL", Take::kOneWord, [](Configuration& c, const std::string& v) { c.dial = v; }},
    {"COMPORT", Take::kOneWord, [](Configuration& c, const std::string& v) { c.comport = ParseInt16(v); }},
    {"INTERVAL", Take::kOneWord, [](Configuration& c, const std::string& v) { c.interval = ParseInt16(v); }},
};

// Checked apart from the table because its lines carry a sub-key and a slot number before the
// value, as in "ADD-ON: FILE 3 C:\TOOLS\X.EXE".
constexpr std::string_view kAddOnKey = "ADD-ON";

// Goes through unsigned char because toupper is undefined for negative char values other than EOF.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

// Values always start at word 2, after the key word and any label text glued to it such as
// "Color:". kOneWord turns "DIAL ATDT 9," into "ATDT" and "ComPort:   2 (Com Port)" into "2".
std::string ValueOf(std::string_view line, Take take) {
  switch (take) {
    case Take::kRest: return TakeWords(line, 2, 80);
    case Take::kFiveWords: return TakeWords(line, 2, 5);
    case Take::kOneWord: return TakeWords(line, 2, 1);
  }
  return {};
}

// The sub-key is word 2 of the upper-cased line cut to four letters, so "desc" and "FILES" act as
// DESC and FILE. The slot is word 3, and the value starts at word 4 of the original line, keeping
// its case. A slot that is not a number parses as 0 and fails the range check.
void ApplyAddOnLine(Configuration& config, std::string_view line, const std::string& upper) {
  const std::string sub_key = TakeWords(upper, 2, 1).substr(0, 4);
  const int slot = ParseInt16(TakeWords(line, 3, 1));
  // Slots outside 1 to 10 have nowhere to go; such a line is ignored.
  if (slot < 1 || slot > kAddOnSlots) return;
  AddOnEntry& entry = config.add_ons[slot - 1];
  if (sub_key == "FILE") {
    entry.file = TakeWords(line, 4, 80);
  } else if (sub_key == "DESC") {
    entry.desc = TakeWords(line, 4, 80);
  } else if (sub_key == "PARM") {
    entry.parm = TakeWords(line, 4, 80);
  } else if (sub_key == "COMP") {
    // A SCAN word that does not parse is stored as 0 rather than left alone.
    entry.comp = TakeWords(line, 4, 1);
  } else if (sub_key == "SCAN") {
    entry.scan = ParseInt16(TakeWords(line, 4, 1));
  }
}

// Only EJECT and UPDATE pass through this in FinishFileRead, so NETCHECK and COLOR stay
// case-sensitive.
void UpperFirst(Flag& flag) {
  if (!flag.empty()) flag = Upper(flag.view());
}

}  // namespace

// Returns 0 for every failure: empty text, a lone sign, trailing characters ("5x") or a value
// outside int16_t ("32768"). A bad number therefore cannot be told apart from 0.
int16_t ParseInt16(std::string_view text) {
  std::size_t start = (!text.empty() && text.front() == '+') ? 1 : 0;
  // A lone sign is not a number; from_chars would reject "+5", so skip it.
  if (start == 1 && (text.size() == 1 || text[1] == '-')) return 0;
  int16_t value = 0;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return 0;
  return value;
}

// Keys are matched on the upper-cased copy and values come from the original. A line starting with
// a blank or ';' begins with no key and is ignored, which is how comments and the banner pass
// through.
void ApplyConfigurationLine(Configuration& config, std::string_view line) {
  line = line.substr(0, kLineWidth);
  const std::string upper = Upper(line);
  for (const Key& key : kKeys) {
    if (upper.starts_with(key.name)) key.apply(config, ValueOf(line, key.take));
  }
  if (upper.starts_with(kAddOnKey)) ApplyAddOnLine(config, line, upper);
}

// Length of the longest reader key the label starts with, or 0 if none: "Username:" gives 4,
// "Mailfiles:" gives 8 and "ADD-ON:" gives 6.
std::size_t ReaderKeyLength(std::string_view label) {
  const std::string upper = Upper(label);
  std::size_t longest = 0;
  for (const Key& key : kKeys) {
    if (upper.starts_with(key.name)) longest = std::max(longest, key.name.size());
  }
  if (upper.starts_with(kAddOnKey)) longest = std::max(longest, kAddOnKey.size());
  return longest;
}

// Runs once after all of a file's lines are applied. An INTERVAL of 0, written or from an
// unparsable value, becomes 5. GW-FORCE keeps its whole text when it starts with Y or y ("yes"
// stays "yes"), and otherwise becomes "N".
AfterReading FinishFileRead(Configuration& config) {
  UpperFirst(config.eject);
  UpperFirst(config.update);
  if (config.interval == 0) config.interval = 5;
  if (std::toupper(static_cast<unsigned char>(config.gw_force.First())) != 'Y') config.gw_force = "N";
  const std::string& mailfile = config.mailfile;
  // Only one trailing backslash goes: "\MAIL\77\" becomes "\MAIL\77".
  if (!mailfile.empty() && mailfile.back() == '\\') config.mailfile = mailfile.substr(0, mailfile.size() - 1);
  return AfterReading{.set_broadcast_mode_3 = config.netcheck == "Y"};
}

// Every test here is case-sensitive. A mode is 2 only when its text starts with '2' ("x2" and
// empty give 1). FILTER is off only for an upper 'N'. COLOR becomes "A" unless it is exactly Y or
// N, so "color y" reads as A.
void DeriveModes(Configuration& config) {
  config.mail_mode = config.mailmode.First() == '2' ? 2 : 1;
  config.line_mode = config.linemode.First() == '2' ? 2 : 1;
  config.filter_on = config.filter.First() != 'N';
  const char color = config.color.First();
  if (color != 'Y' && color != 'N') config.color = "A";
}

// Keeps the number and its text in step, so a written file reads back the same mode; any value but
// 2 means 1.
void SetLineMode(Configuration& config, int mode) {
  config.line_mode = mode == 2 ? 2 : 1;
  config.linemode = config.line_mode == 2 ? "2" : "1";
}

// Uses the reader's own prefix test on the width-cut upper copy and returns the lines unchanged,
// so " GW-GATE x" and "; GW-FORCE" are left out.
std::vector<std::string> GatewayLines(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    const std::string upper = Upper(std::string_view(line).substr(0, kLineWidth));
    if (upper.starts_with("GW-USER") || upper.starts_with("GW-HOST") ||
        upper.starts_with("GW-GATE") || upper.starts_with("GW-FORCE") ||
        upper.starts_with("GW-REALNAME") || upper.starts_with("GW-REPLY")) {
      kept.push_back(line);
    }
  }
  return kept;
}

}  // namespace pelk::config
