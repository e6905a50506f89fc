/*
 * The constructor hooks the mailer's idle and resize handlers into the toolkit, and the destructor
 * unhooks them, so the toolkit calls back only into a live object. The path helpers build
 * DOS-style names under the configured mail directory and resolve them to host paths, handing any
 * failure to dos::RuntimeError. DrawFrame paints every fixed part of the screen from the current
 * row count, and ShowFirstRunNotice draws over that frame while modal. The exit path runs through
 * ExitMailbox, which writes back pending marks and then unlocks; EndOnSignal erases the work files
 * first and then runs ExitMailbox.
 */
#include "mail/mailer.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "mail/context/command_context.h"
#include "platform/dos/paths.h"
#include "platform/dos/result.h"
#include "platform/dos/runtime_error.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {

// The pause between two examinations of a busy mailbox when Hooks::pause is left empty.
constexpr std::chrono::milliseconds kBusyPause{100};

// The function-key bar: label column, label, name column, name, per row
// (R-2 first, then R-1).
struct KeyLabel {
  int label_col;
  const char* label;
  int name_col;
  const char* name;
};
// Drawn on row r-2, labels in the highlight colours and names in the normal ones; " f9:" has a
// leading blank so that, like "f10:" below it, it fills columns 65-68 and its name starts at 70.
constexpr KeyLabel kKeyBarTop[] = {
    {4, "f1:", 8, "Help"},       {17, "f3:", 21, "Quit"},        {31, "f5:", 35, "Configure"},
    {49, "f7:", 53, "Mail Files"}, {65, " f9:", 70, "Fwd msg"},
};
// The f8 slot's name is all blanks, so that part of row r-1 is drawn empty.
constexpr KeyLabel kKeyBarBottom[] = {
    {4, "f2:", 8, "Compose"},      {17, "f4:", 21, "Print msg"},  {31, "f6:", 35, "Namedeck"},
    {49, "f8:", 53, "         "},  {65, "f10:", 70, "Reply-to"},
};

constexpr std::string_view kTitle = "Pelk - Email for Novell";
constexpr std::string_view kColumnHeading = "Lines  Mail from...                    Subject";
constexpr std::string_view kMenuHint = "Use / for menu";
// The character every horizontal rule of the frame and of the notice is filled with.
constexpr uint8_t kSingleHorizontal = 196;

// The first-run notice's texts, by row offset from r.
constexpr std::string_view kNoticeTitle = "Pelk - Email for Novell and Wide Area Networks";
constexpr std::string_view kNoticeSetup = "You have not setup the mailer for use on your workstation";
constexpr std::string_view kNoticeConfigure = "Make sure you select [f5] to Configure your system";

// What a command may leave in the mail directory while it runs: the
// extract, the compose file and the editor's backup of it.
constexpr std::string_view kWorkFiles[] = {".TMP", ".NEW", ".bak"};

}  // namespace

// substr clamps, so a short base stays whole: "SAVED" with ".LCK" gives "SAVED.LCK", while
// "ABCDEFGHIJ" with ".TMP" gives "ABCDEFGH.TMP".
std::string UserFileName(std::string_view base, std::string_view extension) {
  return std::string(base.substr(0, 8)) + std::string(extension);
}

Mailer::Mailer(toolkit::Toolkit& tk, config::Configuration& config, config::Environment env,
               ShellServices& shell, Hooks hooks)
    : tk_(tk), config_(config), env_(std::move(env)), shell_(shell), hooks_(std::move(hooks)) {
  // Tests pass their own pause; otherwise each pause sleeps kBusyPause.
  if (!hooks_.pause) hooks_.pause = [] { std::this_thread::sleep_for(kBusyPause); };
  settings_.rows = tk_.Rows();
  // The error_code overload does not throw; on failure it yields an empty path, which then becomes
  // the save directory.
  std::error_code ignored;
  save_directory_ = std::filesystem::current_path(ignored);
  // Both lambdas capture this, which is why the destructor clears them before the object goes.
  tk_.SetIdle([this] { IdleHandler(); });
  tk_.SetResizeHandler([this] { ScreenResized(); });
}

Mailer::~Mailer() {
  tk_.SetIdle({});
  tk_.SetResizeHandler({});
}

// ---- Paths -----------------------------------------------------------------

std::string Mailer::MailDirectory() const { return config::MailDirectory(config_); }

std::filesystem::path Mailer::Resolve(const std::string& dos_path) const {
  auto host = dos::ResolvePath(dos_path);
  if (!host) dos::RuntimeError(host.error(), dos_path);
  return *host;
}

// A name with a backslash, slash or colon is resolved as given; any other, such as "SAVED.MSG", is
// taken as <mail directory>\SAVED.MSG.
std::filesystem::path Mailer::MailboxPath() const {
  std::string name = config_.mailbox_name;
  // A chosen mail file may come with a path of its own.
  if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos ||
      name.find(':') != std::string::npos) {
    return Resolve(name);
  }
  return Resolve(MailDirectory() + "\\" + name);
}

std::filesystem::path Mailer::LockPath() const {
  return Resolve(MailDirectory() + "\\" + UserFileName(config_.lock_name, ".LCK"));
}

// For user JO this is <mail directory>\JO.TMP.
std::filesystem::path Mailer::ExtractPath() const {
  return Resolve(MailDirectory() + "\\" + UserFileName(config_.user.str(), ".TMP"));
}

void Mailer::EnterMailDirectory() {
  dos::Status status = dos::ChangeDirectory(MailDirectory());
  if (!status) dos::RuntimeError(status.error(), MailDirectory());
}

void Mailer::Fail(int error, std::string_view what, const std::filesystem::path& path,
                  dos::ErrnoContext context) {
  // The program ends here: a lock file of ours left behind would keep the
  // delivery agent and the next start waiting for a holder that is gone.
  if (lock_file_) lock_file_->Unlock();
  // The errno value becomes a DOS error code; the context separates a failed write from a failed
  // open.
  const int code = dos::DosErrorFromErrno(error, context);
  // A failed write says what failed ("Disk write error"), as the queue does.
  if (context == dos::ErrnoContext::kWriting) dos::RuntimeError(code, path.string());
  // Any other context names the action and the path, as with the "Cannot erase" that EndOnSignal
  // passes.
  dos::RuntimeError(code, what, path.string());
}

// Builds "From <user>@<host> <date> <time>", each part separated by a single blank.
std::string Mailer::EnvelopeLine() const {
  return "From " + config_.user.str() + "@" + config_.host.str() + " " + tk_.DateText() + " " +
         tk_.TimeText();
}

// ---- Screen ------------------------------------------------------------------

bool Mailer::ColorDisplay() const { return settings_.palette == &screen::kColorPalette; }

void Mailer::ApplyScreenSettings() {
  screen::ApplyScreenSettings(tk_, config_.color.First(), config_.egamode.First(), settings_);
}

// Everything below row 5 is placed from r = rows(): rules on row 4 and r-3, key rows r-2 and r-1,
// and the header window's rule on r-7. At 25 rows the lower rules fall on rows 22 and 18 and the
// key labels on rows 23 and 24.
void Mailer::DrawFrame() {
  const screen::Palette& p = palette();
  const int r = rows();
  tk_.CursorOff();
  // Window mode swaps the double border for a blank one.
  tk_.DrawBox(1, 1, 80, r, p.highlight.fg, p.highlight.bg,
              config_.window_mode ? toolkit::BoxStyle::kBlank : toolkit::BoxStyle::kDouble, true);
  tk_.WriteCentered(2, p.highlight.fg, p.highlight.bg, kTitle);
  // A chosen file's name may be long: it stops a column before the title.
  const int room = toolkit::Toolkit::CenteredColumn(1, 80, static_cast<int>(kTitle.size())) - 4;
  tk_.WriteAt(3, 2, p.normal.fg, p.normal.bg, config_.display_name.substr(0, static_cast<std::size_t>(room)));
  const std::string& host = config_.host.str();
  // Right-aligned to end at column 78: a 3-character host starts at column 76.
  tk_.WriteAt(79 - static_cast<int>(host.size()), 2, p.normal.fg, p.normal.bg, host);
  tk_.WriteCentered(3, p.normal.fg, p.normal.bg, tk_.DateText());
  tk_.Fill(2, 4, 79, 4, p.normal.fg, p.normal.bg, kSingleHorizontal);
  tk_.Fill(2, r - 3, 79, r - 3, p.normal.fg, p.normal.bg, kSingleHorizontal);
  tk_.WriteAt(5, 5, p.highlight.fg, p.highlight.bg, kColumnHeading);
  tk_.WriteAt(65, 5, p.normal.fg, p.normal.bg, kMenuHint);
  for (const KeyLabel& k : kKeyBarTop) {
    tk_.WriteAt(k.label_col, r - 2, p.highlight.fg, p.highlight.bg, k.label);
    tk_.WriteAt(k.name_col, r - 2, p.normal.fg, p.normal.bg, k.name);
  }
  for (const KeyLabel& k : kKeyBarBottom) {
    tk_.WriteAt(k.label_col, r - 1, p.highlight.fg, p.highlight.bg, k.label);
    tk_.WriteAt(k.name_col, r - 1, p.normal.fg, p.normal.bg, k.name);
  }
  // Line mode 2 is the mode with the header window; its rule sits four rows above the lower frame
  // rule.
  if (config_.line_mode == 2) tk_.Fill(2, r - 7, 79, r - 7, p.normal.fg, p.normal.bg, kSingleHorizontal);
}

void Mailer::ShowFirstRunNotice() {
  // modal_ is forced on for the notice and restored afterwards, so a caller that was already modal
  // stays modal.
  bool was_modal = modal_;
  modal_ = true;
  DrawFrame();
  const screen::Palette& p = palette();
  // The box's top row: 6 on a 25-row screen puts the box on rows 7-15; on taller screens it moves
  // down to rows 12-20.
  const int r = rows() > 25 ? 11 : 6;
  // Recoloured before the box is drawn over it, one row lower and two columns further right, so
  // only column 71 and row r+10 keep the dark colours.
  tk_.Recolor(12, r + 2, 71, r + 10, screen::kDarkGray, screen::kBlack);
  tk_.DrawBox(10, r + 1, 70, r + 9, screen::kBlack, screen::kLightGray,
              toolkit::BoxStyle::kSingleSidesDoubleTop, true);
  tk_.WriteCentered(r + 2, screen::kBlack, screen::kLightGray, kNoticeTitle);
  tk_.Fill(11, r + 3, 69, r + 3, screen::kBlack, screen::kLightGray, kSingleHorizontal);
  tk_.WriteCentered(r + 5, screen::kBlack, screen::kLightGray, kNoticeSetup);
  tk_.WriteCentered(r + 7, screen::kBlack, screen::kLightGray, kNoticeConfigure);
  screen::WarningBeep(tk_);
  // modal_ is restored only once Enter has been pressed.
  screen::WaitForEnter(tk_, p);
  modal_ = was_modal;
}

void Mailer::ExitMailbox() {
  // The mailbox is rewritten only when marks are pending; the unlock runs either way.
  if (changes_pending_) RewriteMailbox();
  UnlockMailbox();
}

void Mailer::EndOnSignal() {
  for (std::string_view extension : kWorkFiles) {
    // An absent file (ENOENT) is skipped, since a command may never have created it; any other
    // failure ends the program through Fail with "Cannot erase".
    const std::filesystem::path path = Resolve(UserMailFile(config_, extension));
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) Fail(errno, "Cannot erase", path);
  }
  // The work files go first, then the same mailbox steps the quit key runs.
  ExitMailbox();
}

}  // namespace pelk::mail
