#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "mail/mailer.h"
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
constexpr int kTabWidth = 8;

// Ordinary scrolling output, as DOS writes to the screen: the text runs on
// at the next row past column 80 and the screen scrolls at the bottom.
class Teletype {
 public:
  Teletype(toolkit::Toolkit& tk, int fg, int bg) : tk_(tk), fg_(fg), bg_(bg) {}

  void WriteLine(std::string_view text) {
    for (char ch : text) {
      if (ch == '\t') {
        do Put(' '); while (col_ % kTabWidth != 0);
      } else {
        Put(ch);
      }
    }
    // A line that filled the last column already moved on.
    if (!wrapped_ || text.empty()) NewLine();
    wrapped_ = false;
    tk_.GotoXY(col_ + 1, row_ + 1);
  }

 private:
  void Put(char ch) {
    if (wrapped_) wrapped_ = false;
    tk_.WriteAt(col_ + 1, row_ + 1, fg_, bg_, std::string_view(&ch, 1));
    if (++col_ == 80) {
      NewLine();
      wrapped_ = true;
    }
  }
  void NewLine() {
    col_ = 0;
    if (row_ + 1 < tk_.Rows()) {
      ++row_;
      return;
    }
    console::Screen& s = tk_.screen();
    for (int r = 1; r < s.Rows(); ++r) {
      for (int c = 0; c < s.Cols(); ++c) s.Put(c, r - 1, s.Get(c, r));
    }
    tk_.Fill(1, s.Rows(), 80, s.Rows(), fg_, bg_, ' ');
  }

  toolkit::Toolkit& tk_;
  int fg_, bg_;
  int col_ = 0, row_ = 0;
  bool wrapped_ = false;
};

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
  const int r = rows();
  tk_.Fill(1, 1, 80, r, screen::kLightGray, screen::kBlack, ' ');
  tk_.GotoXY(1, 1);
  Teletype out(tk_, screen::kGreen, screen::kBlack);
  LineScanner scanner(fd);
  Line line;
  int error = 0;
  int written = 0;
  while (scanner.Next(&line, &error)) {
    out.WriteLine(line.text);
    if (++written == r - 2) {
      tk_.WriteAt(kMoreCol, 1, palette().status.fg, palette().status.bg, kMore);
      // Any key shows the next part; F8 saves an attachment first.
      while (PagerWantsSave(tk_.ReadInput())) SaveAttachment();
      written = 0;
    }
  }
  ::close(fd);
  if (error != 0) Fail(error, "Cannot read", path);
  out.WriteLine("");
  WaitAtPagerEnd();
}

bool Mailer::PagerWantsSave(const toolkit::KeyInput& key) const {
  return shown_.HasParts() && !key.character && key.code == toolkit::kF8;
}

void Mailer::WaitAtPagerEnd() {
  if (!shown_.HasParts()) {
    screen::WaitForEnter(tk_, palette());
    return;
  }
  for (;;) {
    screen::ShowStatus(tk_, palette(), kPressEnterOrSave);
    if (!PagerWantsSave(tk_.ReadInput())) return;
    SaveAttachment();
  }
}

}  // namespace pelk::mail
