#pragma once
// A fast reader of DOS text lines over an open file descriptor, for the
// mailbox: it hands out whole lines (any length) together with their raw
// line end, so a copy can keep CR LF and LF-only files as they are.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace pelk::mail {

/// One line of a text file. `text` excludes the line end; `end` is the raw
/// end as it stood in the file ("\r\n", "\n", or empty for a last line
/// without end and for the line the final Ctrl-Z run cut). Both views stay valid until
/// the next call of LineScanner::Next.
struct Line {
  std::string_view text;
  std::string_view end;
  int64_t offset = 0;  ///< byte offset of the line's first character
};

/// Reads lines in large blocks. A run of Ctrl-Z bytes that ends the file
/// ends the text, as on DOS; the bytes from it on stay readable through
/// CopyRest. A Ctrl-Z that anything else follows (binary junk, a pasted
/// file) is a character of its line. A line is
/// handed out whole however long it is: the buffer grows to the longest
/// line, and otherwise stays at its block size.
class LineScanner {
 public:
  /// `fd` stays owned by the caller. Reading starts at `start_offset`,
  /// which must be the file position of `fd`.
  explicit LineScanner(int fd, int64_t start_offset = 0, std::size_t block = 1 << 18);

  /// The next line. Returns false at the end of the text (end of file or
  /// the Ctrl-Z run that ends it); sets *error to the errno of a failed
  /// read.
  bool Next(Line* line, int* error);

  /// Byte offset of the first byte not yet handed out.
  int64_t Offset() const { return base_ + static_cast<int64_t>(pos_); }
  /// True when the text ended at a final Ctrl-Z run rather than at the end
  /// of file.
  bool StoppedAtCtrlZ() const { return ctrl_z_; }

  /// Writes every byte not yet handed out, Ctrl-Z and all, to `out_fd`
  /// through `writer`; returns 0 or an errno.
  template <class Writer>
  int CopyRest(Writer&& writer);

  /// Steps over whole lines without handing them out one by one: at most
  /// `most`, and with `stop_at_marked` none from the next line that
  /// MarkedLineStart picks on. Their bytes, line ends and all, go to
  /// `sink` (when given) in large pieces. It leaves to Next what only Next
  /// can tell: a last line without its end, a final Ctrl-Z run, a line
  /// whose start is not in view at the end of the file. Returns how many
  /// lines it passed; sets *error to the errno of a failed read. When it
  /// passed a line, *lf_only (when given) tells whether its end was LF
  /// alone.
  int64_t PassLines(int64_t most, bool stop_at_marked,
                    const std::function<void(std::string_view)>& sink, int* error,
                    bool* lf_only = nullptr);

  /// The descriptor read, and the file offset just past what has been read
  /// into the buffer: what CopyRest would write is TakeBuffered's bytes and
  /// then the file from that offset on.
  int fd() const { return fd_; }
  int64_t ReadOffset() const { return base_ + static_cast<int64_t>(len_); }
  /// The bytes read but not yet handed out; they count as handed out.
  std::string_view TakeBuffered();

 private:
  bool Fill(int* error);  // false at end of file
  bool LastLine(Line* line);
  std::size_t Available() const { return len_ - pos_; }

  int fd_;
  std::vector<char> buf_;
  std::size_t pos_ = 0;  // next unread byte in buf_
  std::size_t len_ = 0;  // bytes valid in buf_
  int64_t base_;         // file offset of buf_[0]
  bool eof_ = false;
  bool ctrl_z_ = false;
};

/// Reads everything left into `writer(const char*, size_t) -> int errno`.
template <class Writer>
int LineScanner::CopyRest(Writer&& writer) {
  for (;;) {
    if (pos_ < len_) {
      if (int err = writer(buf_.data() + pos_, len_ - pos_)) return err;
      pos_ = len_;
    }
    int error = 0;
    if (!Fill(&error)) return error;
  }
}

/// Steps over up to `max_lines` lines without looking at them. Returns
/// how many there were.
int64_t SkipLines(LineScanner& scanner, int64_t max_lines, int* error);

}  // namespace pelk::mail
