/*
 * Keeps the editor's open buffers in a circular doubly linked ring of TextBuffer records, whose
 * text lines are nodes allocated from one TextHeap arena. Each record owns a self-linked empty
 * head node, and each file record is paired with a kill record created just before it. Any change
 * of the current record first commits the working line and flushes the pending kill piece, then
 * fetches the new current line. Screens learn of closings and errors only through ModelHooks.
 */
#include "editor/text/text_model.h"

#include <algorithm>
#include <cctype>

namespace pelk::editor {

namespace {

// CreateBuffer refuses when the largest free block is smaller than this.
constexpr uint64_t kRecordReserve = 2048;
// The reserve rule: the reserve is kept only when the arena is larger
// than it by more than 64 KB.
constexpr uint64_t kReserveSlack = 4096 * 16;

// The reserve is ShellReserve times 16 bytes; for example 4096 gives 65536, so an arena of 64 MB
// shrinks by 65536, while one of 100 KB (not above 128 KB) keeps its full size.
uint64_t ArenaSize(const Config& config) {
  uint64_t reserve = uint64_t{config.ShellReserve} * 16;
  if (config.ArenaBytes > reserve + kReserveSlack) return config.ArenaBytes - reserve;
  return config.ArenaBytes;
}

// Equal only when the lengths match; each byte is lowered through unsigned char so bytes above 127
// never reach tolower as negative values.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Two families only: files on one side, scrap and kill records on the other.
bool SameFamily(BufferKind a, BufferKind b) {
  return (a == BufferKind::kFile) == (b == BufferKind::kFile);
}

}  // namespace

TextModel::TextModel(Config& config, ModelHooks& hooks)
    : config_(config), hooks_(hooks), heap_(ArenaSize(config)) {}

TextModel::~TextModel() = default;

// --- Ring -------------------------------------------------------------------

uint16_t TextModel::CreateBuffer(std::string_view name, BufferKind kind) {
  // Checked before anything is allocated, so the recursive kill-buffer call below repeats the same
  // test.
  if (heap_.LargestFree() < kRecordReserve) {
    hooks_.Error(msg::kOutOfMemory);
    return 0;
  }
  TextBuffer* kill = nullptr;
  // A file's kill record gets the file name with its first character replaced by '+'; the
  // recursive call makes it current, which is how cur_ points at it next.
  if (kind == BufferKind::kFile) {
    std::string kill_name(name);
    if (!kill_name.empty()) kill_name[0] = '+';
    if (CreateBuffer(kill_name, BufferKind::kKill) == 0) return 0;
    kill = cur_;
  }
  // The empty head node is the sentinel of the line list; linked to itself, it marks a buffer with
  // no lines.
  HeapRef head = NewNode("");
  if (head == 0) {
    hooks_.Error(msg::kOutOfMemory);
    return 0;
  }
  auto record = std::make_unique<TextBuffer>();
  TextBuffer* buffer = record.get();
  records_.push_back(std::move(record));
  node::SetNext(heap_, head, head);
  node::SetPrev(heap_, head, head);
  buffer->head = buffer->node = head;
  buffer->kind = kind;
  buffer->kill = kill;
  buffer->id = next_id_++;
  // Id 0 means failure to callers, so the counter skips it when it wraps.
  if (next_id_ == 0) next_id_ = 1;
  buffer->name = std::string(name);
  buffer->phys_tab = config_.PhysicalTabWidth;
  buffer->cursor_tab = config_.CursorTabWidth;
  if (kind == BufferKind::kFile) DeriveFileSettings(*buffer);
  // Stores the old current buffer's working line and kill piece while cur_ still points at it.
  CommitLine();
  FlushKillPiece();
  // The new record goes right after the current one; for a file that is right after its own kill
  // record.
  if (cur_) {
    buffer->prev = cur_;
    buffer->next = cur_->next;
    cur_->next->prev = buffer;
    cur_->next = buffer;
  }
  cur_ = buffer;
  ++record_count_;
  if (kind == BufferKind::kFile) ++file_count_;
  if (kind == BufferKind::kScrap) ++scrap_count_;
  FetchLine();
  return buffer->id;
}

void TextModel::DeriveFileSettings(TextBuffer& buffer) {
  buffer.phys_tab = config_.PhysicalTabWidth;
  buffer.cursor_tab = config_.CursorTabWidth;
  ExtensionTabs row;
  if (ExtensionTabWidths(config_, buffer.name, &row)) {
    buffer.phys_tab = row.physical;
    buffer.cursor_tab = row.cursor;
  }
  buffer.c_mode = config_.CMode && IsCModeName(config_, buffer.name);
}

// Searches in creation order, not ring order; the first case-insensitive match wins.
uint16_t TextModel::FindBuffer(std::string_view name) const {
  for (const auto& record : records_) {
    if (SameName(record->name, name)) return record->id;
  }
  return 0;
}

TextBuffer* TextModel::BufferById(uint16_t id) const {
  for (const auto& record : records_) {
    if (record->id == id) return record.get();
  }
  return nullptr;
}

uint16_t TextModel::OpenBuffer(std::string_view name, BufferKind kind) {
  uint16_t id = FindBuffer(name);
  if (id == 0) return CreateBuffer(name, kind);
  // A name held by the other family gives 0 and leaves the current record unchanged.
  if (!SameFamily(BufferById(id)->kind, kind)) return 0;
  SwitchTo(id);
  return id;
}

void TextModel::SwitchTo(uint16_t id) {
  TextBuffer* target = BufferById(id);
  if (!target || target == cur_) return;
  CommitLine();
  FlushKillPiece();
  cur_ = target;
  FetchLine();
}

bool TextModel::NextFileBuffer() {
  if (!cur_) return false;
  // Visits every other record once, stopping before returning to the current one, so a ring whose
  // only file is current gives false.
  for (TextBuffer* b = cur_->next; b != cur_; b = b->next) {
    if (b->IsFile()) {
      SwitchTo(b->id);
      return true;
    }
  }
  return false;
}

bool TextModel::PrevFileBuffer() {
  if (!cur_) return false;
  for (TextBuffer* b = cur_->prev; b != cur_; b = b->prev) {
    if (b->IsFile()) {
      SwitchTo(b->id);
      return true;
    }
  }
  return false;
}

std::vector<TextBuffer*> TextModel::Records() const {
  std::vector<TextBuffer*> out;
  if (!cur_) return out;
  TextBuffer* b = cur_;
  do {
    out.push_back(b);
    b = b->next;
  } while (b != cur_);
  return out;
}

// The hook runs while the record and its lines are still intact; after erase_if the pointer no
// longer refers to a live record.
void TextModel::DestroyRecord(TextBuffer* buffer) {
  hooks_.BufferClosing(*buffer);
  FreeAllLines(*buffer);
  FreeNode(buffer->head);
  buffer->prev->next = buffer->next;
  buffer->next->prev = buffer->prev;
  --record_count_;
  if (buffer->kind == BufferKind::kFile) --file_count_;
  if (buffer->kind == BufferKind::kScrap) --scrap_count_;
  std::erase_if(records_, [&](const auto& record) { return record.get() == buffer; });
}

void TextModel::CloseBuffer(uint16_t id) {
  TextBuffer* buffer = BufferById(id);
  if (!buffer) return;
  // The working copy is stored and then marked clean, and the pending kill piece is dropped, so
  // nothing is flushed into a buffer about to be freed.
  if (buffer == cur_) {
    CommitLine();
    line_.dirty = false;
    kill_piece_.clear();
  }
  if (block_.buffer_id == id) Unmark();
  // The previous FileBuffer takes over; failing that any neighbour.
  TextBuffer* next = nullptr;
  // The successor is chosen before the kill record is destroyed; that record sits just before its
  // file and is never chosen.
  for (TextBuffer* b = buffer->prev; b != buffer; b = b->prev) {
    if (b->IsFile() && b != buffer->kill) {
      next = b;
      break;
    }
  }
  if (buffer->kill) DestroyRecord(buffer->kill);
  // By now buffer->prev has been relinked past the destroyed kill record; a record alone in the
  // ring leaves next null.
  if (!next && buffer->prev != buffer) next = buffer->prev;
  if (buffer == cur_) cur_ = next;
  DestroyRecord(buffer);
  // Fetches the line of whichever record is now current, or none.
  if (record_count_ == 0) cur_ = nullptr;
  FetchLine();
}

// --- Nodes ------------------------------------------------------------------

HeapRef TextModel::NewNode(std::string_view text, bool piece) {
  HeapRef ref = heap_.Allocate(node::Bytes(text.size()));
  if (ref != 0) PlaceNode(ref, text, piece);
  return ref;
}

void TextModel::PlaceNode(HeapRef ref, std::string_view text, bool piece) {
  // Text length and the piece flag share one 16-bit field.
  auto length = static_cast<uint16_t>(text.size() | (piece ? node::kPieceBit : 0));
  node::SetRawLength(heap_, ref, length);
  if (!text.empty()) std::memcpy(node::MutableText(heap_, ref), text.data(), text.size());
}

// The size freed is computed from the stored length, so it matches the node::Bytes size NewNode
// allocated.
void TextModel::FreeNode(HeapRef ref) { heap_.Free(ref, node::Bytes(node::Length(heap_, ref))); }

// Reads where's old successor before any link is overwritten.
void TextModel::LinkAfter(HeapRef where, HeapRef ref) {
  HeapRef next = node::Next(heap_, where);
  node::SetNext(heap_, ref, next);
  node::SetPrev(heap_, ref, where);
  node::SetPrev(heap_, next, ref);
  node::SetNext(heap_, where, ref);
}

void TextModel::Unlink(HeapRef ref) {
  HeapRef next = node::Next(heap_, ref);
  HeapRef prev = node::Prev(heap_, ref);
  node::SetNext(heap_, prev, next);
  node::SetPrev(heap_, next, prev);
}

HeapRef TextModel::NodeAt(const TextBuffer& buffer, LineNo n) const {
  if (n <= 0 || n > buffer.count) return buffer.head;
  // Walk from whichever known point is nearest: the head (either end) or
  // the current node.
  LineNo from_cur = n - buffer.line;
  LineNo from_end = buffer.count + 1 - n;
  HeapRef ref = buffer.head;
  LineNo steps = n;
  bool forward = true;
  if (buffer.line >= 1 && buffer.line <= buffer.count && std::abs(from_cur) < std::min(n, from_end)) {
    ref = buffer.node;
    steps = std::abs(from_cur);
    forward = from_cur > 0;
  } else if (from_end < n) {
    steps = from_end;
    forward = false;
  }
  for (LineNo i = 0; i < steps; ++i) ref = forward ? node::Next(heap_, ref) : node::Prev(heap_, ref);
  return ref;
}

}  // namespace pelk::editor
