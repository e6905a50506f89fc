#include "mail/compose/compose_confirm.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "mail/addresses/gateway.h"
#include "mail/compose/compose_file.h"
#include "mail/print/print_command.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/runtime_error.h"
#include "platform/toolkit/input_field.h"
#include "queue/compose_queue.h"
#include "queue/send_settings.h"
#include "queue/sending_notice.h"
#include "screen/shell_error.h"

namespace pelk::mail {

namespace {

constexpr int kTextCol = 3;
constexpr int kFieldCol = 16;
constexpr int kPrintingCol = 20;
constexpr std::size_t kMailingWidth = 75;
constexpr std::string_view kMailingTo = "Mailing to ";
constexpr std::string_view kOkToSend = "OK to send ?      (Yes,No,Edit,Print)";
constexpr std::string_view kPrinting = "Printing...               ";
// The shell-error box's name line when MAILER.CFG names no editor.
constexpr std::string_view kNoEditor = "Editor: not set";
// Shown instead of "Mailing to" when the To: lines were deleted in the
// editor: sending would throw the message away without a word.
constexpr std::string_view kNoRecipients =
    "No recipients in the message: E to edit its To: line, N to throw it away";
struct HotLetter {
  int col;
  char letter;
};
constexpr HotLetter kHotLetters[] = {{22, 'Y'}, {26, 'N'}, {29, 'E'}, {34, 'P'}};

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

// The program's own name: the first word of EDIT after its last separator.
std::string ProgramName(std::string_view edit) {
  std::string upper = Upper(edit);
  std::size_t start = upper.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  std::size_t end = upper.find(' ', start);
  std::string word = upper.substr(start, end == std::string::npos ? end : end - start);
  std::size_t slash = word.find_last_of("\\/:");
  return slash == std::string::npos ? word : word.substr(slash + 1);
}

// A failed start is shown before "OK to send ?", so that nobody sends a
// message the editor never opened without knowing it.
void RunEditor(CommandContext& ctx, std::string_view path) {
  const std::string& edit = ctx.config.edit.str();
  std::string argument = EditorArgument(edit, FirstEmptyLine(path));
  dos::Result<std::filesystem::path> host = dos::ResolvePath(path);
  if (!host) dos::RuntimeError(host.error(), path);
  const std::string_view program = screen::CommandName(edit);
  std::optional<int> failed = dos::kFileNotFound;
  // Without an editor the interpreter would be asked to run the compose
  // file itself.
  if (!program.empty()) {
    ctx.tk.CursorOn();
    std::string tail = EditorCommandTail(edit, dos::HostPathText(*host), argument);
    failed = screen::CommandStartError(dos::RunCommandInterpreter(tail));
  }
  // The terminal may have become smaller while the editor had it: the
  // questions that follow stand on the rows it still has.
  ctx.rows = std::min(ctx.rows, ctx.tk.Rows());
  if (failed) {
    ModalScope modal(ctx);
    screen::ShowShellError(ctx.tk, ctx.palette, *failed, program.empty() ? kNoEditor : program);
  }
}

void DrawConfirmation(CommandContext& ctx, std::string_view destination, bool no_recipients) {
  toolkit::Toolkit& tk = ctx.tk;
  const screen::Palette& p = ctx.palette;
  const int upper_row = ctx.rows - 2;
  const int prompt_row = ctx.rows - 1;
  tk.Fill(2, upper_row, 79, prompt_row, p.normal.fg, p.normal.bg, ' ');
  std::string mailing = std::string(kMailingTo) + Upper(destination);
  if (mailing.size() > kMailingWidth) mailing.resize(kMailingWidth);
  if (no_recipients) {
    tk.WriteAt(kTextCol, upper_row, p.status.fg, p.status.bg, kNoRecipients);
  } else {
    tk.WriteAt(kTextCol, upper_row, p.normal.fg, p.normal.bg, mailing);
  }
  tk.WriteAt(kTextCol, prompt_row, p.normal.fg, p.normal.bg, kOkToSend);
  for (const HotLetter& hot : kHotLetters) {
    tk.WriteAt(hot.col, prompt_row, p.highlight.fg, p.highlight.bg, std::string(1, hot.letter));
  }
}

char AskToSend(CommandContext& ctx, std::string_view destination, bool no_recipients) {
  DrawConfirmation(ctx, destination, no_recipients);
  // The question goes to the bottom rows of the new size, over the frame
  // drawn there anew; what follows it (printing, sending) stands there too.
  toolkit::RedrawOnResize follow(ctx.tk, [&ctx, destination, no_recipients] {
    ctx.rows = ctx.tk.Rows();
    ShowGatewayLine(ctx.tk, {ctx.palette.normal.fg, ctx.palette.normal.bg}, ctx.config);
    DrawConfirmation(ctx, destination, no_recipients);
  });
  const toolkit::InputColors& colors = ctx.tk.input_colors();
  std::string field = toolkit::PromptChar(ctx.tk, kFieldCol, ctx.rows - 1, "", colors.prompt,
                                          colors.field, "Y", 1);
  return ConfirmAnswer(field);
}

void RemoveIfThere(const std::string& path) {
  if (!dos::Exists(path)) return;
  dos::Status removed = dos::Remove(path);
  if (!removed) dos::RuntimeError(removed.error(), path);
}

void Send(CommandContext& ctx) {
  queue::SendSettings settings = queue::SendSettingsFrom(ctx.config);
  const int rows = ctx.rows;
  const screen::ColorPair normal = ctx.palette.normal;
  toolkit::Toolkit& tk = ctx.tk;
  queue::SendingNotice notice = [&tk, rows, normal, &ctx](int16_t n) {
    tk.WriteAt(queue::SendingNoticeColumn(n), queue::SendingNoticeRow(rows), normal.fg, normal.bg,
               queue::SendingNoticeText(n));
    tk.console().Present();
    if (ctx.job_queued) ctx.job_queued(n);
  };
  dos::Status sent = queue::QueueComposeFile(settings, dos::CurrentClock().Now(), notice);
  if (!sent) dos::RuntimeError(sent.error(), queue::ComposeFilePath(settings));
}

}  // namespace

std::string EditorArgument(std::string_view edit, int first_empty_line) {
  const std::string upper = Upper(edit);
  const std::string line = std::to_string(first_empty_line + 1);
  const std::string program = ProgramName(edit);
  if (upper.find("DR.EXE") != std::string::npos || program == "DR") return "-n" + line;
  if (upper.find("EMPELK.EXE") != std::string::npos || upper.find("EMACS.EXE") != std::string::npos) {
    return "-G" + line;
  }
  return "";
}

std::string EditorCommandTail(std::string_view edit, std::string_view host_path,
                              std::string_view argument) {
  return "/C " + std::string(edit) + " " + std::string(host_path) + " " + std::string(argument);
}

char ConfirmAnswer(std::string_view field) {
  if (field.empty()) return 'Y';
  return static_cast<char>(std::toupper(static_cast<unsigned char>(field.front())));
}

namespace {

bool HasRecipients(CommandContext& ctx) {
  dos::Result<bool> has = queue::ComposeFileHasRecipients(queue::SendSettingsFrom(ctx.config));
  if (!has) dos::RuntimeError(has.error(), UserMailFile(ctx.config, ".NEW"));
  return *has;
}

}  // namespace

void EditAndConfirm(CommandContext& ctx, std::string_view destination) {
  const std::string path = UserMailFile(ctx.config, ".NEW");
  char answer = 'E';
  bool no_recipients = false;
  do {
    if (answer == 'E') RunEditor(ctx, path);
    (void)ctx.tk.RestoreScreen(kCommandSlot);
    ShowGatewayLine(ctx.tk, {ctx.palette.normal.fg, ctx.palette.normal.bg}, ctx.config);
    ctx.tk.CursorOn();
    answer = AskToSend(ctx, destination, no_recipients);
    no_recipients = answer == 'Y' && !HasRecipients(ctx);
    if (no_recipients) answer = 'X';  // ask again, with the reason on screen
    if (answer == 'P') {
      ctx.tk.WriteAt(kPrintingCol, ctx.rows - 1, ctx.palette.highlight.fg,
                     ctx.palette.highlight.bg, kPrinting);
      PrintComposeFile(ctx);
    }
  } while (answer != 'Y' && answer != 'N');
  if (answer == 'Y') {
    Send(ctx);
  } else {
    RemoveIfThere(path);
  }
  RemoveIfThere(UserMailFile(ctx.config, ".bak"));
}

}  // namespace pelk::mail
