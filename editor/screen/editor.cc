/*
 * Runs one editing session. Construction sets the console to follow the terminal size, names
 * temporary files from the clock and lays out the screen. Start checks the text model and creates
 * the two scrap buffers. Run then handles the command line, loops over commands until no file is
 * left or quit_ is set, and restores the startup state. Each command is an index into one static
 * table of member handlers. The four handlers at the end adjust other windows on a buffer when its
 * lines are inserted, deleted or replaced, or when the buffer closes.
 */
#include "editor/screen/editor.h"

#include <algorithm>

namespace pelk::editor {

namespace {

// Names of the two scrap buffers that Start creates. If either cannot be made, Start fails with
// kExitNoScrap.
constexpr std::string_view kScrap1 = "++sys1++";
constexpr std::string_view kScrap2 = "++sys2++";

// The clock fields are joined without padding: 9:05:03.07 gives "9537.qqq".
std::string TempNameFrom(const dos::DateTime& now) {
  return std::to_string(now.hour) + std::to_string(now.minute) + std::to_string(now.second) +
         std::to_string(now.hundredths) + ".qqq";
}

}  // namespace

Editor::Editor(console::Console& console, Config config, dos::Clock& clock)
    : console_(console), config_(std::move(config)), clock_(clock), model_(config_, *this) {
  console_.set_follow_terminal_size(true);
  model_.set_temp_name(TempNameFrom(clock_.Now()));
  Layout();
}

Editor::~Editor() = default;

// On failure, exit_code_ holds the reason: kExitNoMemory when the model is not ok, kExitNoScrap
// when a scrap buffer cannot be made.
bool Editor::Start() {
  RememberStartup();
  if (!model_.ok()) {
    exit_code_ = kExitNoMemory;
    return false;
  }
  // CreateBuffer returns 0 when it cannot make the buffer. Because || stops at the first failure,
  // the second buffer is not tried after the first fails.
  if (model_.CreateBuffer(kScrap1, BufferKind::kScrap) == 0 ||
      model_.CreateBuffer(kScrap2, BufferKind::kScrap) == 0) {
    exit_code_ = kExitNoScrap;
    return false;
  }
  return true;
}

int Editor::Run(const std::vector<std::string>& args) {
  // A failed Start returns its exit code at once, without handling the command line or entering
  // the loop.
  if (!Start()) return exit_code_;
  HandleCommandLine(args);
  MainLoop();
  RestoreStartup();
  return exit_code_;
}

void Editor::MainLoop() {
  QueueStartupScrap();
  // The loop ends when the last file is closed or quit_ is set. Each pass paints before reading a
  // command, so the screen shows the result of the previous command.
  while (model_.FileCount() > 0 && !quit_) {
    FollowMarking();
    Paint();
    // The buffer and cursor from before the command are kept so that a move within the same buffer
    // can be recorded in prev_pos afterwards.
    TextBuffer* before_buffer = model_.current();
    Position before{Cur().line, Cur().col, Cur().win_row};
    Cmd cmd = ReadCommand();
    message_shown_ = false;
    last_result_ = RunCommand(cmd);
    // A failing command stops the player's repeating.
    if (!last_result_) player_.StopRepeating();
    // RepeatCmd is never stored as the last command, so repeating runs the command before it
    // again, with the character that command was typed with.
    if (cmd != Cmd::RepeatCmd) {
      last_cmd_ = cmd;
      last_char_ = typed_char_;
    }
    // The break state is cleared before the repeats, so only a break pressed during them stops the
    // run.
    if (repeat_left_ > 0) ClearBreak();
    // Repeats stop at the first failure, on quit, when the last file closes, or on a break. With
    // repeat_left_ at 3 and a command that fails on its second repeat, it runs twice more, and the
    // last repeat is dropped when repeat_left_ is reset to 0.
    while (repeat_left_ > 0 && last_result_ && model_.FileCount() > 0 && !quit_ && !BreakPressed()) {
      --repeat_left_;
      // The keys of RepeatCmd and its question replaced the typed character.
      typed_char_ = last_char_;
      last_result_ = RunCommand(last_cmd_);
    }
    repeat_left_ = 0;
    // After a switch to another buffer, or once no file is left, the before position belongs to
    // other text, so prev_pos is left alone.
    if (model_.FileCount() == 0 || model_.current() != before_buffer) continue;
    Position after{Cur().line, Cur().col, Cur().win_row};
    // Only a command that changed line, column or window row records where the cursor was.
    // prev_pos therefore holds the position before the last move, not before the last command.
    if (!(after == before)) Cur().prev_pos = before;
  }
}

bool Editor::RunCommand(Cmd cmd) {
  auto index = static_cast<size_t>(cmd);
  // A command outside the table, or any command while no buffer is current, fails without running
  // a handler.
  if (index >= kCommandCount || !model_.current()) return false;
  // With box drawing on, DrawBoxBefore runs for every command before its handler.
  if (box_draw_) DrawBoxBefore(cmd);
  bool result = (this->*Handlers()[index])();
  // FixCursor runs only while a current buffer remains, because the handler may have closed the
  // last file.
  if (model_.FileCount() > 0 && model_.current()) FixCursor();
  return result;
}

const std::array<Editor::Handler, kCommandCount>& Editor::Handlers() {
  // The lambda builds the table once, on the first call. Every later call returns the same array.
  static const std::array<Handler, kCommandCount> table = [] {
    std::array<Handler, kCommandCount> t;
    // Every slot starts at Nothing. A command without a set() line therefore returns false, which
    // in MainLoop stops the player's repeating and the repeat loop.
    t.fill(&Editor::Nothing);
    auto set = [&](Cmd cmd, Handler handler) { t[static_cast<size_t>(cmd)] = handler; };
    // Menus and the help screen.
    set(Cmd::MainMenu, &Editor::MainMenu);
    set(Cmd::Help, &Editor::Help);
    // Printing.
    set(Cmd::PrintAll, &Editor::PrintAll);
    set(Cmd::PrintBlock, &Editor::PrintBlock);
    set(Cmd::SendFormFeed, &Editor::SendFormFeed);
    set(Cmd::SetPrintLeftMargin, &Editor::SetPrintLeftMargin);
    set(Cmd::SetPrintPageLength, &Editor::SetPrintPageLength);
    set(Cmd::SetPrintTopMargin, &Editor::SetPrintTopMargin);
    set(Cmd::SetPrintBottomMargin, &Editor::SetPrintBottomMargin);
    // Programs, swapping and system services.
    set(Cmd::Shell, &Editor::Shell);
    set(Cmd::Dos, &Editor::Dos);
    set(Cmd::ToggleSwap, &Editor::ToggleSwap);
    set(Cmd::ShowEntryScreen, &Editor::ShowEntryScreen);
    set(Cmd::Toggle43Lines, &Editor::Toggle43Lines);
    set(Cmd::Set43Lines, &Editor::Set43Lines);
    set(Cmd::Set25Lines, &Editor::Set25Lines);
    set(Cmd::BegFile, &Editor::BegFile);
    set(Cmd::BegLine, &Editor::BegLine);
    set(Cmd::BegScreen, &Editor::BegScreen);
    set(Cmd::CursorDown, &Editor::CursorDown);
    set(Cmd::CursorLeft, &Editor::CursorLeft);
    set(Cmd::CursorRight, &Editor::CursorRight);
    set(Cmd::CursorUp, &Editor::CursorUp);
    set(Cmd::EndFile, &Editor::EndFile);
    set(Cmd::EndLine, &Editor::EndLine);
    set(Cmd::EndScreen, &Editor::EndScreen);
    set(Cmd::GotoLine, &Editor::GotoLine);
    set(Cmd::HalfPageDown, &Editor::HalfPageDown);
    set(Cmd::HalfPageUp, &Editor::HalfPageUp);
    set(Cmd::RollDown, &Editor::RollDown);
    set(Cmd::RollUp, &Editor::RollUp);
    set(Cmd::MakeBotOfScreen, &Editor::MakeBotOfScreen);
    set(Cmd::MakeCtrOfScreen, &Editor::MakeCtrOfScreen);
    set(Cmd::MakeTopOfScreen, &Editor::MakeTopOfScreen);
    set(Cmd::PageDown, &Editor::PageDown);
    set(Cmd::PageUp, &Editor::PageUp);
    set(Cmd::PrevPosition, &Editor::PrevPosition);
    set(Cmd::ScreenLeft, &Editor::ScreenLeft);
    set(Cmd::ScreenRight, &Editor::ScreenRight);
    set(Cmd::ScrollDown, &Editor::ScrollDown);
    set(Cmd::ScrollUp, &Editor::ScrollUp);
    set(Cmd::WordLeft, &Editor::WordLeft);
    set(Cmd::WordRight, &Editor::WordRight);
    set(Cmd::AddLine, &Editor::AddLine);
    set(Cmd::AlignLine, &Editor::AlignLine);
    set(Cmd::Backspace, &Editor::BackspaceCmd);
    set(Cmd::DelCh, &Editor::DelCh);
    set(Cmd::DelLine, &Editor::DelLine);
    set(Cmd::DelLtWord, &Editor::DelLtWord);
    set(Cmd::DelRtWord, &Editor::DelRtWord);
    set(Cmd::DelToEol, &Editor::DelToEol);
    set(Cmd::DupLine, &Editor::DupLine);
    set(Cmd::CopyCharAbove, &Editor::CopyCharAbove);
    set(Cmd::InsertChar, &Editor::InsertCharCmd);
    set(Cmd::InsertLine, &Editor::InsertLineCmd);
    set(Cmd::JoinLine, &Editor::JoinLine);
    set(Cmd::Literal, &Editor::Literal);
    set(Cmd::CReturn, &Editor::CReturn);
    set(Cmd::SplitLine, &Editor::SplitLineCmd);
    set(Cmd::UnKill, &Editor::UnKill);
    set(Cmd::ChangeFilename, &Editor::ChangeFilename);
    set(Cmd::EditFile, &Editor::EditFile);
    set(Cmd::Exit, &Editor::ExitCmd);
    set(Cmd::File, &Editor::FileCmd);
    set(Cmd::ExitEdit, &Editor::ExitEdit);
    set(Cmd::GlobalExit, &Editor::GlobalExit);
    set(Cmd::GlobalFile, &Editor::GlobalFile);
    set(Cmd::GlobalQuit, &Editor::GlobalQuit);
    set(Cmd::GlobalSave, &Editor::GlobalSave);
    set(Cmd::KillFile, &Editor::KillFile);
    set(Cmd::NextFile, &Editor::NextFile);
    set(Cmd::Quit, &Editor::QuitCmd);
    set(Cmd::PrevFile, &Editor::PrevFile);
    set(Cmd::QuitNoSave, &Editor::QuitNoSave);
    set(Cmd::SaveFile, &Editor::SaveFileCmd);
    set(Cmd::CloseWindow, &Editor::CloseWindow);
    set(Cmd::GrowWindow, &Editor::GrowWindow);
    set(Cmd::SplitWindow, &Editor::SplitWindow);
    set(Cmd::NextWindow, &Editor::NextWindow);
    set(Cmd::OneWindow, &Editor::OneWindow);
    set(Cmd::PrevWindow, &Editor::PrevWindow);
    set(Cmd::ShrinkWindow, &Editor::ShrinkWindow);
    set(Cmd::ZoomWindow, &Editor::ZoomWindow);
    set(Cmd::SetPhysicalTabWidth, &Editor::SetPhysicalTabWidth);
    set(Cmd::SetCursorTabWidth, &Editor::SetCursorTabWidth);
    set(Cmd::TabLeft, &Editor::TabLeft);
    set(Cmd::TabRight, &Editor::TabRight);
    set(Cmd::ToggleTabsOut, &Editor::ToggleTabsOut);
    set(Cmd::ToggleTabsExpand, &Editor::ToggleTabsExpand);
    set(Cmd::ToggleBackups, &Editor::ToggleBackups);
    set(Cmd::ToggleEnterMatching, &Editor::ToggleEnterMatching);
    set(Cmd::ToggleIndent, &Editor::ToggleIndent);
    set(Cmd::ToggleInsert, &Editor::ToggleInsert);
    set(Cmd::ToggleWordwrap, &Editor::ToggleWordwrap);
    set(Cmd::Escape, &Editor::EscapeCmd);
    set(Cmd::SetRightMargin, &Editor::SetRightMargin);
    set(Cmd::UndoCursorline, &Editor::UndoCursorline);
    set(Cmd::WrapPara, &Editor::WrapPara);
    set(Cmd::TypeFilename, &Editor::TypeFilename);
    set(Cmd::TypeDate, &Editor::TypeDate);
    set(Cmd::TypeTime, &Editor::TypeTime);
    set(Cmd::ToggleSmartTabs, &Editor::ToggleSmartTabs);
    set(Cmd::NextPara, &Editor::NextPara);
    set(Cmd::BegPara, &Editor::BegPara);
    set(Cmd::EndPara, &Editor::EndPara);
    set(Cmd::FilenameChars, &Editor::FilenameChars);
    set(Cmd::WordChars, &Editor::WordChars);
    set(Cmd::GotoColumn, &Editor::GotoColumn);
    set(Cmd::ResizeWindow, &Editor::ResizeWindow);
    set(Cmd::CenterLine, &Editor::CenterLine);
    set(Cmd::RepeatCmd, &Editor::RepeatCmd);
    // Blocks and scrap buffers.
    set(Cmd::MarkCharacter, &Editor::MarkCharacter);
    set(Cmd::MarkStream, &Editor::MarkStream);
    set(Cmd::MarkLine, &Editor::MarkLine);
    set(Cmd::MarkColumn, &Editor::MarkColumn);
    set(Cmd::MarkBlockBegin, &Editor::MarkBlockBegin);
    set(Cmd::MarkBlockEnd, &Editor::MarkBlockEnd);
    set(Cmd::MarkWord, &Editor::MarkWord);
    set(Cmd::UnmarkBlock, &Editor::UnmarkBlock);
    set(Cmd::GotoBlockBeg, &Editor::GotoBlockBeg);
    set(Cmd::GotoBlockEnd, &Editor::GotoBlockEnd);
    set(Cmd::MatchPairs, &Editor::MatchPairs);
    set(Cmd::Copy, &Editor::Copy);
    set(Cmd::Cut, &Editor::Cut);
    set(Cmd::Paste, &Editor::Paste);
    set(Cmd::PasteOver, &Editor::PasteOver);
    set(Cmd::StoreScrap, &Editor::StoreScrap);
    set(Cmd::AppendScrap, &Editor::AppendScrap);
    set(Cmd::GetScrap, &Editor::GetScrap);
    set(Cmd::CopyBlock, &Editor::CopyBlock);
    set(Cmd::MoveBlock, &Editor::MoveBlock);
    set(Cmd::OverlayBlock, &Editor::OverlayBlock);
    set(Cmd::DeleteBlock, &Editor::DeleteBlock);
    set(Cmd::ShiftLeft, &Editor::ShiftLeft);
    set(Cmd::ShiftRight, &Editor::ShiftRight);
    set(Cmd::Upper, &Editor::Upper);
    set(Cmd::Lower, &Editor::Lower);
    set(Cmd::Flip, &Editor::Flip);
    set(Cmd::FillBlock, &Editor::FillBlock);
    set(Cmd::Sort, &Editor::Sort);
    set(Cmd::ReadBlock, &Editor::ReadBlock);
    set(Cmd::WriteBlock, &Editor::WriteBlock);
    set(Cmd::ToggleBoxDraw, &Editor::ToggleBoxDraw);
    set(Cmd::ToggleBoxType, &Editor::ToggleBoxType);
    // Keyboard macros.
    set(Cmd::MacroKey, &Editor::MacroKey);
    set(Cmd::MacroRead, &Editor::MacroRead);
    set(Cmd::MacroRecord, &Editor::MacroRecord);
    set(Cmd::MacroWrite, &Editor::MacroWrite);
    set(Cmd::ExecuteScrap, &Editor::ExecuteScrap);
    set(Cmd::MacroPause, &Editor::MacroPause);
    set(Cmd::MacroJumpFalse, &Editor::MacroJumpFalse);
    set(Cmd::MacroJumpTrue, &Editor::MacroJumpTrue);
    set(Cmd::MacroJump, &Editor::MacroJump);
    // Search and replace.
    set(Cmd::Find, &Editor::FindCmd);
    set(Cmd::FindReplace, &Editor::FindReplace);
    set(Cmd::RepeatFind, &Editor::RepeatFind);
    return t;
  }();
  return table;
}

// The default handler: it changes nothing and reports failure.
bool Editor::Nothing() { return false; }

// --- Other windows follow the text ----------------------------------------------

void Editor::LinesInserted(const TextBuffer& buffer, LineNo after, LineNo count) {
  // Three of the four handlers below skip the current window; BufferClosing does not.
  for (int i = 0; i < static_cast<int>(windows_.size()); ++i) {
    EditWindow& w = windows_[i];
    if (i == cur_win_ || w.buffer != &buffer) continue;
    if (w.line > after) w.line += count;
  }
  // Every insertion asks for a full repaint.
  redraw_all_ = true;
}

void Editor::LineDeleted(const TextBuffer& buffer, LineNo line, HeapRef next) {
  for (int i = 0; i < static_cast<int>(windows_.size()); ++i) {
    EditWindow& w = windows_[i];
    if (i == cur_win_ || w.buffer != &buffer) continue;
    // A window on a line after the deleted one moves up a line. A window on the deleted line takes
    // the next node and keeps its number.
    if (w.line > line) {
      --w.line;
    } else if (w.line == line) {
      w.node = next;
      if (w.line > buffer.count) w.line = std::max<LineNo>(buffer.count, 1), w.node = model_.NodeAt(buffer, w.line);
    }
  }
  redraw_all_ = true;
}

void Editor::NodeReplaced(const TextBuffer& buffer, HeapRef from, HeapRef to) {
  for (int i = 0; i < static_cast<int>(windows_.size()); ++i) {
    EditWindow& w = windows_[i];
    // A window that held the replaced node now holds its replacement; its line number is
    // unchanged.
    if (i != cur_win_ && w.buffer == &buffer && w.node == from) w.node = to;
  }
}

void Editor::BufferClosing(const TextBuffer& buffer) {
  for (EditWindow& w : windows_) {
    // Every window on the closing buffer, the current one included, loses its buffer pointer.
    if (w.buffer == &buffer) w.buffer = nullptr;
  }
}

}  // namespace pelk::editor
