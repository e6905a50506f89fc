#pragma once
// The delivery agent's journal, SYSTEM/DELIVER.JNL: the one append in
// progress, written and synced before the first byte goes into the mailbox
// and marked done once the bytes are on disk. An agent killed between the
// append and the removal of the job finds the record on its next run and
// removes the job instead of delivering it a second time; one killed in the
// middle of the append completes it. Nothing is added to the message itself.
//
// The journal is the agent's own file (mode 0600, made exclusively and
// never through a link), opened once before the agent takes on the rights
// of a mail directory's owner, and used only while DELIVER.LCK is held.
//
// Layout: text lines, an empty line, then the bytes of the append:
//   PELK-DELIVER-JOURNAL 1
//   state=I            (I: about to append; A: the bytes are on disk)
//   job=<host path of the job's directory>
//   number=<job number>
//   text=<device>:<inode>:<birth time> of the job's text file
//   directory=<host path of the mail directory appended to>
//   login=<the user whose mailbox it is>
//   mailbox=<device>:<inode>:<birth time> of the mailbox file
//   offset=<where the bytes start>
//   length=<how many bytes>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "mailbox/mailbox_index.h"

namespace pelk::deliver {

struct AppendIntent {
  std::filesystem::path job_directory;
  int job_number = 0;
  mail::FileIdentity text;
  std::filesystem::path mail_directory;
  std::string login;
  mail::FileIdentity mailbox;
  int64_t offset = 0;
  std::string bytes;
  bool appended = false;  ///< the bytes are on disk (state A)
};

/// The record's text, and back; nullopt for anything else (an empty file).
std::string FormatIntent(const AppendIntent& intent);
std::optional<AppendIntent> ParseIntent(const std::string& text);

class DeliveryJournal {
 public:
  DeliveryJournal() = default;
  ~DeliveryJournal();
  DeliveryJournal(const DeliveryJournal&) = delete;
  DeliveryJournal& operator=(const DeliveryJournal&) = delete;

  /// Opens the journal at `path`, made when missing; "" or why not.
  std::string Open(const std::filesystem::path& path);
  bool is_open() const { return fd_ >= 0; }

  /// The record an earlier run left; nullopt when there is none.
  std::optional<AppendIntent> Pending() const;
  /// Records, on disk, that `intent`'s bytes are about to be appended.
  [[nodiscard]] bool Begin(const AppendIntent& intent);
  /// Records, on disk, that they were.
  [[nodiscard]] bool MarkAppended();
  /// Forgets the record: its job is gone, or its append was undone.
  void Clear();

 private:
  int fd_ = -1;
};

}  // namespace pelk::deliver
