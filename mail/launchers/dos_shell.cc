#include "mail/launchers/dos_shell.h"

#include "mail/launchers/program_start.h"
#include "platform/dos/exec.h"
#include "platform/dos/handoff.h"
#include "screen/screen_settings.h"

namespace pelk::mail {

namespace {

constexpr int kSlot = 1;
constexpr uint8_t kLightShade = 176;
constexpr int kShellRows = 25;

void DrawShellScreen(CommandContext& ctx) {
  toolkit::Toolkit& tk = ctx.tk;
  const screen::Palette& p = ctx.palette;
  tk.Fill(1, 1, 80, tk.Rows(), screen::kLightGray, screen::kBlack, ' ');
  tk.CursorOn();
  tk.Fill(1, 1, 80, 1, p.normal.fg, p.normal.bg, kLightShade);
  tk.WriteCentered(1, p.highlight.fg, p.highlight.bg, kDosShellTitle);
  tk.GotoXY(1, 2);
}

// The interpreter with an empty command line. The terminal handed to it is
// the terminal's own screen, not the mailer's: the title row is shown
// there before the shell starts.
dos::Result<int> RunShell(toolkit::Toolkit& tk) {
  const dos::TerminalHandoff before = dos::GetTerminalHandoff();
  dos::SetTerminalHandoff({[&tk, &before] {
                             if (before.before_child) before.before_child();
                             tk.console().ShowToChild();
                           },
                           before.after_child});
  dos::Result<int> ran = dos::RunCommandInterpreter(" ");
  dos::SetTerminalHandoff(before);
  return ran;
}

}  // namespace

void DosShell(CommandContext& ctx, const std::function<void()>& apply_screen_settings) {
  toolkit::Toolkit& tk = ctx.tk;
  const bool tall = ctx.config.egamode == "Y";
  (void)tk.SaveScreen(kSlot);
  if (tall) (void)tk.SetRows(kShellRows);
  DrawShellScreen(ctx);
  ReportStart(ctx, RunShell(tk));
  if (tall) (void)tk.SetRows(screen::WantedRows('Y', tk.Adapter()));
  if (apply_screen_settings) apply_screen_settings();
  (void)tk.RestoreScreen(kSlot);
  (void)tk.FreeScreen(kSlot);
}

}  // namespace pelk::mail
