#pragma once
// DOS text files: lines end in CR LF on writing; on reading LF ends a line,
// a CR right before it is dropped, and a run of Ctrl-Z (26) that nothing
// else follows ends the file (a Ctrl-Z anywhere else is a character).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/result.h"

namespace pelk::dos {

inline constexpr char kCtrlZ = 26;
/// The longest line the 255-character readers see.
inline constexpr std::size_t kShortLineLimit = 255;

/// Reads a text file line by line in large blocks (fast enough to index a
/// mailbox of hundreds of megabytes). Lines come back whole, of any length.
class TextReader {
 public:
  /// Opens by DOS path (kFileNotFound, kPathNotFound, ...).
  static Result<TextReader> Open(std::string_view dos_path);
  /// Reads from an open file, from its current position (taken as offset 0
  /// unless `start_offset` says where that is).
  static TextReader FromFile(File file, std::uint64_t start_offset = 0);

  TextReader(TextReader&&) noexcept = default;
  TextReader& operator=(TextReader&&) noexcept = default;

  /// The next line without its line end; nullopt at the end of the file (a
  /// final run of Ctrl-Z is its end) or after an error (see status()). A
  /// last line without a line end is still a line.
  std::optional<std::string> ReadLine();
  /// The next line cut to kShortLineLimit characters; the rest of the line
  /// is skipped, as the 255-character readers do.
  std::optional<std::string> ReadLine255();
  /// As ReadLine, without a copy: the view lasts until the next call.
  std::optional<std::string_view> ReadLineView();

  /// Byte offset in the file of the start of the line last returned.
  std::uint64_t line_offset() const { return line_offset_; }
  /// Byte offset of the start of the next line.
  std::uint64_t offset() const { return next_offset_; }
  /// Continues reading at a byte offset (one line_offset() gave).
  Status Seek(std::uint64_t offset);
  /// kDiskRead after a read failed; ok at a normal end.
  Status status() const { return status_; }
  /// True once the end of the file (or its final Ctrl-Z run) was reached.
  bool at_end() const { return ended_; }

  Status Close();

 private:
  explicit TextReader(File file, std::uint64_t start_offset);
  bool Fill();
  std::optional<std::string_view> LastLine();

  File file_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // unread bytes are buffer_[begin_, end_)
  std::size_t end_ = 0;
  std::uint64_t buffer_offset_ = 0;  // file offset of buffer_[0]
  std::uint64_t line_offset_ = 0;
  std::uint64_t next_offset_ = 0;
  bool eof_ = false;
  bool ended_ = false;
  Status status_;
};

/// Writes a text file with CR LF line ends through a buffer. Errors stick:
/// after a failed write every later call returns the same error.
class TextWriter {
 public:
  /// Creates or truncates (Rewrite).
  static Result<TextWriter> Create(std::string_view dos_path);
  /// A work file made anew (CreateFreshFile): what stood at the name is
  /// removed, never written through.
  static Result<TextWriter> CreateFresh(std::string_view dos_path);
  /// A file that must not exist yet (OpenMode::kCreateNew).
  static Result<TextWriter> CreateNew(std::string_view dos_path);
  /// Appends to an existing file (kFileNotFound when missing), or creates
  /// it with `create_if_missing`. A Ctrl-Z that ends the file is written
  /// over, so appended lines stay visible to readers.
  static Result<TextWriter> Append(std::string_view dos_path, bool create_if_missing = false);
  static TextWriter FromFile(File file);

  TextWriter(TextWriter&&) noexcept = default;
  TextWriter& operator=(TextWriter&&) noexcept;
  ~TextWriter();

  /// `line` and CR LF.
  Status WriteLine(std::string_view line);
  /// Bytes as they are.
  Status Write(std::string_view text);
  /// Hands the buffer to the system.
  Status Flush();
  /// Flushes and forces the data to the disk.
  Status Sync();
  /// Flushes and closes. kDiskWrite when a write failed.
  Status Close();
  const std::filesystem::path& host_path() const { return file_.host_path(); }

 private:
  explicit TextWriter(File file);

  File file_;
  std::string buffer_;
  Status status_;
};

/// Copies every remaining line of `from` to `to` whole, with CR LF ends.
/// Never cuts a line, whatever its length.
Status CopyLines(TextReader& from, TextWriter& to);

/// Every line of a file, whole (kFileNotFound ... when it cannot be read).
Result<std::vector<std::string>> ReadAllLines(std::string_view dos_path);

}  // namespace pelk::dos
