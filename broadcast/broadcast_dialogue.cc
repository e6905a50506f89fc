/*
 * Runs one broadcast's dialogue on the shared window. Ask fills message_file_, list_file_ and
 * subject_ in that order; ShowCount reads the list and keeps its description; Confirm loops on the
 * question and may run the editor; Send writes one copy per addressee. The members carry state
 * between these steps, so Send relies on Ask and ShowCount having run: it reuses subject_,
 * message_file_ and description_. An empty message name switches to composing in the working file,
 * which Send deletes afterwards, and a file error ends the program through dos::RuntimeError.
 */
#include "broadcast/broadcast_dialogue.h"

#include "broadcast/send_copy.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/runtime_error.h"
#include "platform/dos/text_file.h"
#include "platform/toolkit/input_field.h"
#include "screen/status_line.h"

namespace pelk::broadcast {

namespace {

// What /bin/sh answers when the command's program cannot be found (127) or
// run (126): the editor never ran.
constexpr int kShellCannotExecute = 126;
constexpr int kShellNotFound = 127;

// A line counts as text when it holds anything besides blanks, tabs, carriage returns and the \x1a
// character, so a file of no lines or only such lines is empty.
bool HoldsText(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.find_first_not_of(" \t\r\x1a") != std::string::npos) return true;
  }
  return false;
}

// For example, 3 gives "Messages will be sent to 3 users.".
std::string CountText(std::size_t count) {
  return std::string(kCountStart) + std::to_string(count) + std::string(kCountEnd);
}

}  // namespace

BroadcastDialogue::BroadcastDialogue(BroadcastScreen& screen, const BroadcastSettings& settings,
                                     const config::Environment& env, const BroadcastPaths& paths)
    : screen_(screen), settings_(settings), env_(env), paths_(paths) {}

// An empty user list name stops before the subject is asked; on success rows T+10 to T+14 are
// blanked for the count and the question.
bool BroadcastDialogue::Ask() {
  AskMessage();
  if (!AskUserList()) return false;
  AskSubject();
  screen_.BlankRows(kHelpFirstRow, kConfirmRow);
  return true;
}

// Only the text is returned, so the caller cannot tell Esc from Enter on an unchanged value.
std::string BroadcastDialogue::ReadField(int below, std::string_view start) {
  const ColorPair in = screen_.palette().input;
  return toolkit::InputField(screen_.tk(), kFieldColumn, screen_.Row(below), in.fg, in.bg, start,
                             kFieldWidth)
      .value;
}

void BroadcastDialogue::AskMessage() {
  screen_.ShowHelp(kMessageHelp);
  message_file_ = ReadField(kMessageRow, "");
  // An empty name means composing: the working file is used, answer_ is cleared so the first
  // question prefills "E", and composing_ makes WhyNotSend demand an editor run.
  if (message_file_.empty()) {
    message_file_ = paths_.WorkingFile();
    answer_.clear();
    composing_ = true;
  }
  screen_.ShowValue(kMessageRow, message_file_);
}

bool BroadcastDialogue::AskUserList() {
  screen_.ShowHelp(kUserListHelp);
  for (;;) {
    // After a miss the previous name is offered again to be corrected; an empty name ends the
    // dialogue.
    list_file_ = ReadField(kUserListRow, list_file_);
    if (list_file_.empty()) return false;
    if (IsFile(list_file_)) break;
    // The warning goes on the subject row, which is not yet in use at this point.
    screen_.ShowCentered(kSubjectRow, kNoUserList);
    screen::WarningBeep(screen_.tk());
  }
  screen_.ShowValue(kUserListRow, list_file_);
  return true;
}

void BroadcastDialogue::AskSubject() {
  screen_.ShowHelp(kSubjectHelp);
  subject_ = ReadField(kSubjectRow, "");
  screen_.ShowValue(kSubjectRow, subject_);
}

// The list file is read afresh on every call; a read error ends the program with the file's name,
// so the dereference runs only on success.
UserList BroadcastDialogue::ReadList() const {
  dos::Result<UserList> list = ReadUserList(list_file_);
  if (!list) dos::RuntimeError(list.error(), list_file_);
  return std::move(*list);
}

void BroadcastDialogue::ShowCount() {
  const UserList list = ReadList();
  // Kept for Send, which shows it again under another label after blanking the lower rows.
  description_ = list.description;
  screen_.ShowLine(kCountRow, CountText(list.addressees.size()));
  screen_.ShowLine(kDescriptionRow, std::string(kDescriptionLabel) + description_);
}

bool BroadcastDialogue::Confirm() {
  for (;;) {
    screen_.BlankRows(kNoticeRow, kConfirmRow);
    if (!notice_.empty()) {
      screen_.ShowCentered(kNoticeRow, notice_);
      screen::WarningBeep(screen_.tk());
      notice_.clear();
    }
    // The prefill is "E" whenever answer_ was cleared (composing, a failed editor run, a refused
    // "Y"), and "Y" otherwise, for example after an editor run that worked.
    const std::string prefill = answer_.empty() ? "E" : "Y";
    screen_.Write(kChoicesColumn, screen_.Row(kConfirmRow), screen_.palette().data, kChoices);
    const ColorPair n = screen_.palette().normal;
    const ColorPair in = screen_.palette().input;
    answer_ = toolkit::PromptChar(screen_.tk(), kTextColumn, screen_.Row(kConfirmRow), kOkToSend,
                                  {n.fg, n.bg}, {in.fg, in.bg}, prefill, 1);
    // The loop starts over, blanking the rows and showing any notice RunEditor left.
    if (answer_ == "E") {
      RunEditor();
      continue;
    }
    // Any answer other than "E" or "Y" declines.
    if (answer_ != "Y") return false;
    notice_ = std::string(WhyNotSend());
    if (notice_.empty()) return true;
    // The refusal's reason shows at the next round, and the cleared answer makes the prefill "E".
    answer_.clear();
  }
}

// The wait text is presented before the editor takes the terminal; the saved screen is restored
// and freed whether or not the editor ran.
void BroadcastDialogue::RunEditor() {
  toolkit::Toolkit& tk = screen_.tk();
  (void)tk.SaveScreen(2);
  screen_.ShowPleaseWait();
  tk.Present();
  // Resolved here, before the program stands in the mail directory: a name
  // typed without a folder is one of the folder broadcast was started in.
  const dos::Result<std::filesystem::path> host = dos::ResolvePath(message_file_);
  // A name that cannot be resolved counts as the editor not running, with kNoMessageFile as the
  // reason.
  const bool ran = host && EditorRan(*host);
  (void)tk.RestoreScreen(2);
  (void)tk.FreeScreen(2);
  // edited_ only ever becomes true: one good run satisfies a composed message even if a later run
  // fails.
  edited_ = edited_ || ran;
  if (ran) return;
  // The question offers the editor again rather than sending a text the
  // user has not seen.
  notice_ = host ? kEditorDidNotRun : kNoMessageFile;
  answer_.clear();
}

bool BroadcastDialogue::EditorRan(const std::filesystem::path& message) {
  // The path is quoted for the interpreter: "$$JUNK$$.TXT" would otherwise
  // be expanded by the shell.
  const std::string tail = "/C " + settings_.edit + " " + dos::HostPathText(message);
  screen_.tk().CursorOn();
  // Declared outside the scope so the result survives the destructor of inside, which returns to
  // the previous directory before the cursor is hidden.
  dos::Result<int> ran = dos::Fail(dos::kFileNotFound);
  {
    InMailDirectory inside(env_, paths_);
    ran = dos::RunCommandInterpreter(tail);
  }
  screen_.tk().CursorOff();
  // Any other exit code, a nonzero one from the editor included, counts as a run.
  return ran && *ran != kShellCannotExecute && *ran != kShellNotFound;
}

std::string_view BroadcastDialogue::WhyNotSend() const {
  // The checks go in order: a composed message with no editor run, then a missing file, then a
  // file without text.
  if (composing_ && !edited_) return kEditorDidNotRun;
  if (!IsFile(message_file_)) return kNoMessageFile;
  dos::Result<std::vector<std::string>> lines = dos::ReadAllLines(message_file_);
  if (!lines) dos::RuntimeError(lines.error(), message_file_);
  if (!HoldsText(*lines)) return kEmptyMessageFile;
  return {};
}

// The list is read again rather than reused from ShowCount, so the count reflects the file as it
// is now.
void BroadcastDialogue::Send() {
  screen_.BlankRows(kHelpFirstRow, kConfirmRow);
  const UserList list = ReadList();
  screen_.ShowLine(kCountRow, CountText(list.addressees.size()));
  screen_.ShowLine(kDescriptionRow, std::string(kListNameLabel) + description_);
  Letter letter{settings_.user,     settings_.host, settings_.realname, settings_.comment,
                settings_.timezone, subject_,       list.description};
  const CopyFiles files{paths_.MailDirectory(), message_file_,
                        SignatureFile(settings_.signature, env_, paths_)};
  int count = 0;
  // count is 1-based; each line is fitted to kSendingWidth, so a shorter line fully covers a
  // longer one before it.
  for (const std::string& addressee : list.addressees) {
    ++count;
    const std::string shown = std::string(kSending) + std::to_string(count) + " to " +
                              QualifiedAddressee(addressee, settings_.host);
    screen_.Write(kTextColumn, screen_.Row(kDescriptionRow), screen_.palette().data,
                  screen::FitTo(shown, kSendingWidth));
    screen_.DrawClock(settings_.color == "Y");
    screen_.tk().Present();
    const CopyOutcome sent = SendBroadcastCopy(letter, files, addressee, dos::CurrentClock().Now());
    // The first failing copy ends the program, so later addressees get nothing and the working
    // file stays.
    if (!sent.status) dos::RuntimeError(sent.status.error(), sent.failed_path);
  }
  // Only the working file of a composed message is removed; a message file the user named is kept.
  if (composing_ && IsFile(message_file_)) {
    if (dos::Status removed = dos::Remove(message_file_); !removed) {
      dos::RuntimeError(removed.error(), message_file_);
    }
  }
}

}  // namespace pelk::broadcast
