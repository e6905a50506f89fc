/*
 * Reads and writes a bindery of users as tab-separated lines: login name, hex object ID, decimal
 * object type, and an optional full name. ParseBindery walks the text line by line, skips blank
 * and '#' lines, checks each remaining line with ParseUser, and rejects a login name or object ID
 * that an earlier accepted line already holds. A rejected line goes into damaged with its line
 * number and reason, and parsing continues. FormatBindery writes the same layout, so its output
 * reads back through ParseBindery. Login names are stored and looked up in upper case.
 */
#include "platform/netware/bindery.h"

#include <charconv>
#include <cstdio>

#include "platform/netware/shell.h"
#include "platform/netware/text_codec.h"

namespace pelk::netware::emu {
namespace {

// Starts with '#', so ParseBindery skips it when the formatted text is read back.
constexpr std::string_view kHeading =
    "# Pelk bindery: login name, object ID (hex), object type, full name; tab-separated\n";

bool IsAsciiAlnum(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

// Always yields at least one field. Adjacent tabs give an empty field, and a trailing tab gives an
// empty last field, so "a\t\tb\t" splits into 4 fields.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::optional<uint32_t> ParseObjectId(std::string_view text) {
  uint32_t value = 0;
  // The 8-digit limit keeps any value within 32 bits and also rejects padded text that would fit:
  // "000000001" has 9 digits and fails. Either letter case is accepted, and ID 0 is refused.
  if (text.empty() || text.size() > 8) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
  return value;
}

std::optional<uint16_t> ParseObjectType(std::string_view text) {
  uint16_t value = 0;
  // The value is parsed as 16 bits, so "65536" fails as out of range.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The user on one line, or why it cannot be read.
std::string ParseUser(std::string_view line, BinderyUser& user) {
  // Fields are checked in order and the first problem found is the one reported. user is only
  // partly filled on failure, and the caller then drops it.
  std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() < 3 || fields.size() > 4) {
    return "expected 3 or 4 tab-separated fields, found " + std::to_string(fields.size());
  }
  if (std::string problem = LoginNameProblem(fields[0]); !problem.empty()) return problem;
  std::optional<uint32_t> id = ParseObjectId(fields[1]);
  if (!id) return "object ID \"" + std::string(fields[1]) + "\" is not 1 to 8 hex digits (not 0)";
  std::optional<uint16_t> type = ParseObjectType(fields[2]);
  if (!type) return "object type \"" + std::string(fields[2]) + "\" is not a number 0-65535";
  if (fields.size() == 4) {
    if (std::string problem = FullNameProblem(fields[3]); !problem.empty()) return problem;
    user.full_name = std::string(fields[3]);
  }
  // The login name is validated as written but stored upper-cased, which makes the duplicate check
  // in ParseBindery case-insensitive.
  user.login_name = UpperAscii(fields[0]);
  user.object_id = *id;
  user.object_type = *type;
  return "";
}

}  // namespace

// Matching is case-insensitive because both sides are upper case. The scan is linear, and the
// pointer stays valid only until users grows.
const BinderyUser* Bindery::Find(std::string_view login_name) const {
  const std::string wanted = UpperAscii(login_name);
  for (const BinderyUser& user : users) {
    if (user.login_name == wanted) return &user;
  }
  return nullptr;
}

const BinderyUser* Bindery::FindObject(uint32_t object_id) const {
  for (const BinderyUser& user : users) {
    if (user.object_id == object_id) return &user;
  }
  return nullptr;
}

Bindery ParseBindery(std::string_view text) {
  Bindery bindery;
  // Counts every physical line, comments and blanks included, so a damaged entry's number matches
  // the line in the file.
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A final line without '\n' is still read. Text ending in '\n' leaves nothing, so no extra
    // empty line is counted.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    BinderyUser user;
    std::string problem = ParseUser(line, user);
    // The check runs only against lines already accepted. For "ann\t1\t0" then "ANN\t2\t0", the
    // second line is damaged. If the first line had been damaged, the second would be accepted.
    if (problem.empty() && bindery.Find(user.login_name)) problem = "login name " + user.login_name + " is already on an earlier line";
    if (problem.empty() && bindery.FindObject(user.object_id)) problem = "object ID " + HexText(user.object_id) + " is already on an earlier line";
    if (problem.empty()) {
      bindery.users.push_back(std::move(user));
    } else {
      bindery.damaged.push_back({number, std::move(problem)});
    }
  }
  return bindery;
}

std::string FormatBindery(const std::vector<BinderyUser>& users) {
  std::string text(kHeading);
  for (const BinderyUser& user : users) {
    char id[9];
    // Pads to 8 upper-case digits, so 0x1A becomes "0000001A", which still fits ParseObjectId's
    // 8-digit limit. id holds the 8 digits plus the terminator.
    std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(user.object_id));
    text += user.login_name + '\t' + id + '\t' + std::to_string(user.object_type);
    if (user.full_name) text += '\t' + *user.full_name;
    text += '\n';
  }
  return text;
}

std::string LoginNameProblem(std::string_view name) {
  if (name.empty()) return "the login name is empty";
  if (name.size() > static_cast<size_t>(kMaxLoginName)) {
    return "the login name is longer than " + std::to_string(kMaxLoginName) + " characters";
  }
  // The first character must be a letter or digit, so "-ann" fails here, before the loop's wider
  // character set.
  if (!IsAsciiAlnum(name.front())) return "the login name must start with a letter or digit";
  // The first disallowed character decides the message, and an empty result means the name is
  // acceptable.
  for (char ch : name) {
    if (IsAsciiAlnum(ch) || ch == '-' || ch == '_' || ch == '.') continue;
    if (ch == ' ' || ch == '\t') return "the login name must not contain blanks";
    if (ch == '/' || ch == '\\' || ch == ':') return "the login name must not contain path separators";
    return "the login name may hold only letters, digits, - _ and .";
  }
  return "";
}

std::string FullNameProblem(std::string_view name) {
  std::optional<std::u32string> codes = DecodeUtf8(name);
  if (!codes) return "the full name is not valid UTF-8";
  // The limit counts decoded code points, not UTF-8 bytes.
  if (codes->size() > static_cast<size_t>(kMaxFullName)) {
    return "the full name is longer than " + std::to_string(kMaxFullName) + " characters";
  }
  for (char32_t code : *codes) {
    // Rejects C0 controls (tab included), DEL and C1 controls 0x80 to 0x9F.
    if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) {
      return "the full name must not contain control characters";
    }
  }
  return "";
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    // Only ASCII a to z change. Every other byte, including UTF-8, is kept as it is.
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

std::string HexText(uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // The do-while writes at least one digit, so 0 gives "0". There is no padding: 0x1A gives "1A",
  // unlike FormatBindery's "0000001A".
  do {
    text.insert(text.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return text;
}

}  // namespace pelk::netware::emu
