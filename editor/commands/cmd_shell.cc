// Shell and Dos (the command interpreter while the editor waits), the swap
// file written meanwhile, ToggleSwap, the screen the editor found at start
// (ShowEntryScreen), the line modes, and the directory put back at the end.

#include "editor/shell/prompt_tag.h"
#include "editor/shell/swap_file.h"
#include "editor/screen/editor.h"
#include "platform/dos/exec.h"

namespace pelk::editor {

namespace {

constexpr std::string_view kShellBanner = "Type EXIT to return to the editor.";
constexpr std::string_view kRunError = "Error running program.";
constexpr int kCommandMax = 79;
constexpr int kRows25 = 25;
constexpr int kRows43 = 43;
constexpr int kRows50 = 50;
constexpr uint8_t kSwapOff = 0;
constexpr uint8_t kSwapEms = 2;

}  // namespace

ChildRunner& Editor::Runner() {
  if (runner_) return *runner_;
  if (!host_runner_) host_runner_ = MakeHostChildRunner(console_);
  return *host_runner_;
}

bool Editor::Shell() { return RunProgram(""); }

bool Editor::Dos() {
  std::optional<std::string> command = Prompt("Execute what:", dos_command_, kCommandMax);
  if (!command) return false;
  dos_command_ = *command;
  return RunProgram(*command);
}

// The command goes to the interpreter as "/c <command>", with no carriage
// return after it: on Linux that would be part of the command's last word.
bool Editor::RunProgram(const std::string& command) {
  model_.CommitLine();
  bool shell = command.find_first_not_of(" \t") == std::string::npos;
  InteractiveSignalsIgnored ignored;  // for as long as the swap file exists too
  SwapFile swap;
  // Swapping out frees nothing on Linux: the text stays in memory, and
  // the swap file is written only for a user who asked for it (mode 1).
  if (config_.SwapMode == 1) SwapOut(swap);
  dos::Result<int> result = [&] {
    ScopedPromptTag tag(config_.ShellPromptTag);
    return Runner().Run(shell ? "" : " /c " + command, shell ? kShellBanner : "");
  }();
  swap.Remove();
  Runner().TakeBack(!shell && result.ok());
  redraw_all_ = true;
  if (result.ok()) return true;
  ShowError(kRunError);
  if (result.error() == dos::kNotEnoughMemory) ShowError(msg::kOutOfMemory);
  return false;
}

void Editor::SwapOut(SwapFile& swap) {
  std::optional<std::filesystem::path> folder = SwapFolder(config_.SwapDrive, dos::ProcessEnvironment());
  if (!folder || !swap.Create(*folder, SwapFileName(model_.temp_name()))) return;
  TextHeap& heap = model_.heap();
  if (!swap.Write(heap.Ptr(0), heap.UsedBytes())) swap.Remove();
}

bool Editor::ToggleSwap() {
  config_.SwapMode = config_.SwapMode == kSwapOff ? kSwapEms : kSwapOff;
  return true;
}

void Editor::RememberStartup() {
  entry_screen_ = console_.screen();
  entry_from_parent_ = false;
  for (int row = 0; row < entry_screen_.Rows() && !entry_from_parent_; ++row) {
    for (int col = 0; col < entry_screen_.Cols() && !entry_from_parent_; ++col) {
      entry_from_parent_ = entry_screen_.Written(col, row);
    }
  }
  start_directory_ = dos::GetCurrentDirectory();
}

void Editor::RestoreStartup() {
  if (!config_.RestoreDirectory || start_directory_.empty()) return;
  if (dos::GetCurrentDirectory() != start_directory_) (void)dos::ChangeDirectory(start_directory_);
}

// The screen found at start: a parent Pelk program's screen, handed over,
// is drawn again; otherwise the terminal shows what it showed before the
// editor (its own screen, behind the editor's).
bool Editor::ShowEntryScreen() {
  if (!config_.SaveEntryScreen) return false;
  if (entry_screen_.Cols() != screen_cols_ || entry_screen_.Rows() != screen_rows_) return false;
  if (!entry_from_parent_) {
    Runner().ShowOwnScreen();
    redraw_all_ = true;
    return true;
  }
  PopUp page{1, 1, screen_cols_, screen_rows_};
  bool boxed = OpenBox(page);
  console::Screen& screen = console_.screen();
  for (int row = 0; row < screen_rows_; ++row) {
    for (int col = 0; col < screen_cols_; ++col) screen.Put(col, row, entry_screen_.Get(col, row));
  }
  screen.cursor() = entry_screen_.cursor();
  ReadKey();  // a resize ends it too: the saved screen no longer fits
  if (boxed) CloseBox(page);
  redraw_all_ = true;
  return true;
}

// A smaller screen first blanks the rows it gives up: the terminal would
// go on showing their last text.
bool Editor::SetRows(int rows) {
  if (rows == screen_rows_) return true;
  if (rows > console_.backend().TerminalSize().rows) return false;
  if (rows < screen_rows_) {
    for (int row = rows + 1; row <= screen_rows_; ++row) {
      PutText(1, row, "", static_cast<uint8_t>(config_.TextColor), screen_cols_);
    }
    console_.Present();
  }
  redraw_all_ = true;
  if (!console_.SetRowMode(rows)) return false;
  HandleResize();
  return true;
}

bool Editor::Set25Lines() { return SetRows(kRows25); }

// 50 lines on VGA, 43 on EGA, as the 8x8 character set gives them; a
// terminal with fewer rows keeps its mode.
bool Editor::Set43Lines() {
  bool vga = console_.adapter() == console::Adapter::kVga;
  return (vga && SetRows(kRows50)) || SetRows(kRows43);
}

bool Editor::Toggle43Lines() { return screen_rows_ > kRows25 ? Set25Lines() : Set43Lines(); }

}  // namespace pelk::editor
