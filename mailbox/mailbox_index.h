#pragma once
// The message index of a mailbox file: which lines make up which message,
// and the sender, subject, date and read mark of each, for at most 200
// messages. The last entry of a full index stands for the whole rest of the
// file, so indexing never hides mail from the write-back.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::mail {

/// How a mailbox is split into messages (the MAILMODE setting).
enum class MailMode : int {
  kNormal = 1,  ///< a line beginning "From " starts a message
  kDigest = 2,  ///< Date:/From:/Subject: after a blank line or 8 lines starts one
};

inline constexpr int kMaxEntries = 200;
inline constexpr std::size_t kFromWidth = 80;
inline constexpr std::size_t kSubjectWidth = 80;
inline constexpr std::size_t kDateWidth = 40;
/// Readers of a line look at no more than this many characters.
inline constexpr std::size_t kReaderWidth = 255;
inline constexpr std::string_view kOverflowFrom = "** Max num of msgs exceeded **";
inline constexpr std::string_view kOverflowSubject = "** Delete messages to continue **";

struct MessageEntry {
  std::string from_text;     ///< at most 80; padded with blanks to 80 after reading
  std::string subject_text;  ///< at most 80; padded with blanks to 80 after reading
  std::string date_text;     ///< at most 40
  int read_flag = 0;         ///< 1 when marked read
  int32_t first_line = 1;    ///< first line of the message, counted from 1
  int32_t last_line = 0;     ///< its last line
  bool delete_mark = false;
  int64_t first_offset = 0;  ///< byte offset of first_line in the file read

  int32_t LineCount() const { return last_line - first_line + 1; }
};

/// Which file an index was read from: a write-back replaces the file, so a
/// changed identity means the index no longer describes it.
/// The birth time tells a new file from an old one that got a freed inode
/// number back (0 where the file system does not keep it).
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t birth_ns = 0;
  bool Known() const { return inode != 0; }
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct MessageIndex {
  std::vector<MessageEntry> entries;  ///< entry n (1-based) is entries[n - 1]
  int64_t mailbox_size = 0;           ///< size at the end of the last reading; 0 when none
  FileIdentity identity;              ///< of the file read; unknown when none

  int MessageCount() const { return static_cast<int>(entries.size()); }
  /// Whether entry `n` is the last entry of a full index, the one that
  /// stands for every message from the 200th on.
  bool IsOverflowEntry(int n) const { return n == kMaxEntries && MessageCount() == kMaxEntries; }
  MessageEntry& Entry(int n) { return entries[static_cast<std::size_t>(n - 1)]; }
  const MessageEntry& Entry(int n) const { return entries[static_cast<std::size_t>(n - 1)]; }
  void Clear() { *this = MessageIndex(); }
};

/// Builds an index from lines fed in file order. Exposed so the splitting
/// rules can be tested line by line; IndexMailbox drives it over a file.
class IndexBuilder {
 public:
  /// `on_message_start` runs at every envelope line (mode 1) or From: line
  /// (mode 2), where the mailer refreshes its clock during a long read.
  IndexBuilder(MailMode mode, std::function<void()> on_message_start = {});

  /// Feeds the next line (without its line end). False once the index is
  /// full: the remaining lines then only count, through AddUncounted.
  bool Add(std::string_view text, int64_t offset);
  /// Counts `lines` more lines into the last entry.
  void AddUncounted(int64_t lines) { line_number_ += static_cast<int32_t>(lines); }
  /// Whether only lines MarkedLineStart picks can change the index now: in
  /// the body of a message of a normal mailbox, with room left.
  bool InBody() const { return mode_ == MailMode::kNormal && !in_header_ && !Full(); }
  /// Counts `lines` body lines that MarkedLineStart does not pick, as Add
  /// would have.
  void AddPassed(int64_t lines) {
    line_number_ += static_cast<int32_t>(lines);
    since_start_ += static_cast<int32_t>(lines);
  }
  bool Full() const { return static_cast<int>(entries_.size()) >= kMaxEntries; }
  /// Closes the last entry and pads the texts; `any_line` is false for a
  /// file without a single line (it still yields one empty entry).
  std::vector<MessageEntry> Finish();

 private:
  MessageEntry& Current() { return entries_.back(); }
  void OpenEntry(int32_t first_line, int64_t offset);
  void ReadNormal(std::string_view line, std::string_view upper, int64_t offset);
  void ReadDigest(std::string_view line, std::string_view upper, int64_t offset);

  MailMode mode_;
  std::function<void()> on_message_start_;
  std::vector<MessageEntry> entries_;
  int32_t line_number_ = 0;
  int32_t since_start_ = 0;
  bool in_header_ = true;
  std::string upper_;  // scratch: the upper-cased reader view
};

/// Indexes the mailbox file at `path` (a host path). A file that does not
/// exist or cannot be opened gives an empty index and 0; a read error gives
/// the errno (the caller ends the program). `index->mailbox_size` is the
/// size of the file when the reading ended.
int IndexMailbox(const std::filesystem::path& path, MailMode mode, MessageIndex* index,
                 const std::function<void()>& on_message_start = {});

/// The identity of the file at `path`, unknown when it does not exist.
FileIdentity IdentityOf(const std::filesystem::path& path);
/// The identity of an open file.
FileIdentity IdentityOf(int fd);

/// ASCII upper case, as DOS UpCase.
char UpCase(char ch);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace pelk::mail
