/*
 * Copies one indexed message out of the mailbox into a file with CR LF line ends.
 * ForEachMessageLine opens the mailbox, seeks to the entry's recorded byte offset when the file's
 * identity still matches the index (otherwise it counts lines from the start), and passes each of
 * the entry's lines to a visitor. ExtractMessage's visitor sends each line to Extraction::Handle.
 * Handle drops addressed envelope lines unless they are kept, runs FilterLine, writes the lines
 * that survive, and shows the untrimmed text to ReplyAddressReader. FilterState carries the
 * Received: continuation rule from one line to the next.
 */
#include "mailbox/message_extract.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "config/take_words.h"
#include "mailbox/line_scanner.h"
#include "mailbox/out_file.h"

namespace pelk::mail {

namespace {

using config::TakeWords;

// Header lines that only matter to the machines that carried the message.
constexpr std::string_view kRoutingHeaders[] = {
    "MESSAGE-ID:", "LINES:", "APPARENTLY-TO:", "RESENT", "PATH:", "STATUS: R",
};

// True for an empty line or one made only of spaces; a tab counts as text.
bool BlankAfterTrim(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

}  // namespace

// The '@' may be anywhere after the first character. "From a@x d" matches, "From x d" does not.
bool IsEnvelopeWithAddress(std::string_view line) {
  return line.starts_with("From ") && line.find('@', 1) != std::string_view::npos;
}

ReplyAddressReader::ReplyAddressReader(std::string_view from_text, std::string* reply_address)
    : reply_address_(reply_address) {
  *reply_address_ = TrimRight(from_text);
}

// The blank line itself marks the body before the checks run, so only a Reply-To: above it counts,
// and a later one overwrites an earlier one. From: fills the address only while it is still empty.
// Both checks look only at the first kReaderWidth characters.
void ReplyAddressReader::See(std::string_view text) {
  if (BlankAfterTrim(text)) body_reached_ = true;
  std::string_view view = text.substr(0, kReaderWidth);
  if (StartsWithNoCase(view, "FROM:") && reply_address_->empty()) {
    *reply_address_ = TakeWords(view, 2, 80);
  }
  if (StartsWithNoCase(view, "REPLY-TO:") && !body_reached_) {
    *reply_address_ = TakeWords(view, 2, 80);
  }
}

// The prefixes match by start, so "STATUS: R" also drops "Status: RO" and "RESENT" drops every
// Resent- header. previous_received lasts for one line only. Trailing blanks are trimmed even from
// a line that is dropped.
bool FilterLine(std::string& line, bool write, bool filter_on, FilterState& state) {
  if (!filter_on) return true;
  if (state.previous_received) {
    if (!line.empty() && (line[0] == '\t' || line[0] == ' ')) write = false;
    state.previous_received = false;
  }
  if (StartsWithNoCase(line, "RECEIVED:")) {
    state.previous_received = true;
    write = false;
  }
  for (std::string_view header : kRoutingHeaders) {
    if (StartsWithNoCase(line, header)) write = false;
  }
  std::size_t end = line.find_last_not_of(' ');
  line.resize(end == std::string::npos ? 0 : end + 1);
  return write;
}

namespace {

// options is held by reference, so it must outlive the job. scratch takes a copy because
// FilterLine trims in place, while reply must see the line as read.
struct Extraction {
  const ExtractOptions& options;
  ReplyAddressReader reply;
  OutFile out;
  FilterState filter;
  std::string scratch;

  void Handle(std::string_view text) {
    bool write = options.keep_envelope || !IsEnvelopeWithAddress(text);
    scratch.assign(text);
    if (FilterLine(scratch, write, options.filter_on, filter)) {
      out.Write(scratch);
      out.Write("\r\n");
    }
    reply.See(text);
  }
};

}  // namespace

int ForEachMessageLine(const std::filesystem::path& mailbox, const MessageIndex& index, int entry,
                       const std::function<bool(const Line&)>& visit, std::size_t block) {
  if (index.MessageCount() == 0 || entry < 1 || entry > index.MessageCount()) return 0;
  const MessageEntry& message = index.Entry(entry);
  int fd = ::open(mailbox.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  // Appends never move what was indexed, so the recorded offset is good
  // while the file is the one that was read.
  bool seek = index.identity.Known() && IdentityOf(mailbox) == index.identity;
  int64_t start = seek ? message.first_offset : 0;
  int error = 0;
  if (start > 0 && ::lseek(fd, start, SEEK_SET) < 0) error = errno;
  LineScanner scanner(fd, start, block);
  int32_t number = seek ? message.first_line - 1 : 0;
  Line line;
  while (error == 0 && number < message.last_line && scanner.Next(&line, &error)) {
    ++number;
    if (number >= message.first_line && !visit(line)) break;
  }
  ::close(fd);
  return error;
}

// An entry number out of range returns 0 before any output file is created. The reply address is
// set from the entry's sender as soon as job is built. A close error is reported only when reading
// succeeded.
int ExtractMessage(const std::filesystem::path& mailbox, const MessageIndex& index, int entry,
                   const std::filesystem::path& out, const ExtractOptions& options,
                   std::string* reply_address) {
  if (index.MessageCount() == 0 || entry < 1 || entry > index.MessageCount()) return 0;
  Extraction job{options, ReplyAddressReader(index.Entry(entry).from_text, reply_address), {}, {},
                 {}};
  if (int error = job.out.Create(out)) return error;
  int error = ForEachMessageLine(mailbox, index, entry, [&](const Line& line) {
    job.Handle(line.text);
    return true;
  });
  int close_error = job.out.Close(false);
  return error != 0 ? error : close_error;
}

}  // namespace pelk::mail
