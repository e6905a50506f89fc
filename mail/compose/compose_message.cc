/*
 * Runs the compose command. It empties the first address list, then asks for destinations and a
 * subject on two prompt rows that follow terminal resizes. It covers the screen and expands
 * nicknames and aliases into the address files. It writes the compose file, whose To: block is
 * read from those same files, and hands it to the editor and the send question. Cancelling at the
 * To: prompt returns before anything is resolved or written.
 */
#include "mail/compose/compose_message.h"

#include "mail/addresses/address_resolution.h"
#include "mail/addresses/gateway.h"
#include "mail/compose/compose_confirm.h"
#include "platform/dos/runtime_error.h"
#include "platform/dos/text_file.h"
#include "screen/read_line.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {

constexpr int kLabelCol = 3;
constexpr int kFieldCol = 12;
constexpr int kFieldWidth = 60;
// Both limits are longer than the 60-column field they are typed in.
constexpr int kDestinationMax = 255;
constexpr int kSubjectMax = 70;
constexpr std::string_view kToLabel = "     To:";
constexpr std::string_view kSubjectLabel = "Subject:";
constexpr std::string_view kToHelp = " Enter destinations, or just hit ENTER to cancel ";
constexpr std::string_view kSubjectHelp =
    " The subject of the message, or just hit ENTER to ignore ";

// An all-blank text gives "" and inner blanks stay, e.g. "  a b  " becomes "a b".
std::string Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

void Check(dos::Status status, std::string_view path) {
  if (!status) dos::RuntimeError(status.error(), path);
}

void DrawPrompts(CommandContext& ctx) {
  const screen::ColorPair normal = ctx.palette.normal;
  // Clears columns 2 to 79 from the To: row through the Subject: row, leaving the border columns
  // alone.
  ctx.tk.Fill(2, ToPromptRow(ctx.rows), 79, SubjectPromptRow(ctx.rows), normal.fg, normal.bg, ' ');
  ctx.tk.WriteAt(kLabelCol, ToPromptRow(ctx.rows), normal.fg, normal.bg, kToLabel);
  ctx.tk.WriteAt(kLabelCol, SubjectPromptRow(ctx.rows), normal.fg, normal.bg, kSubjectLabel);
}

// The destinations as their field left them, for a prompt drawn again.
void ShowTypedTo(CommandContext& ctx, const std::string& typed) {
  const toolkit::Colors field = ctx.tk.input_colors().field;
  // Cuts to the field's 60 columns and pads with the fill character, so a redraw looks like the
  // field ReadLine left.
  std::string shown = typed.substr(0, static_cast<std::size_t>(kFieldWidth));
  shown.resize(static_cast<std::size_t>(kFieldWidth), screen::kFillChar);
  ctx.tk.WriteAt(kFieldCol, ToPromptRow(ctx.rows), field.fg, field.bg, shown);
}

std::string ReadField(CommandContext& ctx, int row, int maximum, std::string text) {
  const toolkit::Colors field = ctx.tk.input_colors().field;
  (void)screen::ReadLine(ctx.tk, kFieldCol, row, kFieldWidth, maximum, field.fg, field.bg, text);
  return text;
}

void CoverScreen(CommandContext& ctx) {
  const screen::ColorPair h = ctx.palette.highlight;
  toolkit::BoxStyle style =
      ctx.config.window_mode ? toolkit::BoxStyle::kBlank : toolkit::BoxStyle::kDouble;
  ctx.tk.DrawBox(1, 1, 80, ctx.rows, h.fg, h.bg, style, true);
  screen::ShowStatus(ctx.tk, ctx.palette, screen::kPleaseWait);
  ctx.tk.GotoXY(1, 1);
  // Presented at once so the cover and "please wait" show before the address files are processed.
  ctx.tk.console().Present();
}

void ResolveAddresses(CommandContext& ctx, std::string_view destination) {
  AddressFiles files = AddressFilesFrom(ctx.config);
  // Nickname failures are reported with the first list's path, alias failures with the second's.
  Check(ExpandNicknames(files, destination), files.FirstListPath());
  Check(ExpandAliases(files), files.SecondListPath());
}

}  // namespace

std::string DestinationText(std::string_view typed) {
  std::string text = Trimmed(typed);
  for (char& ch : text) {
    // Commas become blanks, e.g. "a,b" gives "a b" and ",," gives two blanks, which the caller
    // treats as no destination.
    if (ch == ',') ch = ' ';
  }
  return text;
}

namespace {

// The To: and Subject: prompts on the two rows over the bottom border;
// false when no destination was typed.
bool AskDestinationAndSubject(CommandContext& ctx, std::string& destination, std::string& subject) {
  ctx.tk.CursorOn();
  std::string_view help = kToHelp;
  std::string typed_to;
  // The lambda captures help and typed_to by reference, so a redraw shows the current help text.
  // typed_to is set only after the To: field returns, so it reappears only during the Subject:
  // prompt.
  auto draw = [&] {
    ShowGatewayLine(ctx.tk, {ctx.palette.normal.fg, ctx.palette.normal.bg}, ctx.config);
    DrawPrompts(ctx);
    if (!typed_to.empty()) ShowTypedTo(ctx, typed_to);
    screen::ShowStatus(ctx.tk, ctx.palette, help);
  };
  draw();
  // A resize draws the prompts again on the bottom rows of the new size.
  toolkit::RedrawOnResize follow(ctx.tk, [&] {
    ctx.rows = ctx.tk.Rows();
    draw();
  });
  typed_to = ReadField(ctx, ToPromptRow(ctx.rows), kDestinationMax, "");
  destination = DestinationText(typed_to);
  ctx.tk.CursorOff();
  // Commas alone name nobody: going on would let the user write a message
  // that the queue then drops without a job and without a word.
  if (destination.find_first_not_of(' ') == std::string::npos) return false;
  help = kSubjectHelp;
  screen::ShowStatus(ctx.tk, ctx.palette, help);
  // The field starts with the subject passed in, so a forward offers the current message's subject
  // for editing.
  subject = ReadField(ctx, SubjectPromptRow(ctx.rows), kSubjectMax, subject);
  return true;
}

}  // namespace

void ComposeMessage(CommandContext& ctx, ComposeMode mode) {
  ModalScope modal(ctx);
  const std::string first_list = AddressFilesFrom(ctx.config).FirstListPath();
  // The first address list is recreated empty at the start of every compose, even one that is then
  // cancelled.
  dos::Result<dos::TextWriter> emptied = dos::TextWriter::CreateFresh(first_list);
  if (!emptied) dos::RuntimeError(emptied.error(), first_list);
  Check(emptied->Close(), first_list);
  if (mode == ComposeMode::kForward && ctx.extract_message) ctx.extract_message();
  std::string destination;
  // Only a forward offers a subject, trimmed of blanks; new messages and replies start with an
  // empty one.
  std::string subject = mode == ComposeMode::kForward ? Trimmed(ctx.current_subject) : "";
  if (!AskDestinationAndSubject(ctx, destination, subject)) return;
  // The following steps run in a fixed order: resolution fills the address files that the header's
  // To: block reads, and the header must exist before the signature closes it.
  CoverScreen(ctx);
  ResolveAddresses(ctx, destination);
  dos::TextWriter compose = WriteComposeHeader(ctx, mode, destination, subject);
  AppendSignature(ctx.config, compose);
  EditAndConfirm(ctx, destination);
}

}  // namespace pelk::mail
