/*
 * Starts the add-on manager, the configuration page program and the user's add-on applications,
 * then waits for each to end. Program paths come from ProgramDirectoryFile, switches from
 * ProgramSwitches, and a failed start is shown through ReportStart. The manager and add-on runs
 * save the screen to slot 1 first, then restore and free it. The configuration page run saves
 * nothing and relies on its callback to repaint. Every run that starts a program leaves the cursor
 * at 1,1.
 */
#include "mail/launchers/outside_programs.h"

#include "mail/launchers/program_start.h"
#include "platform/dos/exec.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {

constexpr int kSlot = 1;
constexpr int kLoadingRow = 16;
// WriteCentered puts these on row 16. On 80 columns the 24-character manager text begins at column
// 28, which the test reads as index 27.
constexpr std::string_view kLoadingManager = " Loading ADD-ON Manager ";
constexpr std::string_view kLoadingPage = " Loading Configuration Page ";

void ShowLoading(CommandContext& ctx, std::string_view text) {
  ctx.tk.WriteCentered(kLoadingRow, ctx.palette.status.fg, ctx.palette.status.bg, text);
  ctx.tk.Present();
}

// Slots are 1-based, so slot 1 is add_ons[0]. The caller must keep `slot` within 1..kAddOnSlots,
// because this function does not check it.
const config::AddOnEntry& Slot(const config::Configuration& config, int slot) {
  return config.add_ons[static_cast<std::size_t>(slot - 1)];
}

}  // namespace

std::string AddOnManagerProgram(const config::Configuration& config) {
  return ProgramDirectoryFile(config, "ADD-ON.EXE");
}

std::string ConfigurationPageProgram(const config::Configuration& config) {
  return ProgramDirectoryFile(config, "SETPAGE.EXE");
}

void RunAddOnManager(CommandContext& ctx, const std::function<void()>& reload) {
  toolkit::Toolkit& tk = ctx.tk;
  (void)tk.SaveScreen(kSlot);
  // The loading text is written after the save, so the restore below wipes it.
  ShowLoading(ctx, kLoadingManager);
  ReportStart(ctx, dos::Exec(AddOnManagerProgram(ctx.config),
                             ProgramSwitches(OutsideProgram::kAddOnManager, ctx.config)));
  (void)tk.RestoreScreen(kSlot);
  // The screen is restored before `reload` runs, so the reading happens with the mailer's screen
  // back; the test checks this inside the callback. It is restored again afterwards, which removes
  // anything the callback drew.
  if (reload) reload();
  (void)tk.RestoreScreen(kSlot);
  (void)tk.FreeScreen(kSlot);
  tk.GotoXY(1, 1);
}

void RunConfigurationPage(CommandContext& ctx, const std::function<void()>& reload_and_redraw) {
  // Nothing is saved here, so the loading text stays until `reload_and_redraw` paints the whole
  // screen again.
  ShowLoading(ctx, kLoadingPage);
  ReportStart(ctx, dos::Exec(ConfigurationPageProgram(ctx.config),
                             ProgramSwitches(OutsideProgram::kConfigurationPage, ctx.config)));
  // This runs even when the start failed, so MAILER.CFG is read once on every path.
  if (reload_and_redraw) reload_and_redraw();
  ctx.tk.GotoXY(1, 1);
}

std::string AddOnCommandTail(const config::Configuration& config, int slot) {
  const config::AddOnEntry& entry = Slot(config, slot);
  std::string arguments = entry.parm.str();
  // The switches are appended with no blank. For example, PARM "/Q" with COLOR "Y" gives "/Q/A
  // /C".
  if (entry.comp == "Y") arguments += ProgramSwitches(OutsideProgram::kAddOnApplication, config);
  // With FILE and PARM both empty, the tail is "/c " plus a blank, which is "/c  ".
  return "/c " + entry.file.str() + " " + arguments;
}

void RunAddOn(CommandContext& ctx, int slot) {
  // An out-of-range slot returns before any screen save or cursor change.
  if (slot < 1 || slot > config::kAddOnSlots) return;
  toolkit::Toolkit& tk = ctx.tk;
  const config::AddOnEntry& entry = Slot(ctx.config, slot);
  (void)tk.SaveScreen(kSlot);
  screen::ShowStatus(tk, ctx.palette, " " + entry.desc.str() + " ");
  // The cursor is shown while the interpreter runs and hidden again once it returns.
  tk.CursorOn();
  dos::Result<int> ran = dos::RunCommandInterpreter(AddOnCommandTail(ctx.config, slot));
  tk.CursorOff();
  // FILE stays on row 1 while a shell-error box, if there is one, waits for its key. The restore
  // below then removes it.
  tk.WriteCentered(1, ctx.palette.highlight.fg, ctx.palette.highlight.bg, entry.file.view());
  ReportStart(ctx, ran);
  (void)tk.RestoreScreen(kSlot);
  (void)tk.FreeScreen(kSlot);
  tk.GotoXY(1, 1);
}

}  // namespace pelk::mail
