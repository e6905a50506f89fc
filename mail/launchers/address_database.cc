/*
 * Starts the address book program over the mailer's screen. RunAddressDatabase saves screen slot
 * 1, shows the please-wait text on row 23 and presents it before the program runs. It then hands
 * the run's result to ReportStart and restores and frees the slot. Path and switches come from the
 * configuration at each call.
 */
#include "mail/launchers/address_database.h"

#include "mail/launchers/program_start.h"
#include "platform/dos/exec.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {

constexpr int kSlot = 1;
constexpr int kWaitRow = 23;

}  // namespace

std::string AddressDatabaseProgram(const config::Configuration& config) {
  return ProgramDirectoryFile(config, "namedeck.exe");
}

std::string AddressDatabaseSwitches(const config::Configuration& config) {
  return ProgramSwitches(OutsideProgram::kAddressDatabase, config);
}

void RunAddressDatabase(CommandContext& ctx) {
  toolkit::Toolkit& tk = ctx.tk;
  (void)tk.SaveScreen(kSlot);
  const screen::ColorPair status = ctx.palette.status;
  tk.WriteCentered(kWaitRow, status.fg, status.bg, screen::kPleaseWait);
  tk.Present();
  dos::Result<int> ran = dos::Exec(AddressDatabaseProgram(ctx.config), AddressDatabaseSwitches(ctx.config));
  ReportStart(ctx, ran);
  (void)tk.RestoreScreen(kSlot);
  (void)tk.FreeScreen(kSlot);
}

}  // namespace pelk::mail
