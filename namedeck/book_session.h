#pragma once
// One run's hold on the address book file: whether this run may write it,
// whether anything changed, and the rules of the save at the end.
//
// - The book is locked for the run (a lock on the open file, which the
//   system drops when the process ends, however it ends). A second copy of
//   the program on the same book finds the lock taken and works read-only.
// - A book that exists but cannot be read is never written in that run, so
//   the sample entry shown in its place cannot replace it; nor is a book
//   whose file the user made read-only.
// - Only a changed book is saved, and never over a file that changed on
//   disk since it was read (an editor, or a copy that started before the
//   book existed).
// - The first save after a conversion of an older layout first keeps the
//   old file as the backup (namedeck.bak beside namedeck.dat).

#include <cstdint>
#include <string>
#include <string_view>

#include "namedeck/address_book_file.h"
#include "platform/dos/result.h"

namespace pelk::namedeck {

/// Why this run never writes the book.
enum class ReadOnlyReason {
  kNone,
  kInUse,         ///< another copy holds it
  kUnreadable,    ///< it exists but could not be read
  kReadOnlyFile,  ///< its file may not be written (no write permission)
};

/// What a file looked like when it was read; equal stamps mean unchanged.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// The stamp of the host file at `host_path` now.
FileStamp StampOf(const std::string& host_path);

/// The backup's DOS path: the book's path with its extension (or none)
/// replaced by ".bak".
std::string BackupPath(std::string_view book_path);

enum class SaveResult {
  kNothingToSave,  ///< unchanged, or read-only
  kSaved,
  kChangedOnDisk,  ///< refused: someone else wrote the file meanwhile
  kFailed,         ///< see SaveOutcome::error
};

struct SaveOutcome {
  SaveResult result = SaveResult::kNothingToSave;
  int error = 0;             ///< DOS code when kFailed
  bool backup_made = false;  ///< the old layout's file was kept first
};

class BookSession {
 public:
  /// A session on the book at DOS path `path`; nothing is opened yet.
  explicit BookSession(std::string path);
  ~BookSession();
  BookSession(const BookSession&) = delete;
  BookSession& operator=(const BookSession&) = delete;

  /// Locks and loads the book (Load of address_book_file.h, hooks
  /// included). A failed read leaves the book as it was, read-only, and
  /// comes back as the error; a declined conversion comes back in the
  /// outcome and nothing is saved.
  dos::Result<LoadOutcome> Open(AddressBook& book, const ConversionHooks& hooks = {});

  const std::string& path() const { return path_; }
  ReadOnlyReason read_only() const { return read_only_; }
  bool writable() const { return read_only_ == ReadOnlyReason::kNone && !declined_; }
  /// The read error of Open, 0 when the book was read (or missing).
  int read_error() const { return read_error_; }

  void MarkChanged() { changed_ = true; }
  bool changed() const { return changed_; }

  /// Writes the book when it changed and this run may write it.
  SaveOutcome SaveIfChanged(const AddressBook& book);

 private:
  void Lock(const std::string& host);
  dos::Status KeepBackup() const;

  std::string path_;
  std::string host_;
  int lock_fd_ = -1;
  FileStamp stamp_;
  LineEnds line_ends_ = LineEnds::kCrLf;
  ReadOnlyReason read_only_ = ReadOnlyReason::kNone;
  int read_error_ = 0;
  bool declined_ = false;
  bool converted_ = false;
  bool changed_ = false;
};

}  // namespace pelk::namedeck
