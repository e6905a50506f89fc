/*
 * Turns the printer's status byte into a state, and shows an error box that keeps polling the
 * printer until it is ready or Esc is pressed. CheckPrinter reads the port named in the
 * configuration and returns at once when the printer is ready, or busy with no box requested.
 * Otherwise it draws the box and loops: it rewrites the state text, pauses through
 * ctx.printer_pause and reads the status again. WaitForPrinter calls CheckPrinter repeatedly and
 * counts busy readings, so a printer that stays busy eventually gets the box.
 */
#include "mail/print/print_check.h"

#include <string>

#include "platform/printer/printer.h"
#include "platform/toolkit/key_codes.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {

struct StateRow {
  PrinterState state;
  std::string_view text;
};
// Every non-empty text is 38 characters long, so when centred on the same row each one fully
// covers the one before.
constexpr StateRow kStateTexts[] = {
    {PrinterState::kReady, ""},
    {PrinterState::kPaperOut, "       Add paper to the printer       "},
    {PrinterState::kOffLine, "Press the online button on the printer"},
    {PrinterState::kBusy, "     Printer is busy, please wait     "},
    {PrinterState::kError, "       Please check the printer       "},
};

// The box and its texts, relative to its first row r.
constexpr int kBoxLeft = 15;
constexpr int kBoxRight = 65;
constexpr int kBoxHeight = 7;  // rows r to r + 7
constexpr int kTitleOffset = 2;
constexpr int kStateOffset = 4;
constexpr std::string_view kTitle = "Printer Error on LPT";
constexpr std::string_view kCancelText = " Press [ESC] to cancel ";
constexpr screen::ColorPair kShadow{screen::kDarkGray, screen::kBlack};
// About two seconds of a busy printer before the box offers Esc.
constexpr int kBusyChecksBeforeBox = 20;

void DrawErrorBox(CommandContext& ctx, int port) {
  toolkit::Toolkit& tk = ctx.tk;
  const screen::Palette& p = ctx.palette;
  const int r = PrinterBoxRow(ctx.rows);
  tk.DrawBox(kBoxLeft, r, kBoxRight, r + kBoxHeight, p.highlight.fg, p.box.bg,
             toolkit::BoxStyle::kSingleSidesDoubleTop, true);
  // The shadow is the column to the right of the box and the row below it, both shifted down or
  // right by one.
  tk.Recolor(kBoxRight + 1, r + 1, kBoxRight + 1, r + kBoxHeight + 1, kShadow.fg, kShadow.bg);
  tk.Recolor(kBoxLeft + 1, r + kBoxHeight + 1, kBoxRight + 1, r + kBoxHeight + 1, kShadow.fg,
             kShadow.bg);
  screen::WarningBeep(tk);
  tk.WriteCentered(r + kTitleOffset, p.alert.fg, p.alert.bg,
                   std::string(kTitle) + std::to_string(port + 1));
  tk.WriteCentered(r + kBoxHeight, p.highlight.fg, p.box.bg, kCancelText);
}

PrinterState ReadState(CommandContext& ctx, int port) {
  return StateOfStatus(printer::ReadStatus(port, ctx.env));
}

void Pause(CommandContext& ctx) {
  if (ctx.printer_pause) ctx.printer_pause();
}

}  // namespace

PrinterState StateOfStatus(uint8_t status) {
  using namespace printer;
  // Ready needs all four bits right. Otherwise paper out is reported first, then off line, then
  // busy; anything else, such as a selected, not-busy printer with an I/O error, is kError.
  if ((status & kNotBusy) && (status & kSelected) && !(status & kPaperOut) && !(status & kIoError)) {
    return PrinterState::kReady;
  }
  if (status & kPaperOut) return PrinterState::kPaperOut;
  if (!(status & kSelected)) return PrinterState::kOffLine;
  if (!(status & kNotBusy)) return PrinterState::kBusy;
  return PrinterState::kError;
}

std::string_view PrinterStateText(PrinterState state) {
  for (const StateRow& row : kStateTexts) {
    if (row.state == state) return row.text;
  }
  return "";
}

PrinterCheck CheckPrinter(CommandContext& ctx, bool box_when_busy) {
  ModalScope modal(ctx);
  std::optional<int> port = printer::WatchedPort(ctx.config.printer.str());
  // A value that is not a watched port returns the default check, which is ready and not
  // cancelled.
  if (!port) return {};
  PrinterCheck check{ReadState(ctx, *port), false};
  if (check.state == PrinterState::kReady) return check;
  if (check.state == PrinterState::kBusy && !box_when_busy) return check;
  DrawErrorBox(ctx, *port);
  const int state_row = PrinterBoxRow(ctx.rows) + kStateOffset;
  while (check.state != PrinterState::kReady && !check.cancelled) {
    if (ctx.idle) ctx.idle();
    ctx.tk.WriteCentered(state_row, ctx.palette.box.fg, ctx.palette.box.bg,
                         PrinterStateText(check.state));
    ctx.tk.console().Present();
    Pause(ctx);
    check.state = ReadState(ctx, *port);
    // Every key pressed is consumed, but only Esc cancels; other keys are dropped.
    if (ctx.tk.KeyPressed()) check.cancelled = ctx.tk.ReadKey() == toolkit::kEsc;
  }
  return check;
}

bool WaitForPrinter(CommandContext& ctx) {
  int busy_checks = 0;
  for (;;) {
    // The box is requested for busy readings only after kBusyChecksBeforeBox of them; the other
    // non-ready states show it at once.
    PrinterCheck check = CheckPrinter(ctx, busy_checks >= kBusyChecksBeforeBox);
    if (check.cancelled) return false;
    if (check.state == PrinterState::kReady) return true;
    // Only busy readings are counted, and the count is never reset during the wait.
    if (check.state == PrinterState::kBusy) ++busy_checks;
    Pause(ctx);
  }
}

}  // namespace pelk::mail
