#include <unistd.h>

#include <string>

#include "mail/compose/compose_confirm.h"
#include "mail/compose_commands.h"
#include "mail/launchers/address_database.h"
#include "mail/mailer.h"
#include "mail/pager.h"
#include "platform/dos/runtime_error.h"
#include "platform/toolkit/key_codes.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace tkc = toolkit;

namespace {

constexpr int kQuitKey = '3';
constexpr int kClockCol = 71;
constexpr int kClockRow = 3;
constexpr std::size_t kClockWidth = 8;
// PgDn's test uses this number, not the page size.
constexpr int kPgDnMargin = 15;

struct Translation {
  int from;
  int to;
};
constexpr Translation kTranslations[] = {
    {'4', tkc::AltLetter('P')}, {tkc::kF4, tkc::AltLetter('P')},
    {tkc::kF1, '1'}, {tkc::kF2, '2'}, {tkc::kF3, '3'},
    {tkc::kF5, '5'}, {tkc::kF6, '6'}, {tkc::kF7, '7'}, {tkc::kF8, '8'}, {tkc::kF9, '9'},
    {tkc::kF10, '0'},
    {tkc::kLeft, tkc::kUp}, {tkc::kRight, tkc::kDown},
    {tkc::AltLetter('X'), '3'},
    {tkc::kMouseUp, tkc::kUp}, {tkc::kMouseLeft, tkc::kUp},
    {tkc::kMouseDown, tkc::kDown}, {tkc::kMouseRight, tkc::kDown},
    {tkc::kLeftClick, tkc::kEnter}, {tkc::kRightClick, '/'},
};

long AvailableMemory() {
  long pages = ::sysconf(_SC_AVPHYS_PAGES);
  long size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? pages * size : 0;
}

}  // namespace

int TranslateKey(int key) {
  for (const Translation& t : kTranslations) {
    if (t.from == key) return t.to;
  }
  return key;
}

void Mailer::RunMainLoop() {
  do {
    key_ = ' ';
    redraw_all_ = false;
  } while (RunKey(ReadCommandKey()));
}

int Mailer::ReadCommandKey() {
  if (resized_) FitToTerminal();
  awaiting_command_ = true;
  const int key = tk_.ReadKey();
  awaiting_command_ = false;
  return key;
}

void Mailer::ScreenResized() {
  resized_ = true;
  if (pager_ != nullptr) pager_->Resized();
  // Inside a command the screen is the command's; it is redrawn after it.
  if (awaiting_command_) FitToTerminal();
}

toolkit::RedrawOnResize Mailer::FrameUnder() {
  return toolkit::RedrawOnResize(tk_, [this] {
    FitToTerminal();
    if (tk_.SlotUsed(kCommandSlot)) (void)tk_.SaveScreen(kCommandSlot);
    // What the command puts back when it ends was taken at the old size.
    resized_ = true;
  });
}

// The terminal may have room for more or fewer rows now: the row mode is
// chosen again and the frame and list drawn at the new size.
void Mailer::FitToTerminal() {
  resized_ = false;
  screen::FitScreenToTerminal(tk_, config_.color.First(), config_.egamode.First(), settings_);
  if (index_.MessageCount() > 0) KeepInView(position_, PageSize());
  DrawFrame();
  DrawList();
}

bool Mailer::RunKey(int key) {
  key_ = key;
  if (diagnostic_) DrawDiagnosticKey();
  key_ = TranslateKey(key_);
  RunCommands();
  // A printout, a reply or the dialer leaves the decoded message behind;
  // its bytes are not kept past the command.
  shown_ = ShownMessage();
  if (redraw_all_) {
    ApplyScreenSettings();
    DrawFrame();
    DrawList();
  }
  return key_ != kQuitKey;
}

void Mailer::DrawDiagnosticKey() {
  std::string text(1, static_cast<char>(key_ & 0xFF));
  text += " " + std::to_string(key_) + " ";
  if (index_.MessageCount() > 0 && position_.current >= 1 &&
      position_.current <= index_.MessageCount()) {
    const MessageEntry& e = index_.Entry(position_.current);
    text += std::to_string(e.first_line) + " " + std::to_string(e.last_line);
  }
  text += std::string(9, ' ');
  tk_.WriteAt(3, 3, palette().normal.fg, palette().normal.bg, text);
}

// The key table, one command a key: the menu may hand on another key, and
// an add-on's hot key may also be a command's, which then runs as well.
void Mailer::RunCommands() {
  const int count = index_.MessageCount();
  if (key_ == '/') OpenMainMenu();
  if (key_ == '8') key_ = ' ';
  RunAddOnKeys();
  if (key_ == tkc::AltLetter('A')) AddOnManagerCommand();
  if (key_ == tkc::AltLetter('C')) ShowCreditsWindow();
  if (key_ == tkc::AltLetter('R')) RedirectCommand();
  if (count > 0) RunMovement(key_);
  if (key_ == tkc::AltLetter('F')) ToggleHeaderWindow();
  if (key_ == tkc::AltLetter('U')) {
    RewriteMailbox();
    if (!left_busy_) ReadMailbox();  // Esc at a busy mailbox: once is enough
    DrawList();
  }
  if (key_ == tkc::AltLetter('Z')) FlushCtrlZCommand();
  RunComposeCommands(*this, tk_, key_);  // Alt-P, 2, 9, 0
  if (key_ == tkc::AltLetter('S')) SaveMessageCommand();
  if (key_ == tkc::AltLetter('D')) DosShellCommand();
  if (key_ == '?') ShowLanStatus();
  if (key_ == '1') HelpCommand();
  if (key_ == tkc::kEnter) ShowMessage();
  if (key_ == tkc::AltLetter('T')) DialTelephone();
  if (key_ == '5') ConfigurationPageCommand();
  if (key_ == '7') MailFilesCommand();
  if (key_ == '8') FileTransferCommand();  // only a key a dialog hands on: F8 is blanked above
  if (key_ == '6') {
    CommandContext ctx = MakeCommandContext(*this, tk_);
    RunAddressDatabase(ctx);
  }
  if (key_ == '~') ToggleDiagnostic();
}

// Its texts stand on the frame's title rows; turned off, they go with a
// fresh frame.
void Mailer::ToggleDiagnostic() {
  diagnostic_ = !diagnostic_;
  if (diagnostic_) return;
  DrawFrame();
  DrawList();
}

bool Mailer::RunMovement(int key) {
  ListPosition& p = position_;
  const int count = index_.MessageCount();
  if (key == tkc::kDown) {
    --p.low;
    --p.current;
  } else if (key == tkc::kUp) {
    if (p.high != count) ++p.low;
    ++p.current;
  } else if (key == tkc::kPgUp) {
    p.low = (p.low + 2 * (p.page_size - 1) >= count) ? count - p.page_size + 1 : p.low + p.page_size;
    p.current += p.page_size;
  } else if (key == tkc::kPgDn) {
    p.low = (p.low - kPgDnMargin > 0) ? p.low - p.page_size : 1;
    p.current -= p.page_size;
  } else if (key == tkc::kEnd) {
    p.low = 1;
    p.current = 1;
  } else if (key == tkc::kHome) {
    p.low = count - p.page_size + 1;
    p.current = count;
  } else if (key == tkc::kDel) {
    // One key must not delete every message from the 200th on, most of
    // them never shown: the overflow entry is not for marking.
    if (index_.IsOverflowEntry(p.current)) {
      screen::WarningBeep(tk_);
      return true;
    }
    --p.low;
    MessageEntry& entry = index_.Entry(p.current);
    entry.delete_mark = !entry.delete_mark;
    --p.current;
    changes_pending_ = true;
  } else {
    return false;
  }
  DrawList();
  return true;
}

void Mailer::ToggleHeaderWindow() {
  const screen::Palette& p = palette();
  const int r = rows();
  tk_.Fill(2, r - 7, 79, r - 4, p.normal.fg, p.normal.bg, ' ');
  config::SetLineMode(config_, config_.line_mode == 2 ? 1 : 2);
  if (config_.line_mode == 2) tk_.Fill(2, r - 7, 79, r - 7, p.normal.fg, p.normal.bg, 196);
  if (auto error = config::SaveConfiguration(config_, env_, tk_.DateText())) {
    dos::RuntimeError(error->code, error->what, error->path);
  }
  DrawList();
}

void Mailer::MailFilesCommand() {
  (void)tk_.SaveScreen(1);
  if (changes_pending_) {
    RewriteMailbox();
    if (left_busy_) {  // the marks of this file are not written: stay with it
      (void)tk_.FreeScreen(1);
      return;
    }
    ReadMailbox();
    (void)tk_.FreeScreen(1);
    (void)tk_.SaveScreen(1);
  }
  std::string before = config_.mailbox_name;
  ChooseMailFile(PickAnotherMailFile());
  if (config_.mailbox_name != before) {
    ReadMailbox();
  } else {
    (void)tk_.RestoreScreen(1);
  }
  (void)tk_.FreeScreen(1);
}

void Mailer::DrawClock(bool substitute_midnight) {
  // Row 3 of a message on the screen is the message's own text.
  if (config_.window_mode || message_shown_) return;
  std::string text = last_time_.substr(0, kClockWidth);
  if (substitute_midnight && last_time_.starts_with("0:")) {
    text = "12" + last_time_.substr(1, kClockWidth - 1);
  }
  tk_.WriteAt(kClockCol, kClockRow, palette().normal.fg, palette().normal.bg, text);
}

void Mailer::IdleHandler() {
  std::string now = tk_.TimeText();
  if (now == last_time_) return;
  last_time_ = now;
  DrawClock(true);
  if (updates_allowed_) CheckForNewMail();
  if (config_.netcheck.str() == "Y") PollBroadcast();
  if (diagnostic_ && !message_shown_) {
    tk_.WriteAt(3, 4, palette().normal.fg, palette().normal.bg,
                "Heap Available: " + std::to_string(AvailableMemory()) + " bytes.   ");
  }
}

}  // namespace pelk::mail
