// Telling the contact file formats apart, the two small ones (abook's
// addressbook file and alias lines), and the text helpers the readers share.

#include <map>

#include "namedeck/contact.h"

#include "namedeck/ascii_text.h"

namespace pelk::namedeck {

namespace {

// Blanks are only space and tab; CR is left for TextLines to remove.
bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// "[12]": a numbered abook section.
bool IsEntrySection(std::string_view line) {
  // "[]" fails on length, "[format]" on its letters; "[0]" and "[12]" pass.
  if (line.size() < 3 || line.front() != '[' || line.back() != ']') return false;
  for (char ch : line.substr(1, line.size() - 2)) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

// Addresses at commas outside quotes, angle brackets and parentheses.
std::vector<std::string> SplitAddressList(std::string_view list) {
  // Starts with one empty piece, so an empty list gives {""}, which AddAddresses skips. `"Stone,
  // Bob" <b@x>` stays one piece; `a@x, b@x` gives "a@x" and " b@x".
  std::vector<std::string> out{""};
  bool quoted = false;
  int nested = 0;
  for (char ch : list) {
    if (ch == '"') quoted = !quoted;
    if (!quoted && (ch == '<' || ch == '(')) ++nested;
    // A closer only decrements when something is open, so the depth never goes negative.
    if (!quoted && (ch == '>' || ch == ')') && nested > 0) --nested;
    if (ch == ',' && !quoted && nested == 0) {
      out.emplace_back();
    } else {
      out.back() += ch;
    }
  }
  return out;
}

// The list without a trailing "# comment" (a "#" after a blank, outside quotes).
std::string_view WithoutComment(std::string_view text) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    // The "#" must follow a blank: "a@x # c" ends before it, "a#b@x" is kept whole.
    if (text[i] == '#' && !quoted && i > 0 && IsBlank(text[i - 1])) return text.substr(0, i);
  }
  return text;
}

std::string_view NextWord(std::string_view& rest) {
  // Leading blanks go before the word; `rest` keeps what follows, blank included. An empty `rest`
  // gives an empty word.
  rest = TrimBlanks(rest);
  std::size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  rest = rest.substr(end);
  return word;
}

void AddAddresses(Contact& c, const std::vector<std::string>& addresses) {
  for (const std::string& one : addresses) {
    std::string name, address;
    SplitNamedAddress(one, name, address);
    // The first piece with an address gives `email`, and its name only if `full_name` is still
    // empty; each later address only counts in `other_emails`.
    if (address.empty()) continue;
    if (c.email.empty()) {
      c.email = address;
      if (c.full_name.empty()) c.full_name = name;
    } else {
      ++c.other_emails;
    }
  }
}

Contact AbookContact(const std::map<std::string, std::string>& f) {
  auto get = [&f](const char* key) {
    auto it = f.find(key);
    return it == f.end() ? std::string() : it->second;
  };
  Contact c;
  c.nickname = get("nick");
  c.full_name = get("name");
  AddAddresses(c, SplitAddressList(get("email")));
  // The phone is the first non-empty of phone, mobile and workphone.
  for (const char* key : {"phone", "mobile", "workphone"}) {
    if (c.phone.empty()) c.phone = get(key);
  }
  for (const char* key : {"address", "address2"}) {
    if (!get(key).empty()) c.address_lines.push_back(get(key));
  }
  std::string town;
  // City Springfield, state IL and zip 62704 give "Springfield IL 62704"; missing parts add no
  // extra blank.
  for (const char* key : {"city", "state", "zip"}) {
    if (get(key).empty()) continue;
    town += (town.empty() ? "" : " ") + get(key);
  }
  if (!town.empty()) c.address_lines.push_back(town);
  if (!get("country").empty()) c.address_lines.push_back(get("country"));
  c.note = get("notes");
  return c;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // "a\n\nb\n" gives "a", "", "b": a final LF adds no empty line, and empty text gives no lines.
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

ContactFormat DetectContactFormat(std::string_view text) {
  bool abook = false;
  // The first vCard or alias line decides at once, in file order; abook sections only decide at
  // the end. "aliases x" is not an alias line, since a blank must follow "alias".
  for (std::string_view raw : TextLines(text)) {
    std::string_view line = TrimBlanks(raw);
    if (StartsWithNoCase(line, "begin:vcard")) return ContactFormat::kVCard;
    if (StartsWithNoCase(line, "alias") && line.size() > 5 && IsBlank(line[5])) {
      return ContactFormat::kAlias;
    }
    if (line == "[format]" || IsEntrySection(line)) abook = true;
  }
  return abook ? ContactFormat::kAbook : ContactFormat::kUnknown;
}

void SplitNamedAddress(std::string_view text, std::string& name, std::string& address) {
  text = TrimBlanks(text);
  name.clear();
  address.clear();
  const std::size_t open = text.rfind('<');
  const std::size_t close = text.rfind('>');
  // The last `<` and last `>` are used; a `>` before the `<` falls through to the parenthesis
  // form. `cy@x (Cy Young)` gives address "cy@x" and name "Cy Young"; without `)` the rest of the
  // text is the name.
  if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
    address = TrimBlanks(text.substr(open + 1, close - open - 1));
    name = TrimBlanks(text.substr(0, open));
  } else if (const std::size_t paren = text.find('('); paren != std::string_view::npos) {
    address = TrimBlanks(text.substr(0, paren));
    std::string_view rest = text.substr(paren + 1);
    name = TrimBlanks(rest.substr(0, rest.rfind(')')));
  } else {
    address = text;
  }
  // Only one pair of enclosing quotes is removed.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
  }
}

std::vector<Contact> ReadAbook(std::string_view text) {
  std::vector<Contact> contacts;
  std::map<std::string, std::string> fields;
  bool in_entry = false;
  // Fields under a non-numbered section such as [format] are dropped; finish runs at each header
  // and once after the last line.
  auto finish = [&] {
    if (in_entry) contacts.push_back(AbookContact(fields));
    fields.clear();
  };
  for (std::string_view raw : TextLines(text)) {
    std::string_view line = TrimBlanks(raw);
    // Only whole lines beginning with "#" are comments.
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      finish();
      in_entry = IsEntrySection(line);
      continue;
    }
    const std::size_t eq = line.find('=');
    if (in_entry && eq != std::string_view::npos) {
      // A repeated key keeps its last value; lines without "=" are ignored.
      fields[std::string(TrimBlanks(line.substr(0, eq)))] = TrimBlanks(line.substr(eq + 1));
    }
  }
  finish();
  return contacts;
}

std::vector<Contact> ReadAliases(std::string_view text) {
  std::vector<Contact> contacts;
  for (std::string_view raw : TextLines(text)) {
    std::string_view rest = TrimBlanks(raw);
    // "alias" with nothing after it is skipped; remove_prefix leaves the blank, which NextWord
    // trims.
    if (!StartsWithNoCase(rest, "alias") || rest.size() < 6 || !IsBlank(rest[5])) continue;
    rest.remove_prefix(5);
    std::string_view key = NextWord(rest);
    // Each "-group" consumes its name and the following word: "alias -group work cy ..." gives the
    // key "cy".
    while (key == "-group") {
      NextWord(rest);
      key = NextWord(rest);
    }
    // A line with a key but no address still gives a contact, with an empty email.
    if (key.empty()) continue;
    Contact c;
    c.nickname = key;
    AddAddresses(c, SplitAddressList(WithoutComment(rest)));
    contacts.push_back(std::move(c));
  }
  return contacts;
}

}  // namespace pelk::namedeck
