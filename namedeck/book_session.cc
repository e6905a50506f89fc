/*
 * Holds one run's claim on the book file: Open resolves the DOS path to a host path, takes a
 * non-blocking exclusive flock on an existing file, records its stamp, loads it and settles
 * whether the run may write. SaveIfChanged later compares the stamp again before writing. A
 * missing book gets no lock, so the stamp alone stops a save over a file someone else made
 * meanwhile. The lock descriptor stays open until the session is destroyed.
 */
#include "namedeck/book_session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "namedeck/safe_file.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace pelk::namedeck {

FileStamp StampOf(const std::string& host_path) {
  struct stat st;
  // An empty path or a failed stat gives the all-default stamp, so a book missing at Open and
  // still missing at the save compare equal, while one created meanwhile does not.
  if (host_path.empty() || ::stat(host_path.c_str(), &st) != 0) return {};
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::string BackupPath(std::string_view book_path) {
  const std::size_t name = book_path.find_last_of("\\/:") + 1;  // npos + 1 is 0
  // The dot is looked for only in the file name, so "/home/a.b/book" gets ".bak" appended, and a
  // name with several dots is cut at the first.
  const std::size_t dot = book_path.find('.', name);
  return std::string(book_path.substr(0, dot)) + ".bak";
}

namespace {

// No write permission at all (DOS's read-only attribute), or none for us:
// the save's rename would replace the file all the same.
bool WriteProtected(const std::string& host_path) {
  struct stat st;
  if (::stat(host_path.c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(host_path.c_str(), W_OK) != 0;
}

}  // namespace

BookSession::BookSession(std::string path) : path_(std::move(path)) {}

BookSession::~BookSession() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

// The lock lives on the open book file; a book that does not exist yet has
// none, and the stamp check at the save covers that gap.
void BookSession::Lock(const std::string& host) {
  lock_fd_ = ::open(host.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (lock_fd_ < 0) lock_fd_ = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (lock_fd_ < 0) return;
  // Only a lock held elsewhere (EWOULDBLOCK) makes the run read-only; any other flock failure
  // leaves it writable.
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    read_only_ = ReadOnlyReason::kInUse;
  }
}

dos::Result<LoadOutcome> BookSession::Open(AddressBook& book, const ConversionHooks& hooks) {
  auto host = dos::ResolvePath(path_);
  if (host) host_ = host->string();
  if (host && dos::Exists(path_)) Lock(host_);
  // Taken before Load, so any write by others from here on shows as a different stamp at the save.
  stamp_ = StampOf(host_);
  auto outcome = Load(book, path_, hooks);
  if (!outcome) {
    read_error_ = outcome.error();
    read_only_ = ReadOnlyReason::kUnreadable;
    return outcome;
  }
  if (outcome->found && read_only_ == ReadOnlyReason::kNone && WriteProtected(host_)) {
    read_only_ = ReadOnlyReason::kReadOnlyFile;
  }
  declined_ = outcome->declined;
  line_ends_ = outcome->line_ends;
  converted_ = outcome->found && outcome->layout != Layout::kVersion3;
  // A converted book differs from its file: it is written at the end.
  if (converted_ && !declined_) changed_ = true;
  return outcome;
}

dos::Status BookSession::KeepBackup() const {
  auto backup = dos::ResolvePath(BackupPath(path_));
  if (!backup) return backup.status();
  std::string old;
  auto file = dos::OpenFile(path_, dos::OpenMode::kRead);
  if (!file) return file.status();
  char buffer[8192];
  for (;;) {
    auto got = file->Read(buffer, sizeof buffer);
    if (!got) return got.status();
    if (*got == 0) break;
    old.append(buffer, *got);
  }
  return ReplaceFileContents(*backup, old);
}

SaveOutcome BookSession::SaveIfChanged(const AddressBook& book) {
  SaveOutcome outcome;
  if (!changed_ || !writable()) return outcome;
  if (host_.empty()) return {SaveResult::kFailed, dos::kPathNotFound, false};
  if (StampOf(host_) != stamp_) return {SaveResult::kChangedOnDisk, 0, false};
  if (converted_) {
    // The backup is taken before Save rewrites the file it copies; a failed backup stops the save.
    if (dos::Status s = KeepBackup(); !s) return {SaveResult::kFailed, s.error(), false};
    outcome.backup_made = true;
  }
  if (dos::Status s = Save(book, path_, line_ends_); !s) {
    return {SaveResult::kFailed, s.error(), outcome.backup_made};
  }
  converted_ = false;
  changed_ = false;
  // Restamping after our own write keeps a later save in this run from refusing the file as
  // changed by someone else.
  stamp_ = StampOf(host_);
  outcome.result = SaveResult::kSaved;
  return outcome;
}

}  // namespace pelk::namedeck
