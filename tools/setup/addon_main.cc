// add-on: the add-on manager of the user's MAILER.CFG.

#include "tools/setup/addon_manager.h"
#include "tools/setup/setup_program.h"

namespace {

// Printed for --help. It lists every switch add-on accepts, /W among them although it has no
// effect.
constexpr std::string_view kUsage =
    "usage: add-on [/C] [/B] [/A] [/N] [/W]\n"
    "Edits the ten add-on application slots of your MAILER.CFG (the mailer\n"
    "starts it with Alt-A and runs an add-on by its hot key).\n"
    "\n"
    "  /C          colours          /B   black and white\n"
    "  /A          no title row     /N   your mail directory (always)\n"
    "  /W          window mode (accepted, no effect)\n"
    "  --help      this text\n"
    "  --version   the version\n";

}  // namespace

// The shared setup driver gets this program's name, its usage text and the editor particular to
// add-on.
int main(int argc, char** argv) {
  return pelk::setup::SetupMain(argc, argv, "add-on", kUsage, pelk::setup::EditAddOns);
}
