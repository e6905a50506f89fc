#pragma once
// The mailer `mail`: its one screen (frame, message list, header window),
// the key loop with its idle work, and the mailbox operations behind the
// list: lock, read, show, write back. Everything the program keeps for the
// run lives in one Mailer object, so tests can build one over a headless
// console and a temporary volume.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "mail/reading/decoded_extract.h"
#include "mail/reading/list_texts.h"
#include "mail/shell_services.h"
#include "mailbox/lock_file.h"
#include "mailbox/mailbox_index.h"
#include "netware/broadcast_box.h"
#include "netware/identity.h"
#include "platform/dos/result.h"
#include "platform/toolkit/toolkit.h"
#include "screen/palette.h"
#include "screen/screen_settings.h"

namespace pelk::serial {
class SerialPort;
}

namespace pelk::mail {

class Pager;

/// The list window's position (entry numbers of the index). Commands move
/// `low` and `current` freely; DrawList corrects them and derives `high`.
struct ListPosition {
  int low = 1;        ///< the oldest entry shown, on the last used row
  int high = 0;       ///< the newest entry shown, on row 7
  int current = 0;    ///< the entry under the bar
  int page_size = 15; ///< rows of the window
};

/// The correction DrawList makes before drawing, in its order.
void CorrectPosition(ListPosition& pos, int message_count);

/// The list window after its height changed to `page_size` (the terminal
/// was resized): the newest entry shown stays on top and the entry under
/// the bar stays in view; CorrectPosition does the rest.
void KeepInView(ListPosition& pos, int page_size);

/// The main loop's translation of a key before the command table: F-keys
/// to digits, Left/Right to Up/Down, the mouse to movement, Enter and "/".
int TranslateKey(int key);

/// The name of one of the user's own files: `base` cut to 8 characters,
/// then `extension` (".LCK", ".TMP"), as DOS would have cut it.
std::string UserFileName(std::string_view base, std::string_view extension);

class Mailer {
 public:
  struct Hooks {
    /// Between two examinations of a busy mailbox (semaphore or lock
    /// file): a short sleep; tests move a fake clock instead.
    std::function<void()> pause;
    /// The serial driver the dialer dials through, made for each call:
    /// empty means the real ports (PELK_COM1, PELK_COM2 on ttys, locked in
    /// the system's lock folder); tests give a modem of their own.
    std::function<std::unique_ptr<serial::SerialPort>()> serial_port;
  };

  Mailer(toolkit::Toolkit& tk, config::Configuration& config, config::Environment env,
         ShellServices& shell, Hooks hooks = {});
  ~Mailer();

  // ---- Start-up, frame, loop (the program's order) ------------------------
  void ApplyScreenSettings();
  void DrawFrame();
  /// Reads keys and runs commands until the quit key; then the exit steps
  /// up to (not including) the end of the process.
  void RunMainLoop();
  /// One pass of the loop for `key` as read (before translation). Returns
  /// false when the key ends the program.
  bool RunKey(int key);
  /// The idle procedure: clock, new-mail check, once per second.
  void IdleHandler();
  /// The terminal changed size: measured again and redrawn at once when
  /// the main loop waits for a command, else when the command is done.
  void ScreenResized();
  /// For a command whose windows and prompts stand over the frame: while
  /// the scope lives, a resize draws the frame and list at the new size at
  /// once, under the windows the toolkit then draws again, and the copy of
  /// the frame the command keeps in its slot is taken again.
  [[nodiscard]] toolkit::RedrawOnResize FrameUnder();
  /// The exit's mailbox steps: write back pending marks, unlock.
  void ExitMailbox();
  /// The end on a hang-up or a request to terminate, at a wait for a key:
  /// the work files a command may have left (the extract <USER>.TMP, the
  /// compose file <USER>.NEW and the editor's <USER>.bak of it) are
  /// removed, then the exit's mailbox steps run as on the quit key.
  void EndOnSignal();
  void ShowFirstRunNotice();

  // ---- Mailbox ------------------------------------------------------------
  /// Waits for and takes the lock; false when the user left a busy wait
  /// with Esc (nothing is then held, the list is drawn as it was read last,
  /// and the caller leaves the mailbox; left_busy() stays true until the
  /// next lock).
  bool LockMailbox();
  void UnlockMailbox();
  void ReadMailbox();
  void CheckForNewMail();
  /// Writes the marks back; true when they were applied to the file (false
  /// with no entries, no file, or a file that is no longer the one indexed).
  bool RewriteMailbox();
  /// The picker's outcome: `chosen` empty for a cancel, else a file name,
  /// possibly with a path.
  void ChooseMailFile(const std::string& chosen);

  // ---- List and display ---------------------------------------------------
  void DrawList();
  /// Copies the current message into the extract file, decoded for
  /// reading unless the envelope is kept (Save msg wants the message as it
  /// stands); false when there is no message.
  bool ExtractMessage();
  void ShowMessage();
  void PageMessage();
  /// Alt-T: the dialer on the current message (nothing without a modem or
  /// a message).
  void DialTelephone();
  /// The pager's F8: asks for an attachment of the message shown and a
  /// file name, and saves it.
  void SaveAttachment();
  /// The sender and subject of entry `entry` as the list shows them.
  const ListTexts& ShownTexts(int entry);

  // ---- Network screens, menu (network_commands.cc, menu_commands.cc) -----
  /// Who the station is and the mailer semaphore's handle, from start-up,
  /// for the LAN status screen.
  void set_network(netware::NetWareIdentity station, uint32_t mailer_semaphore);
  /// One broadcast poll of the idle work (NETCHECK "Y").
  void PollBroadcast();
  /// The ? key: the LAN status screen.
  void ShowLanStatus();
  /// Starts add-on slot `slot` (1-10) as the Add-On Applications menu chose
  /// it, whatever its hot key.
  void StartAddOn(int slot);
  netware::BroadcastBox& broadcast_box() { return broadcast_box_; }

  // ---- Utilities (utility_commands.cc, mail_files_command.cc) -------------
  /// Every add-on slot whose SCAN is the current key, in slot order.
  void RunAddOnKeys();
  void AddOnManagerCommand();        ///< Alt-A, MAILER.CFG read again after
  void RedirectCommand();            ///< Alt-R
  void FlushCtrlZCommand();          ///< Alt-Z, under the mailbox lock
  void SaveMessageCommand();         ///< Alt-S
  void DosShellCommand();            ///< Alt-D
  void HelpCommand();                ///< 1 (F1)
  void ConfigurationPageCommand();   ///< 5 (F5), MAILER.CFG read again after
  void FileTransferCommand();        ///< 8
  /// MAILER.CFG read again over the values in memory (after a program
  /// that may have changed it); a file error ends the program.
  void ReloadConfiguration();
  /// The mail-file picker on the mail directory's *.MSG, or " No Mail
  /// Files " when there is none; the file chosen (a name alone when it is
  /// in the mail directory), or empty.
  std::string PickAnotherMailFile();

  // ---- State, for the commands of other screens and for tests -------------
  config::Configuration& config() { return config_; }
  MessageIndex& index() { return index_; }
  ListPosition& position() { return position_; }
  const screen::Palette& palette() const { return *settings_.palette; }
  int rows() const { return settings_.rows; }
  bool changes_pending() const { return changes_pending_; }
  bool left_busy() const { return left_busy_; }
  void set_changes_pending(bool on) { changes_pending_ = on; }
  bool modal() const { return modal_; }
  void set_modal(bool on) { modal_ = on; }
  void set_updates_allowed(bool on) { updates_allowed_ = on; }
  bool diagnostic() const { return diagnostic_; }
  const std::string& reply_address() const { return reply_address_; }
  void set_keep_envelope(bool on) { keep_envelope_ = on; }
  /// Where saved attachments go when the name typed has no folder: the
  /// user's working directory when the mailer started.
  void set_save_directory(std::filesystem::path dir) { save_directory_ = std::move(dir); }
  /// The parts of the message the last extraction decoded.
  const ShownMessage& shown_message() const { return shown_; }
  /// The mailbox semaphore: file server name + "/" + login name.
  void set_semaphore_name(std::string name) { semaphore_name_ = std::move(name); }
  /// Host paths of the files in the user's mail directory.
  std::filesystem::path MailboxPath() const;
  std::filesystem::path LockPath() const;
  std::filesystem::path ExtractPath() const;
  /// Whether the palette in use is the colour one.
  bool ColorDisplay() const;

 private:
  // main loop
  int ReadCommandKey();
  void FitToTerminal();
  void RunCommands();
  bool RunMovement(int key);
  void ToggleHeaderWindow();
  void MailFilesCommand();
  void DrawDiagnosticKey();
  void ToggleDiagnostic();
  void DrawClock(bool substitute_midnight);
  void OpenMainMenu();
  void ShowCreditsWindow();
  // reading
  void ReReadKeepingPlace();
  // lock
  bool WaitForSemaphore();
  bool WaitForLockFile();
  bool UserLeftWait();
  void DrawBusyLine();
  void RefreshClockDuringWork();
  // list
  int PageSize() const;
  void DrawRow(int entry, int row, bool current);
  void DrawHeaderWindow();
  // pager
  bool PagerWantsSave(const toolkit::KeyInput& key) const;
  void DrawMoreMark();
  void WaitAtMore(Pager& pager);
  bool WaitAtPagerEnd(Pager& pager);
  // files
  std::filesystem::path Resolve(const std::string& dos_path) const;
  std::string MailDirectory() const;
  void EnterMailDirectory();
  /// Ends the program with the run-time error for an errno value, first
  /// removing the mailbox lock file when it is ours.
  [[noreturn]] void Fail(int error, std::string_view what, const std::filesystem::path& path,
                         dos::ErrnoContext context = dos::ErrnoContext::kOpening);
  std::string EnvelopeLine() const;

  toolkit::Toolkit& tk_;
  config::Configuration& config_;
  config::Environment env_;
  ShellServices& shell_;
  Hooks hooks_;
  screen::ScreenSettings settings_;

  MessageIndex index_;
  ListPosition position_;
  bool changes_pending_ = false;
  int seconds_ = 0;  // CheckForNewMail's counter

  // the lock
  std::unique_ptr<LockFile> lock_file_;
  uint32_t semaphore_ = 0;
  bool semaphore_open_ = false;
  bool left_busy_ = false;  // the last LockMailbox was left with Esc
  int saved_broadcast_mode_ = 0;
  bool locked_once_ = false;
  std::string semaphore_name_;

  // the loop
  int key_ = ' ';
  bool modal_ = false;
  bool updates_allowed_ = true;
  bool redraw_all_ = false;
  bool resized_ = false;           // measure again before the next command
  bool awaiting_command_ = false;  // the main loop waits for a key
  bool diagnostic_ = false;
  bool message_shown_ = false;  // a message covers the frame: no clock
  Pager* pager_ = nullptr;      // the built-in pager on show, told of resizes
  std::string last_time_;

  // the network screens and the menu
  netware::BroadcastBox broadcast_box_;
  netware::NetWareIdentity station_;
  uint32_t mailer_semaphore_ = 0;
  bool menu_open_ = false;

  // display
  std::string reply_address_;
  bool keep_envelope_ = false;
  ShownMessage shown_;
  std::vector<std::optional<ListTexts>> list_texts_;  // by entry - 1, filled as rows are drawn
  std::filesystem::path save_directory_;
};

}  // namespace pelk::mail
