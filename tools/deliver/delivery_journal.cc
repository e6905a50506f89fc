// The delivery agent's journal of the append in progress.

#include "tools/deliver/delivery_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>

#include "platform/dos/files.h"
#include "platform/dos/own_file.h"

namespace pelk::deliver {
namespace {

// The heading includes its newline, so kStateAt, its length plus that of "state=", is the byte
// offset of the state letter.
constexpr std::string_view kHeading = "PELK-DELIVER-JOURNAL 1\n";
constexpr std::string_view kStateKey = "state=";
// Where the state letter stands: right after the heading and the key.
constexpr off_t kStateAt = static_cast<off_t>(kHeading.size() + kStateKey.size());
// Each state is one letter, so MarkAppended can overwrite a single byte in place without moving
// the rest of the record.
constexpr char kAboutToAppend = 'I';
constexpr char kAppended = 'A';
constexpr mode_t kAgentOnly = 0600;

// Written as decimal device:inode:birth_ns, which ParseIdentity reads back.
std::string IdentityText(const mail::FileIdentity& id) {
  return std::to_string(id.device) + ":" + std::to_string(id.inode) + ":" + std::to_string(id.birth_ns);
}

template <class T>
bool ParseNumber(std::string_view text, T& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number. "12x" fails because `end` stops early, "" fails, and
  // out-of-range values fail through `error`.
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Exactly two colons are expected. A third colon lands in the birth_ns part and fails there.
bool ParseIdentity(std::string_view text, mail::FileIdentity& id) {
  const size_t first = text.find(':');
  const size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  return ParseNumber(text.substr(0, first), id.device) &&
         ParseNumber(text.substr(first + 1, second - first - 1), id.inode) &&
         ParseNumber(text.substr(second + 1), id.birth_ns);
}

}  // namespace

std::string FormatIntent(const AppendIntent& intent) {
  std::string text(kHeading);
  text += std::string(kStateKey) + (intent.appended ? kAppended : kAboutToAppend) + "\n";
  text += "job=" + intent.job_directory.string() + "\n";
  text += "number=" + std::to_string(intent.job_number) + "\n";
  text += "text=" + IdentityText(intent.text) + "\n";
  text += "directory=" + intent.mail_directory.string() + "\n";
  text += "login=" + intent.login + "\n";
  text += "mailbox=" + IdentityText(intent.mailbox) + "\n";
  text += "offset=" + std::to_string(intent.offset) + "\n";
  // The length lets ParseIntent reject a record whose bytes were cut short. The extra "\n" makes
  // the empty line that ends the text lines.
  text += "length=" + std::to_string(intent.bytes.size()) + "\n\n";
  return text + intent.bytes;
}

std::optional<AppendIntent> ParseIntent(const std::string& text) {
  if (!text.starts_with(kHeading)) return std::nullopt;
  const size_t blank = text.find("\n\n");
  if (blank == std::string::npos) return std::nullopt;
  std::map<std::string, std::string, std::less<>> fields;
  // The view runs from after the heading through the '\n' of the last field line (blank + 1).
  // Every line therefore ends in '\n' and `end` is never npos.
  std::string_view lines = std::string_view(text).substr(kHeading.size(), blank + 1 - kHeading.size());
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end + 1);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    // A repeated key keeps its last value.
    fields[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
  }
  AppendIntent intent;
  size_t length = 0;
  // operator[] yields "" for a missing key. "" matches neither state letter and fails every
  // ParseNumber or ParseIdentity, so a missing field rejects the record.
  const std::string& state = fields["state"];
  intent.job_directory = fields["job"];
  intent.mail_directory = fields["directory"];
  intent.login = fields["login"];
  intent.appended = state == std::string(1, kAppended);
  const bool parsed = (state == std::string(1, kAboutToAppend) || intent.appended) &&
                      ParseNumber(fields["number"], intent.job_number) &&
                      ParseIdentity(fields["text"], intent.text) &&
                      ParseIdentity(fields["mailbox"], intent.mailbox) &&
                      ParseNumber(fields["offset"], intent.offset) && ParseNumber(fields["length"], length);
  // A record cut short (a power loss before its sync) is no record.
  if (!parsed || text.size() - blank - 2 != length) return std::nullopt;
  // The size check above makes these exactly `length` bytes. For example, length=5 with only 3
  // bytes after the empty line gives nullopt.
  intent.bytes = text.substr(blank + 2);
  return intent;
}

DeliveryJournal::~DeliveryJournal() {
  if (fd_ >= 0) ::close(fd_);
}

std::string DeliveryJournal::Open(const std::filesystem::path& path) {
  dos::OwnFile own = dos::OpenOwnFile(path, kAgentOnly);
  if (own.fd < 0) {
    return "cannot open " + path.string() + ": " +
           (own.foreign.empty() ? std::strerror(own.error) : "it is " + own.foreign);
  }
  fd_ = own.fd;
  return "";
}

std::optional<AppendIntent> DeliveryJournal::Pending() const {
  // Without a journal there is no pending record.
  if (fd_ < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return std::nullopt;
  // The whole file is read. An empty file, as left by Clear or by a kill right after Begin's
  // truncation, lacks the heading and yields nullopt.
  std::optional<std::string> text = dos::ReadAt(fd_, 0, static_cast<size_t>(info.st_size));
  return text ? ParseIntent(*text) : std::nullopt;
}

bool DeliveryJournal::Begin(const AppendIntent& intent) {
  if (fd_ < 0) return true;  // no journal: delivery goes on, at least once
  const std::string text = FormatIntent(intent);
  // Truncating first keeps no tail of a longer earlier record. The sync puts the record on disk
  // before Begin returns true and the append starts.
  return ::ftruncate(fd_, 0) == 0 && dos::WriteAllAt(fd_, text, 0) && ::fdatasync(fd_) == 0;
}

bool DeliveryJournal::MarkAppended() {
  if (fd_ < 0) return true;
  // Only the state byte is overwritten, then synced.
  return dos::WriteAllAt(fd_, std::string_view(&kAppended, 1), kStateAt) && ::fdatasync(fd_) == 0;
}

void DeliveryJournal::Clear() {
  // Truncating to zero leaves Pending nothing to parse. A failure here is ignored.
  if (fd_ >= 0) (void)::ftruncate(fd_, 0);
}

}  // namespace pelk::deliver
