// The mailbox's own line ends for what is appended to it.

#include "tools/deliver/mailbox_line_ends.h"

#include <unistd.h>

#include <cstring>

namespace pelk::deliver {
namespace {

// How much of the file is read at a time while looking for the first line
// end; a mailbox's first line is its short envelope line.
constexpr std::size_t kChunk = 4096;

}  // namespace

bool MailboxUsesBareLf(int fd) {
  char buffer[kChunk];
  char before = 0;  // the byte before the current chunk
  for (off_t at = 0;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) return false;
    const void* lf = std::memchr(buffer, '\n', static_cast<std::size_t>(n));
    if (lf != nullptr) {
      const std::size_t index = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer);
      return (index == 0 ? before : buffer[index - 1]) != '\r';
    }
    before = buffer[n - 1];
    at += n;
  }
}

std::string WithBareLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t cr = text.find("\r\n", at);
    if (cr == std::string_view::npos) cr = text.size();
    out.append(text.substr(at, cr - at));
    if (cr == text.size()) break;
    out += '\n';
    at = cr + 2;
  }
  return out;
}

std::string InMailboxLineEnds(int fd, std::string_view entry) {
  return MailboxUsesBareLf(fd) ? WithBareLf(entry) : std::string(entry);
}

}  // namespace pelk::deliver
