/*
 * Offers the file-transfer menu and, for "Send a file", composes a new message and then starts the
 * transfer program on that message's queued job text file. ChooseInMenu draws the gateway line,
 * the version and a box placed by screen height, and returns the SelectionLine index; any choice
 * other than 0 returns at once. FileTransfer gives a copy of the context a job_queued callback
 * that records the job number.
 */
#include "mail/launchers/file_transfer.h"

#include <optional>

#include "mail/addresses/gateway.h"
#include "mail/compose/compose_message.h"
#include "mail/launchers/program_start.h"
#include "platform/dos/exec.h"
#include "platform/toolkit/selection_line.h"
#include "queue/job_files.h"

namespace pelk::mail {

namespace {

constexpr std::string_view kVersion = "v92.05.06";
constexpr int kLeft = 27;
constexpr int kRight = 53;
constexpr int kChoicesCol = 32;
constexpr std::string_view kChoices = "^_Send_a_file____ _Receive_a_file_ _Return_to_Pelk_";
constexpr int kSendAFile = 0;
constexpr uint8_t kUpperHalfBlock = 223;
constexpr uint8_t kSingleHorizontal = 196;
constexpr uint8_t kDoubleLeftTee = 199;   // ╟
constexpr uint8_t kDoubleRightTee = 182;  // ╢

// The box is nine rows, r to r + 8, starting on row 8 of a 25-row screen and on row 13 otherwise.
int BoxTop(int rows) { return rows == 25 ? 8 : 13; }

bool ColourDisplay(const CommandContext& ctx) { return ctx.palette == screen::kColorPalette; }

// The box; returns the colours of its texts.
toolkit::Colors DrawMenuBox(CommandContext& ctx, int r) {
  toolkit::Toolkit& tk = ctx.tk;
  const screen::Palette& p = ctx.palette;
  if (ColourDisplay(ctx)) {
    // This is the shadow: the box's area, shifted one column right and one row down, is recoloured
    // dark gray on black, and the box is then filled over it.
    tk.Recolor(kLeft + 1, r + 1, kRight + 1, r + 9, screen::kDarkGray, screen::kBlack);
    tk.Fill(kLeft, r, kRight, r + 8, p.normal.fg, p.box.bg, ' ');
    tk.Fill(kLeft, r, kRight, r, screen::kLightCyan, p.box.bg, kUpperHalfBlock);
    tk.Fill(kLeft, r + 3, kRight, r + 3, p.normal.fg, p.box.bg, kSingleHorizontal);
    return {p.normal.fg, p.box.bg};
  }
  tk.DrawBox(kLeft, r, kRight, r + 8, p.highlight.fg, p.highlight.bg, toolkit::BoxStyle::kDouble, true);
  tk.Fill(kLeft, r + 3, kRight, r + 3, p.highlight.fg, p.highlight.bg, kSingleHorizontal);
  // In mono, the divider row's ends get tee characters so that the divider joins the double frame.
  tk.WriteAt(kLeft, r + 3, p.highlight.fg, p.highlight.bg, std::string(1, static_cast<char>(kDoubleLeftTee)));
  tk.WriteAt(kRight, r + 3, p.highlight.fg, p.highlight.bg, std::string(1, static_cast<char>(kDoubleRightTee)));
  return {p.highlight.fg, p.highlight.bg};
}

int ChooseInMenu(CommandContext& ctx) {
  toolkit::Toolkit& tk = ctx.tk;
  const screen::Palette& p = ctx.palette;
  ShowGatewayLine(tk, {p.normal.fg, p.normal.bg}, ctx.config);
  tk.WriteAt(3, 3, p.normal.fg, p.normal.bg, kVersion);
  const int r = BoxTop(ctx.rows);
  const toolkit::Colors text = DrawMenuBox(ctx, r);
  tk.WriteCenteredBetween(kLeft, kRight, r + 1, text.fg, text.bg, "File Transfer");
  tk.WriteCenteredBetween(kLeft, kRight, r + 2, text.fg, text.bg, "Utility");
  int choice = toolkit::SelectionLine(tk, kChoicesCol, r + 5, kChoices, text, {p.status.fg, p.status.bg});
  tk.CursorOff();
  return choice;
}

}  // namespace

std::string FileTransferProgram(const config::Configuration& config) {
  // The program lives under the mail root's SPOOL folder, not in the program directory.
  return config.mail_root + "\\SPOOL\\transfer.EXE";
}

std::string FileTransferTail(std::string_view job_text, bool colour_display) {
  return std::string(job_text) + (colour_display ? " /C /A /S" : " /B /A /S");
}

void FileTransfer(CommandContext& ctx) {
  if (ChooseInMenu(ctx) != kSendAFile) return;
  std::optional<int16_t> job;
  // The copy keeps the callback out of the caller's context; job stays empty unless ComposeMessage
  // calls job_queued, and then nothing is started.
  CommandContext compose = ctx;
  compose.job_queued = [&job](int16_t n) { job = n; };
  ComposeMessage(compose, ComposeMode::kNew);
  if (!job) return;
  const std::string text = queue::JobFilePath(config::MailDirectory(ctx.config), *job, "TXT");
  // The program is given the host form of the job file's path; a path that does not resolve ends
  // the command with nothing shown.
  auto host = dos::ResolvePath(text);
  if (!host) return;
  ReportStart(ctx, dos::Exec(FileTransferProgram(ctx.config),
                             FileTransferTail(dos::HostPathText(*host), ColourDisplay(ctx))));
}

}  // namespace pelk::mail
