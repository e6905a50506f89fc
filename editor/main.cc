// DR, the editor: dr [files and wildcards] [-n<line>] [-l<macro file>] [-e<keystroke file>]

#include <cstdio>
#include <string>
#include <vector>

#include "editor/screen/editor.h"
#include "platform/console/open_console.h"
#include "platform/dos/clock.h"

int main(int argc, char** argv) {
  using namespace pelk;
  console::ConsoleOptions options;
  options.cols = 0;  // every column and row the terminal has
  options.rows = 0;
  options.terminal.alternate_screen = true;
  options.terminal.mouse = false;  // no mouse commands: leave selecting text to the terminal
  std::string error;
  std::unique_ptr<console::Console> console = console::OpenConsole(options, &error);
  if (!console) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return editor::kExitNoMemory;
  }
  console::InstallTerminalHandoff(*console);
  dos::SystemClock clock;
  editor::Editor dr(*console, editor::DefaultConfig(), clock);
  std::vector<std::string> args(argv + 1, argv + argc);
  return dr.Run(args);
}
