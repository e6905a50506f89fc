#include "mailbox/line_scanner.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "mailbox/line_search.h"

namespace pelk::mail {

namespace {
constexpr char kCtrlZ = 0x1A;
}  // namespace

LineScanner::LineScanner(int fd, int64_t start_offset, std::size_t block)
    : fd_(fd), buf_(block < 64 ? 64 : block), base_(start_offset) {}

bool LineScanner::Fill(int* error) {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
    base_ += static_cast<int64_t>(pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  // Only a line longer than the block makes the buffer grow.
  if (len_ == buf_.size()) buf_.resize(buf_.size() * 2);
  ssize_t n;
  do {
    n = ::read(fd_, buf_.data() + len_, buf_.size() - len_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    *error = errno;
    return false;
  }
  if (n == 0) {
    eof_ = true;
    return false;
  }
  len_ += static_cast<std::size_t>(n);
  return true;
}

bool LineScanner::Next(Line* line, int* error) {
  *error = 0;
  if (ctrl_z_) return false;
  for (;;) {
    const char* start = buf_.data() + pos_;
    if (const void* found = std::memchr(start, '\n', len_ - pos_)) {
      const char* nl = static_cast<const char*>(found);
      const char* text_end = (nl > start && nl[-1] == '\r') ? nl - 1 : nl;
      line->text = std::string_view(start, static_cast<std::size_t>(text_end - start));
      line->end = std::string_view(text_end, static_cast<std::size_t>(nl + 1 - text_end));
      line->offset = Offset();
      pos_ = static_cast<std::size_t>(nl + 1 - buf_.data());
      return true;
    }
    if (eof_) return LastLine(line);
    if (!Fill(error) && (*error != 0 || pos_ == len_)) return false;
  }
}

// What is left after the last line end, at the end of the file: a line
// without its end, then the run of Ctrl-Z bytes (DOS's end-of-file mark)
// that ends the text. Only a run that nothing but Ctrl-Z follows counts as
// that mark; a Ctrl-Z anywhere else is a character of its line.
bool LineScanner::LastLine(Line* line) {
  std::size_t text_end = len_;
  while (text_end > pos_ && buf_[text_end - 1] == kCtrlZ) --text_end;
  if (text_end < len_) ctrl_z_ = true;
  if (text_end == pos_) return false;
  line->text = std::string_view(buf_.data() + pos_, text_end - pos_);
  line->end = std::string_view();
  line->offset = Offset();
  pos_ = text_end;
  return true;
}

int64_t LineScanner::PassLines(int64_t most, bool stop_at_marked,
                               const std::function<void(std::string_view)>& sink, int* error,
                               bool* lf_only) {
  *error = 0;
  int64_t passed = 0;
  while (!ctrl_z_ && passed < most) {
    const char* start = buf_.data() + pos_;
    const PassedLines whole =
        PassWholeLines(start, buf_.data() + len_, most - passed, stop_at_marked);
    if (whole.bytes > 0) {
      if (sink) sink(std::string_view(start, whole.bytes));
      if (lf_only) *lf_only = whole.bytes < 2 || start[whole.bytes - 2] != '\r';
      pos_ += whole.bytes;
      passed += whole.lines;
    }
    if (whole.stopped || !Fill(error)) break;
  }
  return passed;
}

std::string_view LineScanner::TakeBuffered() {
  std::string_view rest(buf_.data() + pos_, len_ - pos_);
  pos_ = len_;
  return rest;
}

int64_t SkipLines(LineScanner& scanner, int64_t max_lines, int* error) {
  int64_t count = scanner.PassLines(max_lines, /*stop_at_marked=*/false, {}, error);
  Line line;
  while (*error == 0 && count < max_lines && scanner.Next(&line, error)) ++count;
  return count;
}

}  // namespace pelk::mail
