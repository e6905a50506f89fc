/*
 * Maps between contacts (UTF-8, any length) and book entries (code page 437 fields of fixed width)
 * in both directions. EntryFor fills each field through Put, which converts, blanks control
 * characters, trims and truncates while counting what was cut. ImportContacts skips folded
 * mailboxes already seen and adds the rest with AddBlank and Current until AddBlank refuses.
 * WriteVCards goes back to UTF-8, escapes values and folds long lines.
 */
#include "namedeck/contact_exchange.h"

#include "namedeck/ascii_text.h"

#include <set>

#include "platform/netware/text_codec.h"

namespace pelk::namedeck {

namespace {

constexpr std::size_t kFoldOctets = 75;

// " Ann@X" and "ann@x" give the same key; an empty mailbox gives an empty key.
std::string FoldedKey(std::string_view mailbox) { return AsciiLower(TrimBlanks(mailbox)); }

template <std::size_t W>
void Put(config::Text<W>& field, std::string_view utf8, int& cut) {
  // Trimmed before measuring, so surrounding blanks never count as a cut: "averylongnickname" (17)
  // in a 10-wide field counts 1 and keeps "averylongn", trimmed again in case the cut ends on a
  // blank.
  const std::string text(TrimBlanks(BlankControls(netware::emu::Utf8ToCp437(utf8))));
  if (text.size() > W) ++cut;
  field = TrimBlanks(std::string_view(text).substr(0, W));
}

// Backslash and comma are always escaped; a semicolon only inside an ADR component, where it would
// split components.
std::string Escaped(std::string_view cp437, bool component) {
  std::string out;
  for (char ch : netware::emu::Cp437ToUtf8(cp437)) {
    if (ch == '\\' || ch == ',' || (component && ch == ';')) out += '\\';
    out += ch;
  }
  return out;
}

// Folds at 75 octets, never inside a UTF-8 sequence.
void AddLine(std::string& out, std::string_view line) {
  std::size_t room = kFoldOctets;
  while (line.size() > room) {
    // Continuation lines hold 74 octets because their leading space counts. The cut steps back
    // over UTF-8 continuation bytes: if octets 74 and 75 are C3 A4, line[75] is A4, so cut becomes
    // 74 and both bytes start the next line.
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut)).append("\r\n ");
    line.remove_prefix(cut);
    room = kFoldOctets - 1;
  }
  out.append(line).append("\r\n");
}

void AddCard(std::string& out, const AddressEntry& e) {
  AddLine(out, "BEGIN:VCARD");
  AddLine(out, "VERSION:4.0");
  AddLine(out, "FN:" + Escaped(e.real_name.view(), false));
  if (!e.nickname.empty()) AddLine(out, "NICKNAME:" + Escaped(e.nickname.view(), false));
  if (!e.mailbox.empty()) AddLine(out, "EMAIL:" + Escaped(e.mailbox.view(), false));
  if (!e.phone.empty()) AddLine(out, "TEL;VALUE=text:" + Escaped(e.phone.view(), false));
  // Trailing empty address lines are dropped; inner empty ones stay as empty pieces so lines keep
  // their places, e.g. {"", "x", "", "4th"} gives the street \nx\n\n4th.
  int last = kAddressLines;
  while (last > 0 && e.address[last - 1].empty()) --last;
  if (last > 0) {
    std::string street;
    for (int i = 0; i < last; ++i) street += (i ? "\\n" : "") + Escaped(e.address[i].view(), true);
    AddLine(out, "ADR:;;" + street + ";;;;");
  }
  if (!e.comments.empty()) AddLine(out, "NOTE:" + Escaped(e.comments.view(), false));
  AddLine(out, "END:VCARD");
}

}  // namespace

AddressEntry EntryFor(const Contact& c, int& cut) {
  AddressEntry e;
  Put(e.nickname, c.nickname, cut);
  Put(e.real_name, c.full_name, cut);
  Put(e.phone, c.phone, cut);
  Put(e.mailbox, c.email, cut);
  Put(e.comments, c.note, cut);
  std::vector<std::string> lines;
  if (!c.organisation.empty()) lines.push_back(c.organisation);
  lines.insert(lines.end(), c.address_lines.begin(), c.address_lines.end());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i < static_cast<std::size_t>(kAddressLines)) {
      Put(e.address[i], lines[i], cut);
    } else if (!TrimBlanks(lines[i]).empty()) {
      ++cut;
    }
  }
  cut += c.other_emails;
  return e;
}

ImportReport ImportContacts(AddressBook& book, const std::vector<Contact>& contacts) {
  ImportReport report;
  report.read = static_cast<int>(contacts.size());
  std::set<std::string> known;
  for (int n = 1; n <= book.count(); ++n) known.insert(FoldedKey(book.entry(n).mailbox.view()));
  for (const AddressEntry& e : book.beyond_capacity()) known.insert(FoldedKey(e.mailbox.view()));
  for (const Contact& contact : contacts) {
    int cut = 0;
    AddressEntry entry = EntryFor(contact, cut);
    const std::string key = FoldedKey(entry.mailbox.view());
    // An empty key never matches, so contacts without a mailbox are always taken; a taken
    // contact's key joins `known`, so later ones in the same file become duplicates.
    if (!key.empty() && known.count(key)) {
      ++report.duplicates;
      continue;
    }
    // Once AddBlank refuses, the remaining contacts are neither taken nor counted as duplicates;
    // `read` still counts them.
    if (!book.AddBlank()) {
      report.full = true;
      break;
    }
    book.Current() = std::move(entry);
    known.insert(key);
    report.cut += cut;
    ++report.taken;
  }
  return report;
}

std::string WriteVCards(const AddressBook& book) {
  std::string out;
  for (int n = 1; n <= book.count(); ++n) AddCard(out, book.entry(n));
  for (const AddressEntry& e : book.beyond_capacity()) AddCard(out, e);
  return out;
}

}  // namespace pelk::namedeck
