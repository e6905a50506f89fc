// The vCard reader (RFC 2426 for 3.0, RFC 6350 for 4.0, with the
// quoted-printable values and CHARSET parameters older phones still write).

#include <cstdint>
#include <optional>

#include "namedeck/contact.h"

#include "namedeck/ascii_text.h"
#include "platform/console/cp437.h"

namespace pelk::namedeck {

namespace {

// One content line of a card, split into its name, parameters and value.
struct Property {
  std::string name;                  ///< upper case, without a group
  std::vector<std::string> params;   ///< upper case "KEY=VALUE" or bare values
  std::string value;                 ///< decoded from quoted-printable, still escaped
};

// A TYPE list holds PREF in 3.0; 4.0 has PREF=1 (the lower, the more preferred).
bool Preferred(const Property& p) {
  // For example, "TYPE=INTERNET,PREF" and "PREF=1" count as preferred, while "PREF=2" does not.
  for (const std::string& param : p.params) {
    if (param == "PREF" || param == "PREF=1") return true;
    if (param.starts_with("TYPE=") && param.find("PREF") != std::string::npos) return true;
  }
  return false;
}

// The test is a plain substring search of the whole head. Both "ENCODING=QUOTED-PRINTABLE" and a
// bare "QUOTED-PRINTABLE" parameter match.
bool QuotedPrintable(std::string_view params_upper) {
  return params_upper.find("QUOTED-PRINTABLE") != std::string_view::npos;
}

// Logical lines: a line starting with a blank continues the one before; a
// quoted-printable value ending in "=" continues on the next line.
std::vector<std::string> Unfold(std::string_view text) {
  std::vector<std::string> lines;
  bool soft_break = false;
  for (std::string_view line : TextLines(text)) {
    // After a soft break the "=" is cut and the next physical line is appended whole, even if it
    // starts with a blank.
    if (soft_break && !lines.empty()) {
      lines.back().pop_back();  // the "=" of the soft break
      lines.back() += line;
    } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
      lines.back() += line.substr(1);
    } else {
      lines.emplace_back(line);
    }
    const std::string& last = lines.back();
    const std::size_t colon = last.find(':');
    // The break is judged on the joined line. A run of lines ending in "=" therefore keeps joining
    // until one does not.
    soft_break = colon != std::string::npos && QuotedPrintable(AsciiUpper(last.substr(0, colon))) &&
                 last.ends_with('=');
  }
  return lines;
}

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // An "=" turns into a byte only when two hex digits follow. "=C3=A9" gives two bytes, while
    // "=G1" or a trailing "=" is copied as it stands.
    if (value[i] == '=' && i + 2 < value.size() && HexValue(value[i + 1]) >= 0 &&
        HexValue(value[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  for (char ch : text) console::AppendUtf8(static_cast<uint8_t>(ch), &out);
  return out;
}

// Parameters split at ";" outside double quotes.
std::vector<std::string> SplitParams(std::string_view head) {
  // Quotes toggle the state and are dropped. TYPE="home;work" stays one parameter, TYPE=home;work.
  std::vector<std::string> parts{""};
  bool quoted = false;
  for (char ch : head) {
    if (ch == '"') quoted = !quoted;
    if (ch == ';' && !quoted) {
      parts.emplace_back();
    } else if (ch != '"') {
      parts.back() += ch;
    }
  }
  return parts;
}

std::optional<Property> ParseProperty(std::string_view line) {
  bool quoted = false;
  std::size_t colon = std::string_view::npos;
  // The first colon outside double quotes ends the head, so a quoted parameter value may hold
  // colons.
  for (std::size_t i = 0; i < line.size() && colon == std::string_view::npos; ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) colon = i;
  }
  // A line with no such colon is skipped by the caller.
  if (colon == std::string_view::npos) return std::nullopt;
  std::vector<std::string> parts = SplitParams(line.substr(0, colon));
  Property p;
  const std::string name = AsciiUpper(parts[0]);
  // A group prefix is cut: "item1.EMAIL" becomes "EMAIL".
  p.name = name.substr(name.find('.') == std::string::npos ? 0 : name.find('.') + 1);
  for (std::size_t i = 1; i < parts.size(); ++i) p.params.push_back(AsciiUpper(parts[i]));
  p.value = std::string(line.substr(colon + 1));
  std::string params_upper = AsciiUpper(line.substr(0, colon));
  // Quoted-printable decoding comes first. Any CHARSET other than UTF-8 then converts the decoded
  // bytes, while a value without CHARSET is left as it is.
  if (QuotedPrintable(params_upper)) p.value = DecodeQuotedPrintable(p.value);
  const bool other_charset = params_upper.find("CHARSET=") != std::string::npos &&
                             params_upper.find("CHARSET=UTF-8") == std::string::npos;
  if (other_charset) p.value = Latin1ToUtf8(p.value);
  return p;
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the end is kept.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    // "\n" and "\N" become a newline. Any other escaped character loses its backslash, so "\,"
    // gives ",".
    out += (next == 'n' || next == 'N') ? '\n' : next;
  }
  return out;
}

// Components at an unescaped `separator`, each unescaped.
std::vector<std::string> SplitValue(std::string_view value, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The loop runs one past the end to flush the last component. An escaped character is stepped
  // over, so "a\;b;c" gives "a;b" and "c". An empty value gives one empty component.
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] == '\\') {
      ++i;
      continue;
    }
    if (i == value.size() || value[i] == separator) {
      parts.push_back(Unescape(value.substr(start, i - start)));
      start = i + 1;
    }
  }
  return parts;
}

// Components beyond the end read as empty.
std::string Component(const std::vector<std::string>& parts, std::size_t i) {
  return i < parts.size() ? std::string(TrimBlanks(parts[i])) : std::string();
}

std::string JoinNonEmpty(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += between;
    out += part;
  }
  return out;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      out.emplace_back(TrimBlanks(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  return out;
}

// ADR: post office box; extended address; street; locality; region; postal
// code; country. The street may hold several lines.
std::vector<std::string> AddressLines(std::string_view value) {
  const std::vector<std::string> adr = SplitValue(value, ';');
  std::vector<std::string> lines;
  // The post office box and the extended address each make a line of their own when not empty.
  for (int i : {0, 1}) {
    if (!Component(adr, i).empty()) lines.push_back(Component(adr, i));
  }
  if (adr.size() > 2) {
    // The street becomes one line per newline its escapes produced.
    for (std::string& line : Lines(adr[2])) lines.push_back(std::move(line));
  }
  // For example, ";;1 Main St;Springfield;IL;62701;USA" gives "1 Main St", "Springfield IL 62701"
  // and "USA".
  const std::string town = JoinNonEmpty({Component(adr, 3), Component(adr, 4), Component(adr, 5)}, " ");
  if (!town.empty()) lines.push_back(town);
  if (!Component(adr, 6).empty()) lines.push_back(Component(adr, 6));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string OneLine(std::string text) {
  for (char& ch : text) {
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  }
  return std::string(TrimBlanks(text));
}

// The card being read, and which of its values came from preferred lines.
struct CardBuilder {
  Contact contact;
  std::string n_name;
  bool email_pref = false, phone_pref = false, address_pref = false;
  bool has_address = false;

  void Email(const Property& p) {
    const std::string email = OneLine(Unescape(p.value));
    if (email.empty()) return;
    // The first mailbox is kept until a preferred one arrives while the kept one is not preferred.
    // For EMAIL:a, then a preferred b, then c, the result is b with other_emails at 2.
    if (contact.email.empty() || (Preferred(p) && !email_pref)) {
      if (!contact.email.empty()) ++contact.other_emails;
      contact.email = email;
      email_pref = Preferred(p);
    } else {
      ++contact.other_emails;
    }
  }

  void Phone(const Property& p) {
    std::string phone = OneLine(Unescape(p.value));
    // A "tel:" URI prefix is removed, in any case.
    if (AsciiUpper(phone.substr(0, 4)) == "TEL:") phone = phone.substr(4);
    // The phone follows the mailbox rule but counts nothing it drops.
    if (phone.empty() || (!contact.phone.empty() && (phone_pref || !Preferred(p)))) return;
    contact.phone = phone;
    phone_pref = Preferred(p);
  }

  void Address(const Property& p) {
    // A second address replaces the first only when it is preferred and the first was not.
    if (has_address && (address_pref || !Preferred(p))) return;
    contact.address_lines = AddressLines(p.value);
    has_address = true;
    address_pref = Preferred(p);
  }

  void Apply(const Property& p) {
    // A later FN overwrites an earlier one.
    if (p.name == "FN") contact.full_name = OneLine(Unescape(p.value));
    if (p.name == "N") {
      const std::vector<std::string> n = SplitValue(p.value, ';');
      // The N parts are family, given, additional, prefix and suffix, reordered for display, so
      // "Lee;Ann;;Dr.;" gives "Dr. Ann Lee".
      n_name = JoinNonEmpty({Component(n, 3), Component(n, 1), Component(n, 2), Component(n, 0),
                             Component(n, 4)}, " ");
    }
    if (p.name == "NICKNAME" && contact.nickname.empty()) {
      // Only the first NICKNAME line counts, and only its first comma-separated name.
      contact.nickname = OneLine(SplitValue(p.value, ',').front());
    }
    if (p.name == "EMAIL") Email(p);
    if (p.name == "TEL") Phone(p);
    if (p.name == "ADR") Address(p);
    // Organisation units are joined with ", ", and a later ORG overwrites an earlier one.
    if (p.name == "ORG") contact.organisation = OneLine(JoinNonEmpty(SplitValue(p.value, ';'), ", "));
    if (p.name == "NOTE" && contact.note.empty()) contact.note = OneLine(Unescape(p.value));
  }

  Contact Finish() {
    // The N name is used only when no FN gave a name.
    if (contact.full_name.empty()) contact.full_name = OneLine(n_name);
    return std::move(contact);
  }
};

}  // namespace

std::vector<Contact> ReadVCards(std::string_view text) {
  std::vector<Contact> cards;
  std::optional<CardBuilder> card;
  int depth = 0;  // cards inside a card (AGENT) are skipped
  for (const std::string& line : Unfold(text)) {
    std::optional<Property> p = ParseProperty(line);
    if (!p) continue;
    // The value is trimmed and upper-cased, so "begin:vcard " still opens a card.
    const std::string value = AsciiUpper(TrimBlanks(p->value));
    if (p->name == "BEGIN" && value == "VCARD") {
      // A BEGIN nested inside a card raises the depth but keeps the builder.
      if (depth++ == 0) card.emplace();
    } else if (p->name == "END" && value == "VCARD" && depth > 0) {
      // An END with no open card is ignored, and a card never closed by END is never returned.
      if (--depth == 0 && card) cards.push_back(card->Finish());
    } else if (card && depth == 1) {
      // Only lines at depth 1 are applied; anything outside a card or inside a nested one is
      // skipped.
      card->Apply(*p);
    }
  }
  return cards;
}

}  // namespace pelk::namedeck
