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

bool IsEnvelopeWithAddress(std::string_view line) {
  return line.starts_with("From ") && line.find('@', 1) != std::string_view::npos;
}

bool BlankAfterTrim(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

}  // namespace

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

struct Extraction {
  const ExtractOptions& options;
  std::string* reply_address;
  OutFile out;
  FilterState filter;
  bool body_reached = false;
  std::string scratch;

  void Handle(std::string_view text) {
    if (BlankAfterTrim(text)) body_reached = true;
    bool write = options.keep_envelope || !IsEnvelopeWithAddress(text);
    scratch.assign(text);
    if (FilterLine(scratch, write, options.filter_on, filter)) {
      out.Write(scratch);
      out.Write("\r\n");
    }
    std::string_view view = text.substr(0, kReaderWidth);
    if (StartsWithNoCase(view, "FROM:") && reply_address->empty()) {
      *reply_address = TakeWords(view, 2, 80);
    }
    if (StartsWithNoCase(view, "REPLY-TO:") && !body_reached) {
      *reply_address = TakeWords(view, 2, 80);
    }
  }
};

}  // namespace

int ExtractMessage(const std::filesystem::path& mailbox, const MessageIndex& index, int entry,
                   const std::filesystem::path& out, const ExtractOptions& options,
                   std::string* reply_address) {
  if (index.MessageCount() == 0 || entry < 1 || entry > index.MessageCount()) return 0;
  const MessageEntry& message = index.Entry(entry);
  *reply_address = TrimRight(message.from_text);
  Extraction job{options, reply_address, {}, {}, false, {}};
  if (int error = job.out.Create(out)) return error;
  int fd = ::open(mailbox.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  // Appends never move what was indexed, so the recorded offset is good
  // while the file is the one that was read.
  bool seek = index.identity.Known() && IdentityOf(mailbox) == index.identity;
  int64_t start = seek ? message.first_offset : 0;
  int error = 0;
  if (start > 0 && ::lseek(fd, start, SEEK_SET) < 0) error = errno;
  LineScanner scanner(fd, start);
  int32_t number = seek ? message.first_line - 1 : 0;
  Line line;
  while (error == 0 && number < message.last_line && scanner.Next(&line, &error)) {
    ++number;
    if (number >= message.first_line) job.Handle(line.text);
  }
  ::close(fd);
  int close_error = job.out.Close(false);
  return error != 0 ? error : close_error;
}

}  // namespace pelk::mail
