// setpage: the configuration page of the user's MAILER.CFG.

#include "tools/setup/setpage.h"
#include "tools/setup/setup_program.h"

namespace {

constexpr std::string_view kUsage =
    "usage: setpage [/C] [/B] [/A] [/N] [/W]\n"
    "Edits the common settings of your MAILER.CFG (the mailer starts it with F5).\n"
    "\n"
    "  /C          colours          /B   black and white\n"
    "  /A          no title row     /N   your mail directory (always)\n"
    "  /W          window mode (accepted, no effect)\n"
    "  --help      this text\n"
    "  --version   the version\n";

}  // namespace

int main(int argc, char** argv) {
  return pelk::setup::SetupMain(argc, argv, "setpage", kUsage, pelk::setup::EditPage);
}
