// Enter: the current message extracted through the header filter and shown
// in the configured viewer, else in the built-in pager a part at a time.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "mail/mailer.h"
#include "mail/pager.h"
#include "mailbox/line_scanner.h"
#include "mailbox/message_extract.h"
#include "platform/dos/exec.h"
#include "platform/toolkit/key_codes.h"
#include "screen/shell_error.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {

constexpr std::string_view kMore = " MORE...";
constexpr std::string_view kPressEnterOrSave = " Press ENTER to continue, F8 to save an attachment ";
constexpr int kMoreCol = 73;

}  // namespace

bool Mailer::ExtractMessage() {
  EnterMailDirectory();
  if (index_.MessageCount() == 0) {
    reply_address_.clear();
    return false;
  }
  if (!LockMailbox()) return false;
  screen::ShowStatus(tk_, palette(), screen::kPleaseWait);
  tk_.console().Present();
  ExtractOptions options{config_.filter_on, keep_envelope_};
  std::filesystem::path path = MailboxPath();
  // Save msg keeps the envelope and wants the bytes as they stand.
  shown_ = ShownMessage();
  int error = keep_envelope_ ? mail::ExtractMessage(path, index_, position_.current, ExtractPath(),
                                                    options, &reply_address_)
                             : ExtractForReading(path, index_, position_.current, ExtractPath(),
                                                 options, &reply_address_, &shown_);
  if (error != 0) Fail(error, "Cannot read", path);
  UnlockMailbox();
  keep_envelope_ = false;
  return true;
}

void Mailer::ShowMessage() {
  if (index_.MessageCount() == 0) return;
  // No re-reading while the message is up: it would draw over the page and
  // renumber the entries, so the read mark would land on another message.
  bool was_modal = modal_;
  modal_ = true;
  (void)tk_.SaveScreen(1);
  if (!ExtractMessage()) {  // left at a busy mailbox
    (void)tk_.RestoreScreen(1);
    (void)tk_.FreeScreen(1);
    modal_ = was_modal;
    return;
  }
  if (!config_.view.empty()) {
    tk_.CursorOn(console::CursorShape::kUnderline);
    std::string tail = "/C " + config_.view.str() + " " + UserFileName(config_.user.str(), ".TMP");
    std::optional<int> failed = screen::CommandStartError(dos::RunCommandInterpreter(tail));
    if (failed) screen::ShowShellError(tk_, palette(), *failed, screen::CommandName(config_.view.str()));
  } else {
    message_shown_ = true;
    PageMessage();
    message_shown_ = false;
  }
  (void)tk_.RestoreScreen(1);
  (void)tk_.FreeScreen(1);
  std::filesystem::path extract = ExtractPath();
  if (::unlink(extract.c_str()) != 0) Fail(errno, "Cannot erase", extract);
  modal_ = was_modal;
  MessageEntry& entry = index_.Entry(position_.current);
  if (entry.read_flag == 0) {
    entry.read_flag = 1;
    DrawList();
    changes_pending_ = true;
  }
}

void Mailer::PageMessage() {
  EnterMailDirectory();
  std::filesystem::path path = ExtractPath();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(errno, "Cannot open", path);
  Pager pager(tk_, screen::kGreen, screen::kBlack, [this] { DrawMoreMark(); });
  pager_ = &pager;
  LineScanner scanner(fd);
  Line line;
  int error = 0;
  bool reading = true;
  for (;;) {
    std::optional<std::string> text = pager.TakeHeld();
    if (!text && reading) {
      if (scanner.Next(&line, &error)) {
        text = std::string(line.text);
      } else {
        reading = false;
        pager.Write("");  // the blank line that closes the message
      }
    }
    if (text) {
      pager.Write(*text);
      if (pager.PartFull()) WaitAtMore(pager);
    } else if (WaitAtPagerEnd(pager)) {
      break;
    } else {
      pager.NextPart();
    }
  }
  pager_ = nullptr;
  ::close(fd);
  if (error != 0) Fail(error, "Cannot read", path);
}

void Mailer::DrawMoreMark() {
  tk_.WriteAt(kMoreCol, 1, palette().status.fg, palette().status.bg, kMore);
}

bool Mailer::PagerWantsSave(const toolkit::KeyInput& key) const {
  return shown_.HasParts() && !key.character && key.code == toolkit::kF8;
}

// Any key shows the next part; F8 saves an attachment first.
void Mailer::WaitAtMore(Pager& pager) {
  while (PagerWantsSave(pager.Wait([this] { DrawMoreMark(); }))) {
    SaveAttachment();
    pager.RedrawIfResized();
  }
  pager.NextPart();
}

// False when the terminal shrank meanwhile and left lines for a next part.
bool Mailer::WaitAtPagerEnd(Pager& pager) {
  const std::string_view prompt = shown_.HasParts() ? kPressEnterOrSave : screen::kPressEnter;
  for (;;) {
    const toolkit::KeyInput key =
        pager.Wait([this, prompt] { screen::ShowStatus(tk_, palette(), prompt); });
    if (pager.HasHeld()) return false;
    if (!PagerWantsSave(key)) return true;
    SaveAttachment();
    pager.RedrawIfResized();
  }
}

}  // namespace pelk::mail
