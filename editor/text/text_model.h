#pragma once
// The editor's text model: the arena, the BufferRing of files, scrap
// buffers and kill buffers, the working copy of the current line, the
// marked block, and loading and saving files. It draws nothing: messages
// and the bookkeeping of other windows go through ModelHooks.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/config/config.h"
#include "editor/text/text_buffer.h"
#include "editor/text/text_heap.h"

namespace pelk::editor {

/// What the text model needs from the screen.
class ModelHooks {
 public:
  virtual ~ModelHooks() = default;
  /// A message on the message line; an empty text takes it away.
  virtual void Message(std::string_view text) = 0;
  /// An error box (the user acknowledges it).
  virtual void Error(std::string_view text) = 0;
  /// `count` lines were inserted after line `after` of `buffer`.
  virtual void LinesInserted(const TextBuffer& buffer, LineNo after, LineNo count) = 0;
  /// Line `line` of `buffer` was deleted; `next` took its place.
  virtual void LineDeleted(const TextBuffer& buffer, LineNo line, HeapRef next) = 0;
  /// Node `from` of `buffer` was replaced by node `to`.
  virtual void NodeReplaced(const TextBuffer& buffer, HeapRef from, HeapRef to) = 0;
  /// `buffer` is about to be freed.
  virtual void BufferClosing(const TextBuffer& /*buffer*/) {}
  /// A Yes/No question; true for Yes. Without a screen the answer is Yes.
  virtual bool Confirm(std::string_view /*question*/) { return true; }
  /// The break key: a long operation clears it when it starts and stops
  /// when BreakPressed becomes true.
  virtual void ClearBreak() {}
  virtual bool BreakPressed() { return false; }
};

/// Messages of the text model, as the user sees them.
namespace msg {
inline constexpr std::string_view kOutOfMemory = "Out of memory";
inline constexpr std::string_view kErrorOpening = "Error opening file.";
inline constexpr std::string_view kErrorReading = "Error reading file.";
inline constexpr std::string_view kErrorWriting = "Error writing file.";
inline constexpr std::string_view kDiskFull = "Disk full.";
inline constexpr std::string_view kNotLoaded = "Entire file NOT loaded";
inline constexpr std::string_view kLongLines = "Long lines split";
inline constexpr std::string_view kReadOnly = "File is marked as READONLY";
inline constexpr std::string_view kCantSavePartial = "Can't save partial files";
inline constexpr std::string_view kCantSaveReadOnly = "Can't save READONLY files";
inline constexpr std::string_view kErrorRenaming = "Error renaming file.";
inline constexpr std::string_view kCantRename = "Can't erase or rename original file";
inline constexpr std::string_view kSaveSplitLines = "Lines longer than 512 characters were split: save anyway?";
inline constexpr std::string_view kBackupNotMade = "Backup not made: ";
}  // namespace msg

/// kReadError: the file opened but a read failed; what came before is loaded.
enum class LoadResult { kOk, kOpenFailed, kMemoryFull, kReadError };

class TextModel {
 public:
  /// `config` must outlive the model. The arena is `ArenaBytes` less the
  /// `ShellReserve` paragraphs when that leaves more than 64 KB.
  TextModel(Config& config, ModelHooks& hooks);
  ~TextModel();

  bool ok() const { return heap_.ok(); }
  Config& config() { return config_; }
  TextHeap& heap() { return heap_; }
  LineEditor& line() { return line_; }
  Block& block() { return block_; }

  // --- The ring ---------------------------------------------------------
  /// The current record; nullptr when the ring is empty.
  TextBuffer* current() { return cur_; }
  int FileCount() const { return file_count_; }
  int ScrapCount() const { return scrap_count_; }
  int RecordCount() const { return record_count_; }
  /// Creates a record after the current one (it becomes current). Needs
  /// 2048 bytes in the largest free block. Returns its id, 0 on failure
  /// ("Out of memory").
  uint16_t CreateBuffer(std::string_view name, BufferKind kind);
  /// The id of the record of that name (case-insensitive), 0 when none.
  uint16_t FindBuffer(std::string_view name) const;
  TextBuffer* BufferById(uint16_t id) const;
  /// Switches to (or creates) the record; 0 when the name belongs to a
  /// record of the other family (file vs. scrap/kill).
  uint16_t OpenBuffer(std::string_view name, BufferKind kind);
  void SwitchTo(uint16_t id);
  /// Next/previous FileBuffer in the ring (false when there is no other).
  bool NextFileBuffer();
  bool PrevFileBuffer();
  /// Frees the record, its lines and its KillBuffer; the previous FileBuffer
  /// (or any neighbour) becomes current.
  void CloseBuffer(uint16_t id);
  /// Every record in ring order starting with the current one.
  std::vector<TextBuffer*> Records() const;

  // --- The current line -------------------------------------------------
  void FetchLine();
  /// Stores the working copy when it is dirty; false (and "Out of memory")
  /// when a node cannot be had.
  bool CommitLine();
  /// Marks the working copy edited.
  void Touch() { line_.dirty = line_.changed = true; }

  // --- Lines of the current buffer --------------------------------------
  bool MoveToLine(LineNo n);
  bool NextLine();
  bool PrevLine();
  bool InsertLineAfter(std::string_view text);
  bool InsertLineBefore(std::string_view text);
  void DeleteCurrentLine();
  void FreeAllLines(TextBuffer& buffer);
  /// The text of a line of the current buffer (the working copy for the
  /// current line).
  std::string LineText(LineNo n);
  /// The node of line n of `buffer` (head for 0 or out of range).
  HeapRef NodeAt(const TextBuffer& buffer, LineNo n) const;
  /// Text of a node, for drawing.
  std::string_view NodeText(HeapRef ref) const { return node::Text(heap_, ref); }
  HeapRef NextNode(HeapRef ref) const { return node::Next(heap_, ref); }
  HeapRef PrevNode(HeapRef ref) const { return node::Prev(heap_, ref); }

  // --- Kill buffers -----------------------------------------------------
  /// Appends an entry to the current file's KillBuffer (a piece of a line
  /// when `piece`).
  void AppendToKillBuffer(std::string_view text, bool piece);
  /// Collects characters deleted inside the current line; they become one
  /// piece entry when the cursor leaves the line.
  void CollectKillPiece(std::string_view text);
  void FlushKillPiece();
  /// Takes the newest entry of the current file's KillBuffer.
  bool TakeKillEntry(std::string* text, bool* piece);

  // --- Files ------------------------------------------------------------
  /// Loads the current buffer's file if this is its first visit.
  void EnsureLoaded();
  /// Reads `path` into the current buffer after the current line; the last
  /// line read becomes current. `long_lines` counts split lines; `ends`,
  /// when given, counts the line ends.
  LoadResult ReadFile(const std::string& path, LineNo* lines_read, int* long_lines,
                      LineEndCount* ends = nullptr);
  /// Writes the current buffer (or the marked block of it) to `path`,
  /// ending the lines as the buffer's file does.
  bool WriteRange(const std::string& path, bool append, bool block_only);
  /// The save protocol: temporary file, fsync, backup, atomic rename.
  bool SaveFile();
  /// The temporary file name made at start-up ("145933.qqq").
  const std::string& temp_name() const { return temp_name_; }
  void set_temp_name(std::string name) { temp_name_ = std::move(name); }
  /// Tab widths and C mode from the buffer's name.
  void DeriveFileSettings(TextBuffer& buffer);

  // --- Replacing ---------------------------------------------------------
  /// Makes `stored` the current line's stored text as given (tab characters
  /// kept as they are; trailing blanks go when StripTrailingSpaces is on)
  /// and fetches it into the working copy. False for more than 512
  /// characters, or (with "Out of memory") when no node can be had.
  bool ReplaceCurrentText(std::string_view stored);

  bool global_quit() const { return global_quit_; }
  void set_global_quit(bool on) { global_quit_ = on; }

  // --- Scrap records, sorting and block files (text_scrap.cc, block_file.cc)
  /// Appends a line at the end of `buffer`, which is not the current
  /// buffer; false when memory runs out.
  bool AppendLineTo(TextBuffer& buffer, std::string_view text);
  /// Frees lines first .. last of `buffer` (not the current buffer).
  void DropLines(TextBuffer& buffer, LineNo first, LineNo last);
  /// Relinks the current buffer's lines first .. first + order.size() - 1,
  /// whose nodes `order` holds, in the order given; no text is copied.
  void ReorderLines(LineNo first, const std::vector<HeapRef>& order);
  /// Writes the current buffer, or its marked block, to `path` without
  /// ever leaving a half-written file: a new text goes to a temporary file
  /// that takes the name when complete, and an append that fails is cut
  /// back to the old length. Only regular files are targets; a partially
  /// loaded buffer is never written onto its own file.
  bool WriteBlockFile(const std::string& path, bool append, bool block_only);

  // --- Block bookkeeping --------------------------------------------------
  void Unmark();
  /// Characters inserted (delta > 0) or deleted at `col` of `line`.
  void BlockCharsMoved(LineNo line, int col, int delta);
  /// Line `line` was split at `col`: its text from `col` on became line
  /// `line` + 1 (call after that line was inserted).
  void BlockLineSplit(LineNo line, int col);
  /// The first `moved` characters of line `line` + 1 were appended to line
  /// `line` at column `at_col`; `whole` when that was all of it (call
  /// before line `line` + 1 is deleted).
  void BlockLinesJoined(LineNo line, int at_col, int moved, bool whole);

 private:
  HeapRef NewNode(std::string_view text, bool piece = false);
  void FreeNode(HeapRef ref);
  void LinkAfter(HeapRef where, HeapRef ref);
  void Unlink(HeapRef ref);
  bool AppendLoadedLine(std::string_view text);
  /// Appends a chunk's lines, their nodes side by side in one block where
  /// one is free; returns how many went in before memory ran out.
  size_t AppendLoadedLines(const std::vector<std::string_view>& texts);
  void LinkLoadedNode(HeapRef ref);
  /// Writes a node for `text` into the `node::Bytes` at `ref`.
  void PlaceNode(HeapRef ref, std::string_view text, bool piece = false);
  HeapRef TakeReadBuffer(uint64_t* size);
  bool StoreLine(std::string_view text);
  void BlockLinesInserted(LineNo after, LineNo count);
  void BlockLineDeleted(LineNo line);
  void ExpandTabsInto(std::string_view text);
  std::string CompressTabs(std::string_view text) const;
  bool WriteBuffer(int fd, bool block_only);
  void DestroyRecord(TextBuffer* buffer);
  void RefindNode(TextBuffer& buffer, LineNo line);

  Config& config_;
  ModelHooks& hooks_;
  TextHeap heap_;
  std::vector<std::unique_ptr<TextBuffer>> records_;
  TextBuffer* cur_ = nullptr;
  int file_count_ = 0;
  int scrap_count_ = 0;
  int record_count_ = 0;
  uint16_t next_id_ = 1;
  LineEditor line_;
  Block block_;
  std::string kill_piece_;
  std::string temp_name_ = "0.qqq";
  bool global_quit_ = false;
};

}  // namespace pelk::editor
