// boxtest: no arguments; exit code 0 after one key or mouse event, 1 when
// the terminal cannot be used (too small, not a terminal).

#include <cstdio>
#include <memory>
#include <string>

#include "boxtest/boxtest.h"
#include "platform/console/console.h"
#include "platform/console/terminal.h"
#include "platform/dos/help_version.h"
#include "platform/toolkit/toolkit.h"

namespace {

constexpr std::string_view kUsage =
    "usage: boxtest\n"
    "Checks the screen toolkit on this terminal: draws one box with one text over\n"
    "what the terminal shows and ends at the first key or mouse click, leaving the\n"
    "box on the screen. It needs a terminal of at least 80 columns and 25 rows.\n"
    "\n"
    "  --help      this text\n"
    "  --version   the version\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace pelk;
  if (dos::AnswerHelpOrVersion(argc, argv, {"boxtest", kUsage})) return 0;
  console::TerminalOptions options;
  options.alternate_screen = false;
  options.prompt_below = true;  // the box stays; the shell's prompt comes below it
  options.min_cols = 80;
  options.min_rows = 25;
  std::string error;
  std::unique_ptr<console::Backend> terminal = console::OpenTerminal(options, &error);
  if (!terminal) {
    std::fprintf(stderr, "boxtest: %s\n", error.c_str());
    return 1;
  }
  int code;
  {
    console::Console console(std::move(terminal), 80, 25);
    toolkit::Toolkit tk(console);
    // Where the shell's cursor is cannot be known; parking ours anywhere
    // would show it in the wrong place.
    tk.CursorOff();
    code = boxtest::RunBoxtest(tk);
  }
  return code;
}
