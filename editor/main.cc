// DR, the editor: dr [files and wildcards] [-n<line>] [-l<macro file>] [-e<keystroke file>],
// or dr --help, dr --version.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/screen/command_words.h"
#include "editor/screen/editor.h"
#include "editor/shell/swap_file.h"
#include "platform/console/open_console.h"
#include "platform/dos/clock.h"
#include "platform/dos/help_version.h"

int main(int argc, char** argv) {
  using namespace pelk;
  std::vector<std::string> args(argv + 1, argv + argc);
  // Answered before the terminal is touched: nothing is opened. dr finds
  // the word anywhere on its command line (unless a file has that name);
  // the answer itself is every program's.
  if (editor::InfoRequest request = editor::FindInfoRequest(args); request != editor::InfoRequest::kNone) {
    const char* word[] = {"dr", request == editor::InfoRequest::kHelp ? "--help" : "--version"};
    dos::AnswerHelpOrVersion(2, word, {"dr", editor::DrUsage()});
    return editor::kExitOk;
  }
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
  editor::Config config = editor::DefaultConfig();
  if (const char* swap = std::getenv(std::string(editor::kSwapVariable).c_str())) {
    editor::ApplySwapSetting(config, swap);
  }
  editor::Editor dr(*console, config, clock);
  return dr.Run(args);
}
