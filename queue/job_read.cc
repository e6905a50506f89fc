#include "queue/job_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "queue/descriptor.h"

namespace pelk::queue {
namespace {

constexpr char kCtrlZ = 26;

}  // namespace

dos::Result<std::string> ReadEverything(int fd) {
  std::string bytes;
  char buffer[8192];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return dos::Fail(dos::kDiskRead);
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

std::vector<std::string> SplitDosLines(std::string_view bytes) {
  // Only the run of Ctrl-Z bytes that ends the file is DOS's end-of-file
  // mark; one that text follows is a character of the message (binary junk,
  // a pasted file), and cutting there would deliver half of it.
  while (!bytes.empty() && bytes.back() == kCtrlZ) bytes.remove_suffix(1);
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

dos::Result<std::vector<std::string>> ReadPlainFileLines(const std::filesystem::path& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer that never comes.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    return dos::Fail(errno == ELOOP ? dos::kAccessDenied : dos::DosErrorFromErrno(errno));
  }
  struct stat info{};
  if (::fstat(file.get(), &info) != 0) return dos::Fail(dos::kDiskRead);
  if (!S_ISREG(info.st_mode)) return dos::Fail(dos::kAccessDenied);
  auto bytes = ReadEverything(file.get());
  if (!bytes) return bytes.status();
  return SplitDosLines(*bytes);
}

}  // namespace pelk::queue
