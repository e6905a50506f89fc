#pragma once
// An owned file descriptor for the queue's own reads and writes.

#include <unistd.h>

namespace pelk::queue {

/// Owns `fd` (negative: none) and closes it on every way out, which also
/// drops any flock taken through it.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace pelk::queue
