// The agent's use of its journal (delivery_journal.h): every append to a
// mailbox recorded before its first byte and marked once on disk, and the
// record an agent that was stopped half-way left behind settled at the
// start of the next pass, so each job's message stands in the mailbox
// exactly once.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos/files.h"
#include "tools/deliver/agent.h"
#include "tools/deliver/identity.h"

namespace pelk::deliver {
namespace fs = std::filesystem;

namespace {

constexpr char kJournalName[] = "DELIVER.JNL";
constexpr char kCtrlZ = 26;

// Whether the recorded bytes stand in the mailbox open as `fd`; a part of
// them at their place, with nothing but the old Ctrl-Z end behind it (a
// stop in the middle of the write), is completed first.
bool StandComplete(int fd, const AppendIntent& intent) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  const std::string& bytes = intent.bytes;
  if (mail::IdentityOf(fd) != intent.mailbox) {
    // The mailer wrote the mailbox back meanwhile; it carries mail it has
    // not indexed over unchanged, so a complete append is still there.
    std::optional<std::string> all = dos::ReadAt(fd, 0, static_cast<size_t>(info.st_size));
    return all && all->find(bytes) != std::string::npos;
  }
  if (info.st_size <= intent.offset) return false;
  const size_t there = std::min<size_t>(bytes.size(), static_cast<size_t>(info.st_size - intent.offset));
  std::optional<std::string> found = dos::ReadAt(fd, intent.offset, static_cast<size_t>(info.st_size - intent.offset));
  if (!found) return false;
  const size_t same = static_cast<size_t>(
      std::mismatch(found->begin(), found->begin() + static_cast<long>(there), bytes.begin()).first - found->begin());
  if (same == bytes.size()) return true;
  const bool only_old_end = std::all_of(found->begin() + static_cast<long>(same), found->end(),
                                        [](char ch) { return ch == kCtrlZ; });
  if (same == 0 || !only_old_end) return false;
  const off_t end = intent.offset + static_cast<off_t>(bytes.size());
  return dos::WriteAllAt(fd, std::string_view(bytes).substr(same), intent.offset + static_cast<off_t>(same)) &&
         (info.st_size <= end || ::ftruncate(fd, end) == 0) && ::fsync(fd) == 0;
}

// The job a record names, when it is still on disk and is the same job
// (its text the same file, not a later job that got the number again).
std::optional<queue::JobOnDisk> RecordedJob(const AppendIntent& intent) {
  for (const queue::JobOnDisk& job : queue::CompleteJobs(intent.job_directory)) {
    if (job.number == intent.job_number && mail::IdentityOf(job.text) == intent.text) return job;
  }
  return std::nullopt;
}

}  // namespace

// Only the agent that works through the queues, holding DELIVER.LCK, keeps
// the journal (its first pass opens it); deliveries from outside (--local)
// run many at once and never touch it.
void Agent::OpenJournal() {
  if (journal_tried_) return;
  journal_tried_ = true;
  const std::string problem = journal_.Open(options_.volume.system_folder / kJournalName);
  if (!problem.empty() && options_.log) {
    options_.log(problem + "; a stop between an append and the removal of its job may deliver a message twice");
  }
}

mail::AppendSteps Agent::JournalSteps(const fs::path& mail_directory, const std::string& login) {
  if (!current_) return {};
  mail::AppendSteps steps;
  const Message& m = *current_;
  steps.before_write = [this, &m, mail_directory, login](int fd, off_t at, std::string_view bytes) {
    AppendIntent intent{m.directory, m.job.number, m.text_identity, mail_directory, login,
                        mail::IdentityOf(fd), at, std::string(bytes), false};
    return journal_.Begin(intent) ? 0 : (errno ? errno : EIO);
  };
  steps.after_sync = [this, &m] {
    if (!journal_.MarkAppended()) Log(m, "could not mark the append done in the journal");
  };
  return steps;
}

bool Agent::SettlePendingAppend() {
  std::optional<AppendIntent> intent = journal_.Pending();
  if (!intent) return true;
  std::optional<queue::JobOnDisk> job = RecordedJob(*intent);
  if (!job) {  // removed after its append: nothing left to do
    journal_.Clear();
    return true;
  }
  Message m{intent->job_directory, *job,
            intent->job_directory.filename().string() + "/" + std::to_string(job->number), "", {}};
  bool delivered = intent->appended;
  if (!delivered) {
    dos::Status status = dos::Fail(dos::kAccessDenied);
    {
      ActingAsOwner owner(intent->mail_directory);
      if (owner.ok()) {
        status = WithMailboxLocked(intent->mail_directory, intent->login, options_.lock_patience,
                                   [&](int fd) {
                                     delivered = StandComplete(fd, *intent);
                                     return dos::Status::Ok();
                                   });
      }
    }
    if (!status) {
      Keep(m, "its append before the agent stopped cannot be checked yet (" +
                  std::string(dos::ErrorText(status.error())) + ")");
      return false;
    }
  }
  if (delivered) {
    std::error_code ec;
    fs::remove(job->text, ec);
    if (!ec) fs::remove(job->envelope, ec);
    if (ec) {
      Log(m, "could not remove the job delivered before the agent stopped (" + ec.message() + ")");
      return false;
    }
    Log(m, "was delivered to " + intent->login + " before the agent stopped; job removed");
  }
  journal_.Clear();
  return true;
}

}  // namespace pelk::deliver
