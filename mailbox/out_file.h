#pragma once
// A buffered output file for the mailbox code: large writes, an explicit
// sync, and errno results instead of exceptions.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace pelk::mail {

class OutFile {
 public:
  OutFile() = default;
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  /// Creates `path` anew, as a file of ours with permission bits `mode`,
  /// removing what stood there first and never following a link there;
  /// 0 or errno.
  int Create(const std::filesystem::path& path, unsigned mode = 0600);
  /// Writes to the open descriptor `fd`, which it then owns; a negative
  /// `fd` is the failure errno tells. 0 or errno.
  int Attach(int fd);
  void Write(std::string_view data);
  /// Appends the file `fd` from `offset` to its end, inside the kernel
  /// where it can, else through the buffer. Returns 0 or the errno of a
  /// failed read of `fd`; a failed write is kept for Close, as Write's are.
  int CopyFrom(int fd, int64_t offset);
  /// Flushes and, when `sync` is set, puts the data on disk; then closes.
  /// Returns 0 or the first errno met since Create.
  int Close(bool sync);
  /// Bytes written so far.
  long long Size() const { return size_; }
  int fd() const { return fd_; }

 private:
  void Flush();
  void WriteOut(const char* data, std::size_t size);

  int fd_ = -1;
  int error_ = 0;
  long long size_ = 0;
  std::vector<char> buf_;
  std::size_t used_ = 0;
};

/// Puts the entries of directory `dir` on disk (after a rename); 0 or errno.
int SyncDirectory(const std::filesystem::path& dir);

}  // namespace pelk::mail
