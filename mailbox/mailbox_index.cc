/*
 * Builds the message index of a mailbox file. IndexMailbox opens the file and feeds its lines from
 * LineScanner into an IndexBuilder, then stores the finished entries with the file's size and
 * identity. The builder keeps the last entry of entries_ open, upper-cases only lines whose first
 * five characters may name a header, and lets ReadNormal or ReadDigest decide whether a line opens
 * a new entry or fills in the open one. In a normal mailbox's body, lines go through PassLines and
 * are only counted. Once 200 entries exist, the rest of the file is only counted into the last
 * one.
 */
#include "mailbox/mailbox_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "config/take_words.h"
#include "mailbox/line_scanner.h"

namespace pelk::mail {

namespace {

using config::TakeWords;

// A line is looked at only when its first five characters, upper-cased,
// occur somewhere in this text (the header names the reader knows).
constexpr std::string_view kExaminedText = "FROM FROM: SUBJE DATE: STATU";
// A blank line sets since_start_ to this value, far above both 1 and kDigestHeaderLines, so the
// next envelope line (normal mode) or the next Date:, From: or Subject: line (digest mode) opens a
// new entry.
constexpr int32_t kAfterBlank = 999;
constexpr int32_t kDigestHeaderLines = 8;

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// The key is matched as a substring of kExaminedText: "Subject: x" gives "SUBJE", and an envelope
// gives "FROM ". A shorter or empty line can pass too, but the Read functions then test full
// prefixes, so such a line changes nothing.
bool Examined(std::string_view line, MailMode mode) {
  char head[5];
  std::size_t n = std::min<std::size_t>(5, line.size());
  for (std::size_t i = 0; i < n; ++i) head[i] = UpCase(line[i]);
  std::string_view key(head, n);
  if (kExaminedText.find(key) != std::string_view::npos) return true;
  return mode == MailMode::kDigest && key == "REPLY";
}

// From and Reply-To values may be separated from their label by a tab.
std::string TabsToBlanks(std::string_view line) {
  std::string out(line);
  std::size_t first_tab = out.find('\t');
  // A tab is turned into a blank only when the line has one and does not begin with it. For
  // example, "From:\tAnn" becomes "From: Ann", whose value the tests read as "Ann".
  if (first_tab != std::string::npos && first_tab != 0) {
    std::replace(out.begin(), out.end(), '\t', ' ');
  }
  return out;
}

std::string Cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

std::string HeaderValue(std::string_view line, std::size_t width) {
  // TakeWords is asked for word 2 with a bound of 80. Subject lines keep their tabs, so
  // "Subject:\tHello world" yields only "world" in the tests.
  return Cut(TakeWords(line, 2, 80), width);
}

void Pad(std::string& text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
}

}  // namespace

// Only the ASCII letters a to z change; every other byte, including those above 127, is returned
// as it is.
char UpCase(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (UpCase(text[i]) != UpCase(prefix[i])) return false;
  }
  return true;
}

IndexBuilder::IndexBuilder(MailMode mode, std::function<void()> on_message_start)
    : mode_(mode), on_message_start_(std::move(on_message_start)) {
  // Lines before the first envelope line, such as "junk\nmore", therefore land in entry 1.
  entries_.emplace_back();  // entry 1 is open from the first line on
}

// Closes the previous entry on the line before `first_line`; the new entry then becomes Current.
void IndexBuilder::OpenEntry(int32_t first_line, int64_t offset) {
  entries_.back().last_line = first_line - 1;
  entries_.emplace_back();
  Current().first_line = first_line;
  Current().first_offset = offset;
}

// Full is tested after the line is used, so the envelope that opens entry 200 still fills in its
// sender before Add returns false.
bool IndexBuilder::Add(std::string_view text, int64_t offset) {
  ++line_number_;
  ++since_start_;
  // Only the first 255 characters of a line are seen, whether for blank testing or for reading
  // header values.
  std::string_view line = text.substr(0, kReaderWidth);
  if (IsBlank(line)) {
    in_header_ = false;
    since_start_ = kAfterBlank;
  }
  if (Examined(line, mode_)) {
    upper_.assign(line);
    for (char& ch : upper_) ch = UpCase(ch);
    if (mode_ == MailMode::kNormal) {
      ReadNormal(line, upper_, offset);
    } else {
      ReadDigest(line, upper_, offset);
    }
  }
  return !Full();
}

void IndexBuilder::ReadNormal(std::string_view line, std::string_view upper, int64_t offset) {
  MessageEntry* entry = &Current();
  // The envelope test is case-sensitive, on the raw line: "from x" starts nothing.
  if (line.starts_with("From ")) {
    if (since_start_ > 1) {
      OpenEntry(line_number_, offset);
      entry = &Current();
    } else {
      // A second envelope line right after the first: the message starts
      // here and the line before goes to the previous entry.
      entry->first_line = line_number_;
      entry->first_offset = offset;
      if (entries_.size() > 1) entries_[entries_.size() - 2].last_line = line_number_ - 1;
    }
    since_start_ = 0;
    in_header_ = true;
    // The sender is the envelope's second word only: "From a@x d" gives "a@x".
    entry->from_text = Cut(TakeWords(line, 2, 1), kFromWidth);
    if (on_message_start_) on_message_start_();
  } else if (upper.starts_with("FROM:")) {
    // A From: line in a message body keeps the sender already read, while one in the header
    // replaces the envelope's.
    if (in_header_) entry->from_text = HeaderValue(TabsToBlanks(line), kFromWidth);
  } else if (upper.starts_with("SUBJECT:")) {
    if (in_header_ && entry->subject_text.empty()) {
      entry->subject_text = HeaderValue(line, kSubjectWidth);
    }
  } else if (upper.starts_with("STATUS:")) {
    // Status is read even in a body, and any R on the line counts, so "Status: RO" marks read and
    // "Status: O" does not.
    if (upper.find('R') != std::string_view::npos) entry->read_flag = 1;
  } else if (upper.starts_with("DATE")) {
    if (entry->date_text.empty()) entry->date_text = HeaderValue(line, kDateWidth);
  }
}

// Here envelope lines mean nothing, the latest Subject: wins, and only a line starting "STATUS: R"
// marks read. Reply-To: fills the sender only while none is known.
void IndexBuilder::ReadDigest(std::string_view line, std::string_view upper, int64_t offset) {
  bool starts_part = upper.starts_with("DATE:") || upper.starts_with("FROM:") ||
                     upper.starts_with("SUBJECT:");
  if (starts_part && since_start_ > kDigestHeaderLines) {
    OpenEntry(line_number_, offset);
    since_start_ = 0;
  }
  MessageEntry& entry = Current();
  if (upper.starts_with("FROM:")) {
    if (on_message_start_) on_message_start_();
    entry.from_text = HeaderValue(TabsToBlanks(line), kFromWidth);
  } else if (upper.starts_with("REPLY-TO:")) {
    if (entry.from_text.empty()) entry.from_text = HeaderValue(TabsToBlanks(line), kFromWidth);
  } else if (upper.starts_with("SUBJECT:")) {
    entry.subject_text = HeaderValue(line, kSubjectWidth);
  } else if (upper.starts_with("STATUS: R")) {
    entry.read_flag = 1;
  } else if (upper.starts_with("DATE")) {
    if (entry.date_text.empty()) entry.date_text = HeaderValue(line, kDateWidth);
  }
}

std::vector<MessageEntry> IndexBuilder::Finish() {
  // An empty file still reads as one empty line.
  Current().last_line = std::max<int32_t>(line_number_, 1);
  if (Full()) {
    Current().from_text = kOverflowFrom;
    Current().subject_text = kOverflowSubject;
  }
  entries_.front().first_line = 1;
  entries_.front().first_offset = 0;
  for (MessageEntry& entry : entries_) {
    Pad(entry.from_text, kFromWidth);
    Pad(entry.subject_text, kSubjectWidth);
    entry.delete_mark = false;
  }
  return std::move(entries_);
}

// Every open failure counts as no mail and returns 0 with the cleared index.
int IndexMailbox(const std::filesystem::path& path, MailMode mode, MessageIndex* index,
                 const std::function<void()>& on_message_start) {
  index->Clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;  // no mail has arrived yet
  IndexBuilder builder(mode, on_message_start);
  LineScanner scanner(fd);
  Line line;
  int error = 0;
  for (;;) {
    // A body is stepped over up to its next line that can matter.
    if (builder.InBody()) builder.AddPassed(scanner.PassLines(INT64_MAX, true, {}, &error));
    if (error != 0 || !scanner.Next(&line, &error)) break;
    // After a full index, SkipLines counts the remaining lines into line_number_, so the 200th
    // entry's last_line reaches the end of the file.
    if (!builder.Add(line.text, line.offset)) {
      builder.AddUncounted(SkipLines(scanner, INT32_MAX, &error));
      break;
    }
  }
  struct stat st {};
  // fstat runs after the whole read, so mailbox_size is the size of the file at the end of the
  // reading.
  if (error == 0 && ::fstat(fd, &st) != 0) error = errno;
  // The identity is taken from the descriptor, so it names the file actually read even if the path
  // now names another.
  FileIdentity identity = IdentityOf(fd);
  ::close(fd);
  // On error the index stays as cleared at the start.
  if (error != 0) return error;
  index->entries = builder.Finish();
  index->mailbox_size = st.st_size;
  index->identity = identity;
  return 0;
}

namespace {
FileIdentity IdentityAt(int dirfd, const char* path, int flags) {
  struct statx sx {};
  // A failing statx gives an all-zero identity, which Known reports as unknown.
  if (::statx(dirfd, path, flags, STATX_INO | STATX_BTIME, &sx) != 0) return {};
  FileIdentity id;
  // The major device number goes in the high 32 bits and the minor in the low 32 bits.
  id.device = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  id.inode = sx.stx_ino;
  // Birth time is stored only when statx reports it; otherwise it stays 0.
  if (sx.stx_mask & STATX_BTIME) {
    id.birth_ns = sx.stx_btime.tv_sec * 1000000000LL + sx.stx_btime.tv_nsec;
  }
  return id;
}
}  // namespace

FileIdentity IdentityOf(const std::filesystem::path& path) {
  return IdentityAt(AT_FDCWD, path.c_str(), 0);
}

// With AT_EMPTY_PATH and an empty path, statx describes `fd` itself.
FileIdentity IdentityOf(int fd) { return IdentityAt(fd, "", AT_EMPTY_PATH); }

}  // namespace pelk::mail
