// Loading files into buffers and writing them back.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "editor/text/text_block.h"
#include "editor/text/text_model.h"

namespace pelk::editor {

namespace {

constexpr uint64_t kMaxChunk = 61440;
constexpr uint64_t kMinChunk = 512;
// A partial line carried to the next chunk; two more than a line so that a
// full line's CR LF can wait for the next chunk too.
constexpr size_t kCarryMax = kMaxLine + 2;
constexpr char kCtrlZ = 26;

// A file descriptor closed on every path.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Reads until `size` bytes are in or the file ends; -1 on an error.
ssize_t ReadFully(int fd, char* out, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

// --- Loading ------------------------------------------------------------------

size_t TextModel::AppendLoadedLines(const std::vector<std::string_view>& texts) {
  // One allocation for the chunk instead of one per line: a long file's
  // load spent most of its time finding room line by line.
  uint64_t total = 0;
  for (std::string_view text : texts) total += node::Bytes(text.size());
  HeapRef block = texts.size() > 1 ? heap_.Allocate(total) : 0;
  if (block == 0) {
    size_t appended = 0;
    while (appended < texts.size() && AppendLoadedLine(texts[appended])) ++appended;
    return appended;
  }
  for (std::string_view text : texts) {
    PlaceNode(block, text);
    LinkLoadedNode(block);
    block += static_cast<HeapRef>(node::Bytes(text.size()) / TextHeap::kUnit);
  }
  return texts.size();
}

bool TextModel::AppendLoadedLine(std::string_view text) {
  HeapRef ref = NewNode(text);
  if (ref == 0) return false;
  LinkLoadedNode(ref);
  return true;
}

void TextModel::LinkLoadedNode(HeapRef ref) {
  HeapRef where = cur_->line > cur_->count ? node::Prev(heap_, cur_->head) : cur_->node;
  LinkAfter(where, ref);
  ++cur_->count;
  cur_->line = std::min(cur_->line, cur_->count - 1) + 1;
  cur_->node = ref;
}

namespace {

// Where the next line of a chunk ends.
struct LineCut {
  enum Kind { kLine, kCarry, kEnd } kind = kEnd;
  size_t length = 0;    // bytes of the line's text
  size_t consumed = 0;  // bytes used up, with the line end
  bool split = false;   // a long line cut at 512
};

// Looks at most 513 bytes ahead for a line feed. A line without one is cut
// at 512 characters; the tail of a chunk waits for the next chunk unless
// the file ends, where a final Ctrl-Z is dropped.
LineCut CutLine(const char* p, size_t rest, bool eof) {
  const void* lf = std::memchr(p, '\n', std::min<size_t>(rest, kMaxLine + 1));
  if (lf) {
    size_t length = static_cast<size_t>(static_cast<const char*>(lf) - p);
    size_t consumed = length + 1;
    if (length > 0 && p[length - 1] == '\r') --length;
    return {LineCut::kLine, length, consumed};
  }
  if (rest >= kMaxLine + 2 && p[kMaxLine] == '\r' && p[kMaxLine + 1] == '\n') {
    // A full 512-character line of a DOS file is one line, not a split.
    return {LineCut::kLine, kMaxLine, kMaxLine + 2};
  }
  if (!eof && rest <= kMaxLine + 1) return {LineCut::kCarry, rest, rest};
  if (rest > kMaxLine) return {LineCut::kLine, kMaxLine, kMaxLine, true};
  size_t length = rest;
  if (length > 0 && p[length - 1] == kCtrlZ) --length;
  if (length == 0) return {LineCut::kEnd, 0, rest};
  return {LineCut::kLine, length, rest};
}

}  // namespace

// The read buffer: up to four blocks, keeping only the last, so that it
// lies as high as possible, clear of the lines allocated from the low end.
HeapRef TextModel::TakeReadBuffer(uint64_t* size) {
  uint64_t chunk = std::min({heap_.LargestFree(), heap_.TotalFree() / 4, kMaxChunk});
  chunk &= ~uint64_t{TextHeap::kUnit - 1};
  if (chunk <= kMinChunk) return 0;
  HeapRef buffer = 0;
  for (int i = 0; i < 4; ++i) {
    HeapRef next = heap_.Allocate(chunk);
    if (next == 0) break;
    if (buffer) heap_.Free(buffer, chunk);
    buffer = next;
  }
  *size = chunk;
  return buffer;
}

LoadResult TextModel::ReadFile(const std::string& path, LineNo* lines_read, int* long_lines,
                               LineEndCount* ends) {
  *lines_read = 0;
  *long_lines = 0;
  CommitLine();
  // O_NONBLOCK: a named pipe must not hang the editor in open(). Pipes and
  // devices are not text files: /dev/zero would fill the arena, and a save
  // would put a plain file in the device's place.
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st;
  bool text_file = fd.ok() && fstat(fd.get(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
  if (!text_file) {
    hooks_.Error(msg::kErrorOpening);
    return LoadResult::kOpenFailed;
  }
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  hooks_.Message("Loading...");
  LineNo start = std::min(cur_->line, cur_->count);
  LoadResult result = LoadResult::kOk;
  char carry[kCarryMax];
  size_t carry_len = 0;
  std::vector<LineCut> cuts;  // of the chunk in hand
  std::vector<std::string_view> texts;
  bool eof = false;
  while (!eof && result != LoadResult::kMemoryFull) {
    uint64_t chunk = 0;
    HeapRef buffer = TakeReadBuffer(&chunk);
    if (buffer == 0) {
      result = LoadResult::kMemoryFull;
      break;
    }
    if (*lines_read > 0) hooks_.Message(std::to_string(*lines_read) + " lines read...");
    char* data = reinterpret_cast<char*>(heap_.Ptr(buffer));
    std::memcpy(data, carry, carry_len);
    size_t want = chunk - carry_len;
    ssize_t got = ReadFully(fd.get(), data + carry_len, want);
    if (got < 0) {
      hooks_.Error(msg::kErrorReading);
      result = LoadResult::kReadError;
      got = 0;
    }
    eof = static_cast<size_t>(got) < want;
    size_t size = carry_len + static_cast<size_t>(got);
    carry_len = 0;
    cuts.clear();
    texts.clear();
    for (size_t pos = 0; pos < size;) {
      LineCut cut = CutLine(data + pos, size - pos, eof);
      if (cut.kind == LineCut::kEnd) break;
      if (cut.kind == LineCut::kCarry) {
        std::memcpy(carry, data + pos, cut.length);
        carry_len = cut.length;
        break;
      }
      cuts.push_back(cut);
      texts.emplace_back(data + pos, cut.length);
      pos += cut.consumed;
    }
    const size_t appended = AppendLoadedLines(texts);
    if (appended < texts.size()) result = LoadResult::kMemoryFull;
    for (size_t n = 0; n < appended; ++n) {
      ++*lines_read;
      *long_lines += cuts[n].split;
      if (ends && cuts[n].consumed > cuts[n].length) ends->Add(cuts[n].consumed == cuts[n].length + 1);
    }
    heap_.Free(buffer, chunk);
  }
  if (*lines_read > 0) {
    BlockLinesInserted(start, *lines_read);
    hooks_.LinesInserted(*cur_, start, *lines_read);
  }
  FetchLine();
  hooks_.Message("");
  if (result == LoadResult::kMemoryFull) hooks_.Error(msg::kNotLoaded);
  // A notice, not an error: opening many files must not stop at each one.
  if (*long_lines > 0) hooks_.Message(msg::kLongLines);
  return result;
}

void TextModel::EnsureLoaded() {
  TextBuffer* b = cur_;
  if (!b || !b->IsFile() || b->loaded || global_quit_) return;
  b->loaded = true;
  if (!b->new_file) {
    FreeAllLines(*b);
    LineNo lines = 0;
    int long_lines = 0;
    LineEndCount ends;
    LoadResult result = ReadFile(b->name, &lines, &long_lines, &ends);
    b->line_end = ends.Chosen();
    // A file that exists but cannot be read must not be overwritten by
    // the empty buffer that stands in for it.
    if (result != LoadResult::kOk) b->partial = true;
    b->long_lines_split = long_lines > 0;
    if (b->read_only) hooks_.Message(msg::kReadOnly);
  }
  if (b->count == 0) {
    HeapRef ref = NewNode("");
    if (ref == 0) {
      b->partial = true;
    } else {
      LinkAfter(b->head, ref);
      b->count = 1;
    }
  }
  b->line = std::min<LineNo>(1, b->count);
  b->node = b->count > 0 ? node::Next(heap_, b->head) : b->head;
  b->col = 1;
  b->win_row = 1;
  b->left = 0;
  b->modified = false;
  FetchLine();
  if (b->new_file) hooks_.Message("Editing new file: " + b->name);
}

// --- Writing ------------------------------------------------------------------

namespace {

// The output buffer of WriteRange, flushed to the file as it fills.
class OutBuffer {
 public:
  OutBuffer(int fd, char* data, size_t size) : fd_(fd), data_(data), size_(size) {}

  // false, with the user's message, when the file refused the data.
  bool Add(std::string_view bytes, std::string_view* error) {
    while (!bytes.empty()) {
      if (used_ == size_ && !Flush(error)) return false;
      size_t n = std::min(bytes.size(), size_ - used_);
      std::memcpy(data_ + used_, bytes.data(), n);
      used_ += n;
      bytes.remove_prefix(n);
    }
    return true;
  }

  bool Flush(std::string_view* error) {
    size_t done = 0;
    while (done < used_) {
      ssize_t n = write(fd_, data_ + done, used_ - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) ? msg::kDiskFull : msg::kErrorWriting;
        return false;
      }
      if (n == 0) {
        *error = msg::kDiskFull;
        return false;
      }
      done += static_cast<size_t>(n);
    }
    used_ = 0;
    return true;
  }

 private:
  int fd_;
  char* data_;
  size_t size_;
  size_t used_ = 0;
};

}  // namespace

bool TextModel::WriteBuffer(int fd, bool block_only) {
  CommitLine();
  uint64_t size = std::min(heap_.LargestFree(), kMaxChunk) & ~uint64_t{TextHeap::kUnit - 1};
  char fallback[kMinChunk];
  HeapRef buffer = size >= kMinChunk ? heap_.Allocate(size) : 0;
  char* data = buffer ? reinterpret_cast<char*>(heap_.Ptr(buffer)) : fallback;
  OutBuffer out(fd, data, buffer ? size : sizeof fallback);

  LineNo first = 1;
  LineNo last = cur_->count;
  const Block& blk = block_;
  bool use_block = block_only && BlockIn(blk, cur_->id);
  if (use_block) {
    first = blk.begin_line;
    last = blk.end_line;
    bool char_block = blk.type == BlockType::kChar || blk.type == BlockType::kInclusive;
    if (char_block && blk.end_col == 1 && last > first) --last;
  }
  std::string_view line_end = cur_->line_end == LineEnd::kLf ? "\n" : "\r\n";
  std::string_view error;
  bool ok = true;
  HeapRef ref = NodeAt(*cur_, first);
  for (LineNo n = first; ok && n <= last && ref != cur_->head; ++n, ref = node::Next(heap_, ref)) {
    std::string_view text = node::Text(heap_, ref);
    std::string part;
    if (use_block) text = part = BlockLineText(blk, cur_->id, n, text, cur_->phys_tab, config_.TabsExpand);
    ok = out.Add(text, &error) && out.Add(line_end, &error);
  }
  ok = ok && out.Flush(&error);
  if (buffer) heap_.Free(buffer, size);
  if (!ok) hooks_.Error(error);
  return ok;
}

bool TextModel::WriteRange(const std::string& path, bool append, bool block_only) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  Fd fd(open(path.c_str(), flags, 0666));
  if (!fd.ok()) {
    hooks_.Error(msg::kErrorOpening);
    return false;
  }
  if (!WriteBuffer(fd.get(), block_only)) return false;
  if (close(fd.Release()) != 0) {
    hooks_.Error(msg::kErrorWriting);
    return false;
  }
  return true;
}

}  // namespace pelk::editor
