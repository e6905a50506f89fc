#include "platform/dos/text_file.h"

#include <algorithm>
#include <cstring>

namespace pelk::dos {
namespace {

constexpr std::size_t kReadBlock = 256 * 1024;
constexpr std::size_t kWriteBlock = 64 * 1024;
// The run-time looks for the Ctrl-Z to write over in the file's last record.
constexpr std::uint64_t kCtrlZSearch = 128;
constexpr std::string_view kLineEnd = "\r\n";

// memchr that also takes the empty range of a buffer not yet allocated.
const char* Find(const char* from, char wanted, std::size_t size) {
  if (size == 0) return nullptr;
  return static_cast<const char*>(std::memchr(from, wanted, size));
}

}  // namespace

// TextReader

TextReader::TextReader(File file, std::uint64_t start_offset)
    : file_(std::move(file)), buffer_offset_(start_offset), line_offset_(start_offset), next_offset_(start_offset) {}

Result<TextReader> TextReader::Open(std::string_view dos_path) {
  Result<File> file = OpenFile(dos_path, OpenMode::kRead);
  if (!file.ok()) return file.status();
  return TextReader(std::move(*file), 0);
}

TextReader TextReader::FromFile(File file, std::uint64_t start_offset) {
  return TextReader(std::move(file), start_offset);
}

bool TextReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    buffer_offset_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  // A line longer than the buffer makes the buffer grow; lines are never cut.
  if (end_ == buffer_.size()) buffer_.resize(std::max(kReadBlock, buffer_.size() * 2));
  Result<std::size_t> got = file_.Read(buffer_.data() + end_, buffer_.size() - end_);
  if (!got.ok()) {
    status_ = got.status();
    return false;
  }
  if (*got == 0) eof_ = true;
  end_ += *got;
  return true;
}

std::optional<std::string_view> TextReader::ReadLineView() {
  std::size_t scanned = 0;  // bytes after begin_ known to hold no line end
  for (;;) {
    if (ended_) return std::nullopt;
    const char* data = buffer_.data();
    const char* newline = Find(data + begin_ + scanned, '\n', end_ - begin_ - scanned);
    line_offset_ = buffer_offset_ + begin_;
    if (newline != nullptr) {
      std::size_t stop = static_cast<std::size_t>(newline - data);
      std::string_view line(data + begin_, stop - begin_);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      begin_ = stop + 1;
      next_offset_ = buffer_offset_ + begin_;
      return line;
    }
    if (eof_) return LastLine();
    scanned = end_ - begin_;
    if (!Fill()) {
      ended_ = true;
      return std::nullopt;
    }
  }
}

// What follows the last line end: a line without its end, then the run of
// Ctrl-Z bytes (DOS's end-of-file mark) that ends the text. Only a run that
// nothing but Ctrl-Z follows is that mark; a Ctrl-Z anywhere else is a
// character of its line (binary junk, a pasted file), so no reader loses
// the text after it.
std::optional<std::string_view> TextReader::LastLine() {
  ended_ = true;
  std::size_t stop = end_;
  while (stop > begin_ && buffer_[stop - 1] == kCtrlZ) --stop;
  std::string_view line(buffer_.data() + begin_, stop - begin_);
  begin_ = end_;
  next_offset_ = buffer_offset_ + stop;
  if (line.empty()) return std::nullopt;
  return line;
}

std::optional<std::string> TextReader::ReadLine() {
  std::optional<std::string_view> line = ReadLineView();
  if (!line) return std::nullopt;
  return std::string(*line);
}

std::optional<std::string> TextReader::ReadLine255() {
  std::optional<std::string_view> line = ReadLineView();
  if (!line) return std::nullopt;
  return std::string(line->substr(0, kShortLineLimit));
}

Status TextReader::Seek(std::uint64_t offset) {
  if (Status moved = file_.Seek(offset); !moved.ok()) return moved;
  begin_ = end_ = 0;
  buffer_offset_ = line_offset_ = next_offset_ = offset;
  eof_ = ended_ = false;
  status_ = Status::Ok();
  return Status::Ok();
}

Status TextReader::Close() { return file_.Close(); }

// TextWriter

TextWriter::TextWriter(File file) : file_(std::move(file)) {}

TextWriter TextWriter::FromFile(File file) { return TextWriter(std::move(file)); }

Result<TextWriter> TextWriter::Create(std::string_view dos_path) {
  Result<File> file = OpenFile(dos_path, OpenMode::kCreate);
  if (!file.ok()) return file.status();
  return TextWriter(std::move(*file));
}

Result<TextWriter> TextWriter::CreateFresh(std::string_view dos_path) {
  Result<File> file = CreateFreshFile(dos_path);
  if (!file.ok()) return file.status();
  return TextWriter(std::move(*file));
}

Result<TextWriter> TextWriter::CreateNew(std::string_view dos_path) {
  Result<File> file = OpenFile(dos_path, OpenMode::kCreateNew);
  if (!file.ok()) return file.status();
  return TextWriter(std::move(*file));
}

namespace {

// Where the run of Ctrl-Z bytes that ends the file starts, so appending
// writes over it instead of hiding the new lines behind it. A Ctrl-Z that
// anything else follows is text of the file (binary junk in a kept
// message) and stays.
std::optional<std::uint64_t> TrailingCtrlZ(const std::filesystem::path& host) {
  Result<File> file = OpenHostFile(host, OpenMode::kRead);
  if (!file.ok()) return std::nullopt;
  Result<std::uint64_t> size = file->Size();
  if (!size.ok() || *size == 0) return std::nullopt;
  std::uint64_t start = *size > kCtrlZSearch ? *size - kCtrlZSearch : 0;
  char tail[kCtrlZSearch];
  if (!file->Seek(start).ok()) return std::nullopt;
  Result<std::size_t> got = file->Read(tail, static_cast<std::size_t>(*size - start));
  if (!got.ok()) return std::nullopt;
  std::size_t run = *got;
  while (run > 0 && tail[run - 1] == kCtrlZ) --run;
  if (run == *got) return std::nullopt;
  return start + run;
}

}  // namespace

Result<TextWriter> TextWriter::Append(std::string_view dos_path, bool create_if_missing) {
  Result<File> file = OpenFile(dos_path, create_if_missing ? OpenMode::kAppendOrCreate : OpenMode::kAppend);
  if (!file.ok()) return file.status();
  if (std::optional<std::uint64_t> ctrl_z = TrailingCtrlZ(file->host_path())) {
    if (Status cut = file->Truncate(*ctrl_z); !cut.ok()) return cut;
  }
  return TextWriter(std::move(*file));
}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    if (file_.is_open()) (void)Close();
    file_ = std::move(other.file_);
    buffer_ = std::move(other.buffer_);
    status_ = other.status_;
    other.buffer_.clear();
  }
  return *this;
}

TextWriter::~TextWriter() {
  if (file_.is_open()) (void)Close();
}

Status TextWriter::Write(std::string_view text) {
  if (!status_.ok()) return status_;
  if (!file_.is_open()) return Fail(kFileNotOpen);
  buffer_.append(text);
  if (buffer_.size() >= kWriteBlock) return Flush();
  return Status::Ok();
}

Status TextWriter::WriteLine(std::string_view line) {
  if (Status wrote = Write(line); !wrote.ok()) return wrote;
  return Write(kLineEnd);
}

Status TextWriter::Flush() {
  if (!status_.ok()) return status_;
  if (!file_.is_open()) return Fail(kFileNotOpen);
  status_ = file_.Write(buffer_);
  buffer_.clear();
  return status_;
}

Status TextWriter::Sync() {
  if (Status flushed = Flush(); !flushed.ok()) return flushed;
  status_ = file_.Sync();
  return status_;
}

Status TextWriter::Close() {
  if (!file_.is_open()) return Fail(kFileNotOpen);
  Status flushed = Flush();
  Status closed = file_.Close();
  return flushed.ok() ? closed : flushed;
}

// Helpers

Status CopyLines(TextReader& from, TextWriter& to) {
  while (std::optional<std::string_view> line = from.ReadLineView()) {
    if (Status wrote = to.WriteLine(*line); !wrote.ok()) return wrote;
  }
  return from.status();
}

Result<std::vector<std::string>> ReadAllLines(std::string_view dos_path) {
  Result<TextReader> reader = TextReader::Open(dos_path);
  if (!reader.ok()) return reader.status();
  std::vector<std::string> lines;
  while (std::optional<std::string> line = reader->ReadLine()) lines.push_back(std::move(*line));
  if (!reader->status().ok()) return reader->status();
  return lines;
}

}  // namespace pelk::dos
