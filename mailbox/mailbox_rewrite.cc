#include "mailbox/mailbox_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "mailbox/line_scanner.h"
#include "mailbox/out_file.h"
#include "platform/dos/files.h"
#include "platform/dos/replacement_file.h"

namespace pelk::mail {

namespace {

constexpr long long kSmallestMailbox = 3;
constexpr std::string_view kDosLineEnd = "\r\n";

class Rewriter {
 public:
  Rewriter(LineScanner& scanner, OutFile& out, const RewriteOptions& options)
      : scanner_(scanner), out_(out), options_(options) {}

  // Reads the lines of one entry, writing them unless it is deleted. Only a
  // kept header is read line by line; the last entry's body is left for
  // the copy of the rest of the file.
  int CopyEntry(const MessageEntry& entry, bool last) {
    if (options_.on_entry) options_.on_entry();
    bool status_written = false;
    in_header_ = true;
    Line line;
    int error = 0;
    for (int32_t n = entry.first_line; n <= entry.last_line; ++n) {
      if (entry.delete_mark || !in_header_) {
        if (last && !entry.delete_mark) return 0;
        return Pass(entry.last_line - n + 1, !entry.delete_mark);
      }
      if (!scanner_.Next(&line, &error)) return error;
      if (!line.end.empty()) lf_only_ = line.end.size() == 1;
      WriteKept(line, entry.read_flag == 1, &status_written);
    }
    return 0;
  }

 private:
  // A body, or a deleted entry, stays as it stands: copied (or stepped
  // over) in large pieces, not line by line.
  int Pass(int64_t lines, bool kept) {
    int error = 0;
    std::function<void(std::string_view)> sink;
    if (kept) sink = [this](std::string_view piece) { out_.Write(piece); };
    int64_t passed = scanner_.PassLines(lines, /*stop_at_marked=*/false, sink, &error, &lf_only_);
    Line line;
    while (error == 0 && passed < lines && scanner_.Next(&line, &error)) {
      ++passed;
      if (!line.end.empty()) lf_only_ = line.end.size() == 1;
      if (kept) sink(std::string_view(line.text.data(), line.text.size() + line.end.size()));
    }
    return error;
  }

  void WriteKept(const Line& line, bool read, bool* status_written) {
    // Inserted lines end as the file's lines do, CR LF or LF alone.
    std::string_view end = line.end.empty() ? (lf_only_ ? "\n" : kDosLineEnd) : line.end;
    if (!first_written_) {
      // The file must start with an envelope line, also when the first
      // kept message was a digest part.
      if (!line.text.starts_with("From ")) {
        out_.Write(options_.envelope_line);
        out_.Write(end);
      }
      first_written_ = true;
    }
    if (line.text.empty() && read && !*status_written) {
      out_.Write(kStatusReadLine);
      out_.Write(end);
      *status_written = true;
    }
    // Only the header's status lines give way to the mark; a body line
    // that happens to begin "Status:" is the sender's text.
    const bool old_status = in_header_ && StartsWithNoCase(line.text, "STATUS:");
    if (line.text.empty()) in_header_ = false;
    if (!old_status) {
      out_.Write(line.text);
      out_.Write(line.end);
    }
  }

  LineScanner& scanner_;
  OutFile& out_;
  const RewriteOptions& options_;
  bool first_written_ = false;
  bool lf_only_ = false;
  bool in_header_ = true;  // of the entry being copied: up to its first empty line
};

// The index describes the file only while it is the same file, at least as
// long as when it was read.
bool Describes(const MessageIndex& index, int fd, const struct stat& st) {
  if (st.st_size < index.mailbox_size) return false;
  return !index.identity.Known() || IdentityOf(fd) == index.identity;
}

int CopyFile(LineScanner& scanner, const MessageIndex& index, OutFile& out,
             const RewriteOptions& options) {
  Rewriter rewriter(scanner, out, options);
  const std::size_t count = index.entries.size();
  for (std::size_t n = 0; n < count; ++n) {
    if (int error = rewriter.CopyEntry(index.entries[n], n + 1 == count)) return error;
  }
  // The rest of the file as it stands: the last message's body, mail
  // appended since the reading, anything past a Ctrl-Z.
  out.Write(scanner.TakeBuffered());
  return out.CopyFrom(scanner.fd(), scanner.ReadOffset());
}

// The new mailbox takes the old one's place; a result under 3 bytes means
// no mail is left, and no mailbox file either.
RewriteResult PutInPlace(const std::filesystem::path& mailbox, dos::ReplacementFile& work,
                         OutFile& out, mode_t mode) {
  RewriteResult result;
  const bool too_small = out.Size() < kSmallestMailbox;
  if (int error = out.Close(/*sync=*/false)) return {RewriteOutcome::kNothing, error, /*writing=*/true};
  if (too_small) {
    work.Discard();
    result.outcome = RewriteOutcome::kRemoved;
    if (::unlink(mailbox.c_str()) != 0 && errno != ENOENT) result.error = errno;
    if (result.error == 0) result.error = SyncDirectory(mailbox.parent_path());
  } else {
    result.outcome = RewriteOutcome::kReplaced;
    result.error = work.Commit(mode);
  }
  result.writing = result.error != 0;
  return result;
}

}  // namespace

RewriteResult RewriteMailbox(const std::filesystem::path& mailbox, const MessageIndex& index,
                             const RewriteOptions& options) {
  if (index.MessageCount() == 0) return {};
  int fd = ::open(mailbox.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Gone (another program removed it): nothing of it to write back.
    return {RewriteOutcome::kNothing, errno == ENOENT ? 0 : errno};
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    return {RewriteOutcome::kNothing, error};
  }
  if (!Describes(index, fd, st)) {
    ::close(fd);
    return {RewriteOutcome::kStale, 0};
  }
  dos::ReplacementFile work;
  OutFile out;
  int error = work.Create(mailbox);
  if (error == 0) error = out.Attach(work.Duplicate());
  if (error != 0) {
    ::close(fd);
    return {RewriteOutcome::kNothing, error};
  }
  // Keep the group a shared volume gives the mailbox (the delivery agent
  // may write through it); failing that the file stays ours alone, within
  // the umask.
  mode_t mode = st.st_mode & 07777;
  if (::fchown(work.fd(), static_cast<uid_t>(-1), st.st_gid) != 0) mode &= dos::DefaultFileMode();
  LineScanner scanner(fd);
  error = CopyFile(scanner, index, out, options);
  ::close(fd);
  if (error != 0) {
    out.Close(false);
    return {RewriteOutcome::kNothing, error};
  }
  return PutInPlace(mailbox, work, out, mode);
}

}  // namespace pelk::mail
