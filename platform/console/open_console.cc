#include "platform/console/open_console.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/console/shared_screen.h"
#include "platform/dos/handoff.h"

namespace pelk::console {

namespace {

// The handed-over screen of one child start, and the variable's value the
// program had before it (a program started by another hands on its own).
struct ChildScreen {
  std::string path;
  std::optional<std::string> previous;
};

std::optional<std::string> GetEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// A private file (mode 0600, unique name) holding the screen; empty when
// none could be made, and the child then simply starts without it.
std::string WriteScreenFile(const Screen& screen) {
  std::string path = TempDirectory() + "/pelk-screen-XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return "";
  close(fd);
  if (!ExportScreen(screen, path)) {
    unlink(path.c_str());
    return "";
  }
  return path;
}

void BeforeChild(Console& console, ChildScreen& child) {
  child.previous = GetEnv(kSharedScreenVariable);
  child.path = WriteScreenFile(console.screen());
  if (!child.path.empty()) setenv(kSharedScreenVariable, child.path.c_str(), 1);
  console.Suspend();
}

void AfterChild(Console& console, ChildScreen& child) {
  if (!child.path.empty()) unlink(child.path.c_str());
  if (child.previous) {
    setenv(kSharedScreenVariable, child.previous->c_str(), 1);
  } else {
    unsetenv(kSharedScreenVariable);
  }
  child = {};
  console.Resume();
}

}  // namespace

bool AdoptParentScreen(Console& console, bool take_row_mode) {
  auto path = GetEnv(kSharedScreenVariable);
  if (!path) return false;
  unsetenv(kSharedScreenVariable);
  std::optional<Screen> parent = ImportScreen(*path);
  if (!parent) return false;
  Screen& screen = console.screen();
  Size terminal = console.backend().TerminalSize();
  if (take_row_mode && parent->Rows() != screen.Rows() && parent->Rows() <= terminal.rows) {
    screen.Resize(screen.Cols(), parent->Rows());
  }
  AdoptScreen(*parent, &screen);
  return true;
}

std::unique_ptr<Console> OpenConsole(const ConsoleOptions& options, std::string* error) {
  std::unique_ptr<Backend> backend = OpenTerminal(options.terminal, error);
  if (!backend) return nullptr;
  auto console = std::make_unique<Console>(std::move(backend), options.cols, options.rows);
  console->set_minimum_size({options.terminal.min_cols, options.terminal.min_rows});
  // A console that takes the whole terminal keeps it whatever the parent had.
  if (options.shared_screen) AdoptParentScreen(*console, options.rows != 0);
  return console;
}

void InstallTerminalHandoff(Console& console) {
  auto child = std::make_shared<ChildScreen>();
  pelk::dos::SetTerminalHandoff({
      [&console, child] { BeforeChild(console, *child); },
      [&console, child] { AfterChild(console, *child); },
  });
}

}  // namespace pelk::console
