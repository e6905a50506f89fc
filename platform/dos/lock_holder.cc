// Finding the process behind a lock, as far as the system tells it.

#include "platform/dos/lock_holder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace pelk::dos {
namespace {

namespace fs = std::filesystem;

// Returned whenever neither the lock query nor the /proc search yields a process id.
constexpr char kUnknownHolder[] = "another process (the system does not say which)";

std::optional<pid_t> PosixHolder(int fd) {
  // Zero-filled, so start 0 and length 0 cover the whole file. F_GETLK then reports any lock that
  // would conflict with a write lock on any byte.
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  // A failed query, no conflicting lock, or a pid that is not positive each leave the answer to
  // the /proc search.
  if (::fcntl(fd, F_GETLK, &range) != 0 || range.l_type == F_UNLCK || range.l_pid <= 0) {
    return std::nullopt;
  }
  return range.l_pid;
}

// The lock lines of /proc/<pid>/fdinfo/<n> name the file as
// "<major>:<minor>:<inode>" with the device numbers in hex.
std::string FileToken(const struct stat& info) {
  char token[64];
  // Spaces on both sides keep the token to whole fields. Device 8:1 with inode 42 gives " 08:01:42
  // ", which cannot match inode 420.
  std::snprintf(token, sizeof token, " %02x:%02x:%llu ", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  return token;
}

bool HoldsLockOn(const fs::path& fdinfo, const std::string& token) {
  std::ifstream in(fdinfo);
  std::string line;
  while (std::getline(in, line)) {
    // The appended space lets a token that ends the line match as well.
    if (line.starts_with("lock:") && (line + " ").find(token) != std::string::npos) return true;
  }
  return false;
}

// Our own descriptor's locks are not the ones we wait for.
std::optional<pid_t> SearchOpenFiles(int fd, const struct stat& info) {
  const std::string token = FileToken(info);
  const pid_t self = ::getpid();
  std::error_code error;
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    const std::string name = process.path().filename();
    // Only all-digit names under /proc are processes. An fdinfo folder that cannot be read yields
    // no entries and is passed over.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(process.path() / "fdinfo", ignored)) {
      // Only the waiting descriptor itself is skipped. Another descriptor of this process on the
      // same file still counts as a holder.
      if (pid == self && entry.path().filename() == std::to_string(fd)) continue;
      if (HoldsLockOn(entry.path(), token)) return pid;
    }
  }
  return std::nullopt;
}

std::string ProcessText(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string command;
  std::getline(in, command);
  // Without a readable comm line the text is just "process <pid>".
  return "process " + std::to_string(pid) + (command.empty() ? "" : " (" + command + ")");
}

}  // namespace

std::string LockHolderText(int fd) {
  if (std::optional<pid_t> pid = PosixHolder(fd)) return ProcessText(*pid);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return kUnknownHolder;
  if (std::optional<pid_t> pid = SearchOpenFiles(fd, info)) return ProcessText(*pid);
  return kUnknownHolder;
}

std::string StuckLockLine(const std::string& path, int fd, std::chrono::milliseconds waited) {
  // Rounds to the nearest tenth. 1249 ms gives 12 tenths, "1.2 seconds"; 950 ms gives 10, "1
  // second", the only singular case.
  const long tenths = (waited.count() + 50) / 100;
  std::string seconds = std::to_string(tenths / 10);
  if (tenths % 10 != 0) seconds += "." + std::to_string(tenths % 10);
  std::ostringstream line;
  line << path << " is locked by " << LockHolderText(fd) << "; gave up after " << seconds
       << (tenths == 10 ? " second" : " seconds");
  return line.str();
}

}  // namespace pelk::dos
