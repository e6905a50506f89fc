#include <algorithm>
#include <chrono>
#include <string>

#include "mail/mailer.h"
#include "mailbox/mailbox_rewrite.h"
#include "platform/dos/files.h"
#include "platform/toolkit/key_codes.h"
#include "platform/netware/text_codec.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {

constexpr int kQuietBroadcastMode = 3;
constexpr int kTakeOverTicks = 10;
constexpr uint8_t kDoubleHorizontal = 205;
constexpr std::string_view kMailboxBusy = "  Mailbox Busy  ";
constexpr std::string_view kLeftBusy = "  Mailbox Busy: left as it was  ";

std::string WaitingText(int ticks) {
  int left = kTakeOverTicks - ticks;
  return "  Mailbox busy, waiting ... " + std::to_string(left < 0 ? 0 : left) + "  ";
}

// Runs `refresh` at most once a second of steady time: the clock refresh
// of a long read must not cost a clock call per message.
class Throttle {
 public:
  explicit Throttle(std::function<void()> refresh) : refresh_(std::move(refresh)) {}
  void operator()() {
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::seconds(1)) return;
    last_ = now;
    refresh_();
  }

 private:
  std::function<void()> refresh_;
  std::chrono::steady_clock::time_point last_{};
};

bool ExistsInAnyCase(const std::filesystem::path& dir, std::string_view name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    std::string found = entry.path().filename().string();
    if (found.size() == name.size() && StartsWithNoCase(found, name)) return true;
  }
  return false;
}

}  // namespace

// ---- The lock -----------------------------------------------------------------

void Mailer::DrawBusyLine() {
  tk_.Fill(2, rows(), 79, rows(), palette().normal.fg, palette().normal.bg, kDoubleHorizontal);
}

bool Mailer::UserLeftWait() {
  // Keys typed at a busy mailbox are not kept for later: a Del pressed in
  // impatience must not hit whatever entry is current once the wait ends.
  while (tk_.KeyPressed()) {
    if (tk_.ReadKey() == toolkit::kEsc) return true;
  }
  return false;
}

bool Mailer::WaitForSemaphore() {
  DrawBusyLine();
  screen::ShowStatus(tk_, palette(), kMailboxBusy);
  tk_.console().Present();
  // Another mailer of this user holds the mailbox. Waiting with our own
  // open kept would stop it too when it locks again (between writing back
  // and reading, say) and both would wait for ever: so let go while
  // pausing, and open again for each look.
  int open_count = 0;
  do {
    shell_.CloseSemaphore(semaphore_);
    semaphore_open_ = false;
    hooks_.pause();
    if (UserLeftWait()) return false;
    ShellServices::Opened opened = shell_.OpenSemaphore(semaphore_name_, 1);
    semaphore_ = opened.handle;
    semaphore_open_ = true;
    open_count = opened.open_count;
  } while (open_count > 1);
  return true;
}

bool Mailer::WaitForLockFile() {
  DrawBusyLine();
  tk_.console().Present();
  int ticks = 0;
  for (;;) {
    std::string now = tk_.TimeText();
    if (now != last_time_) {
      last_time_ = now;
      ++ticks;
      screen::ShowStatus(tk_, palette(), WaitingText(ticks));
      tk_.console().Present();
    }
    // Only a lock file nobody holds (a crashed program's) is taken over,
    // and only after the count-down; a live holder is waited for.
    switch (lock_file_->TryLock(ticks >= kTakeOverTicks)) {
      case LockFile::Attempt::kTaken: return true;
      case LockFile::Attempt::kError: Fail(lock_file_->error(), "Cannot create", LockPath());
      case LockFile::Attempt::kHeld:
      case LockFile::Attempt::kStale: break;
    }
    hooks_.pause();
    if (UserLeftWait()) return false;
  }
}

bool Mailer::LockMailbox() {
  (void)tk_.SaveScreen(2);
  saved_broadcast_mode_ = shell_.GetBroadcastMode();
  locked_once_ = true;
  shell_.SetBroadcastMode(kQuietBroadcastMode);
  ShellServices::Opened opened = shell_.OpenSemaphore(semaphore_name_, 1);
  semaphore_ = opened.handle;
  semaphore_open_ = true;
  bool locked = opened.open_count <= 1 || WaitForSemaphore();
  if (locked) {
    lock_file_ = std::make_unique<LockFile>(LockPath());
    switch (lock_file_->TryLock(false)) {
      case LockFile::Attempt::kTaken: break;
      case LockFile::Attempt::kError: Fail(lock_file_->error(), "Cannot create", LockPath());
      case LockFile::Attempt::kHeld:
      case LockFile::Attempt::kStale: locked = WaitForLockFile(); break;
    }
  }
  (void)tk_.RestoreScreen(2);
  (void)tk_.FreeScreen(2);
  // Left with Esc: whatever was taken goes back, the list is shown as it
  // was read last, and the caller leaves the mailbox as it is.
  left_busy_ = !locked;
  if (!locked) {
    UnlockMailbox();
    DrawFrame();
    DrawList();
    // Says why the list (perhaps "No Mail") may not be the mailbox's now.
    screen::ShowStatus(tk_, palette(), kLeftBusy);
  }
  return locked;
}

void Mailer::UnlockMailbox() {
  // Only our own lock file goes: removing another program's while it
  // appends would corrupt the mailbox.
  if (lock_file_) lock_file_->Unlock();
  lock_file_.reset();
  shell_.PurgeErasedFiles();
  if (semaphore_open_) shell_.CloseSemaphore(semaphore_);
  semaphore_open_ = false;
  if (locked_once_) shell_.SetBroadcastMode(saved_broadcast_mode_);
}

// ---- Reading -------------------------------------------------------------------

void Mailer::ReadMailbox() {
  EnterMailDirectory();
  if (changes_pending_) {
    (void)RewriteMailbox();
    if (left_busy_) return;  // the marks wait, the list stays
  }
  // A mailbox left busy keeps the list as it was read last.
  if (!LockMailbox()) return;
  index_.Clear();
  list_texts_.clear();
  std::filesystem::path path = MailboxPath();
  std::error_code ignored;
  if (std::filesystem::exists(path, ignored)) {
    screen::ShowStatus(tk_, palette(), screen::ReadingText(config_.display_name));
    tk_.console().Present();
    Throttle refresh([this] { RefreshClockDuringWork(); });
    MailMode mode = config_.mail_mode == 2 ? MailMode::kDigest : MailMode::kNormal;
    if (int error = IndexMailbox(path, mode, &index_, std::ref(refresh))) {
      Fail(error, "Cannot read", path);
    }
    DrawFrame();
  }
  const int count = index_.MessageCount();
  position_.page_size = PageSize();
  position_.current = count;
  position_.low = count - position_.page_size + 1;
  position_.high = 0;
  DrawList();
  UnlockMailbox();
}

void Mailer::RefreshClockDuringWork() {
  if (config_.window_mode) return;
  tk_.WriteAt(71, 3, palette().normal.fg, palette().normal.bg, tk_.TimeText().substr(0, 8));
  tk_.console().Present();
}

void Mailer::CheckForNewMail() {
  if (modal_ || config_.update.str() != "Y") return;
  int interval = config_.interval > 0 ? config_.interval : 5;
  if (++seconds_ < interval) return;
  seconds_ = 0;
  std::filesystem::path path = MailboxPath();
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  int64_t now = error ? -1 : static_cast<int64_t>(size);
  if (now <= index_.mailbox_size) return;  // shrank or stayed: left alone
  // The mailbox name with its extension replaced by LCK, found in any case.
  std::string name = path.filename().string();
  std::string lock_name = name.substr(0, name.rfind('.')) + ".LCK";
  if (ExistsInAnyCase(path.parent_path(), lock_name)) return;  // somebody is writing
  ReReadKeepingPlace();
  auto again = std::filesystem::file_size(path, error);
  if (!error) index_.mailbox_size = static_cast<int64_t>(again);
}

// New mail arriving must not move the bar: the user's next key (Del, say)
// is meant for the message under it, not for the newest entry, which with a
// full index is the one standing for hundreds. The write-back removes the
// entries marked for deletion, so each position moves down by the marks
// below it.
void Mailer::ReReadKeepingPlace() {
  auto deleted_up_to = [this](int n) {
    int deleted = 0;
    for (int i = 1; i <= std::min(n, index_.MessageCount()); ++i) deleted += index_.Entry(i).delete_mark;
    return deleted;
  };
  // With no list yet (nothing was read) there is no place to keep.
  const bool had_list = index_.MessageCount() > 0;
  ListPosition kept = position_;
  const bool applied = RewriteMailbox();
  if (left_busy_) return;
  if (applied) {
    kept.current -= deleted_up_to(position_.current - 1);
    kept.low -= deleted_up_to(position_.low - 1);
  }
  ReadMailbox();
  if (!had_list || left_busy_) return;
  position_.current = kept.current;
  position_.low = kept.low;
  DrawList();
}

// ---- Writing back ------------------------------------------------------------

bool Mailer::RewriteMailbox() {
  broadcast_box_.MustBeDrawn();  // the status line may cover an open box
  left_busy_ = false;
  if (index_.MessageCount() == 0) {
    UnlockMailbox();
    return false;
  }
  screen::ShowStatus(tk_, palette(), screen::UpdatingText(config_.display_name));
  tk_.console().Present();
  EnterMailDirectory();
  const bool pending = changes_pending_;
  changes_pending_ = false;
  if (!LockMailbox()) {
    changes_pending_ = pending;  // the marks wait for the next write-back
    return false;
  }
  Throttle refresh([this] { RefreshClockDuringWork(); });
  RewriteOptions options{EnvelopeLine(), std::ref(refresh)};
  std::filesystem::path path = MailboxPath();
  RewriteResult result = mail::RewriteMailbox(path, index_, options);
  if (result.error != 0) {
    Fail(result.error, "Cannot write", path,
         result.writing ? dos::ErrnoContext::kWriting : dos::ErrnoContext::kOpening);
  }
  UnlockMailbox();
  return result.outcome == RewriteOutcome::kReplaced || result.outcome == RewriteOutcome::kRemoved;
}

// ---- Another mail file -------------------------------------------------------

void Mailer::ChooseMailFile(const std::string& chosen) {
  bool was_modal = modal_;
  modal_ = true;
  config_.dirmask = "*.MSG";
  std::string remembered = config_.mailbox_name;
  if (chosen.empty()) {
    config_.mailbox_name = remembered;
  } else {
    config_.mailbox_name = chosen;
    std::size_t slash = chosen.find_last_of("\\/");
    const std::string file = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    // The host name is UTF-8; the screen shows code page 437. The lock file
    // is named after the file as it is on disk.
    config_.display_name = netware::emu::Utf8ToCp437(file);
    config_.lock_name = file.substr(0, file.find('.'));
    config_.other_mail_file = config_.mailbox_name != config::MailboxNameFor(config_.user.str());
  }
  modal_ = was_modal;
}

}  // namespace pelk::mail
