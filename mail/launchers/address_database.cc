#include "mail/launchers/address_database.h"

#include "platform/dos/exec.h"
#include "screen/shell_error.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {

constexpr int kSlot = 1;
constexpr int kWaitRow = 23;

}  // namespace

std::string AddressDatabaseProgram(const config::Configuration& config) {
  return config::ProgramDirectory(config) + "\\namedeck.exe";
}

std::string AddressDatabaseSwitches(const config::Configuration& config) {
  const std::string& color = config.color.str();
  if (color == "Y") return "/A /C /N";
  if (color == "N") return "/A /B /N";
  return "/A /N";
}

void RunAddressDatabase(CommandContext& ctx) {
  toolkit::Toolkit& tk = ctx.tk;
  (void)tk.SaveScreen(kSlot);
  const screen::ColorPair status = ctx.palette.status;
  tk.WriteCentered(kWaitRow, status.fg, status.bg, screen::kPleaseWait);
  tk.Present();
  dos::Result<int> ran = dos::Exec(AddressDatabaseProgram(ctx.config), AddressDatabaseSwitches(ctx.config));
  if (!ran) {
    ModalScope modal(ctx);
    screen::ShowShellError(tk, ctx.palette, ran.error());
  }
  (void)tk.RestoreScreen(kSlot);
  (void)tk.FreeScreen(kSlot);
}

}  // namespace pelk::mail
