#pragma once
// The editor DR: windows over the text model, the key tables, the main loop
// and the commands. It draws only into the console's cell screen and reads
// BIOS key words from it, so tests drive it through the headless console.

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/config/commands.h"
#include "editor/config/config.h"
#include "editor/config/key_codes.h"
#include "editor/macros/macro_player.h"
#include "editor/macros/macro_table.h"
#include "editor/search/search_options.h"
#include "editor/search/search_text.h"
#include "editor/text/text_model.h"
#include "platform/console/console.h"
#include "platform/dos/clock.h"
#include "platform/printer/printer.h"
#include "editor/shell/child_runner.h"

namespace pelk::editor {

class SwapFile;

/// Exit codes of the editor.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNoMemory = 1;
inline constexpr int kExitNoScrap = 3;

enum class Answer { kYes, kNo, kEscape };

/// One horizontal window. Rows and columns are 1-based screen positions.
struct EditWindow {
  int top = 1;
  int bottom = 25;
  int left = 1;
  int right = 80;
  int number = 1;
  TextBuffer* buffer = nullptr;
  // The buffer's cursor while this window is not current.
  HeapRef node = 0;
  LineNo line = 1;
  int col = 1;
  int win_row = 1;
  int left_offset = 0;

  int Height() const { return bottom - top + 1; }
  int Width() const { return right - left + 1; }
};

class Editor : public ModelHooks {
 public:
  Editor(console::Console& console, Config config, dos::Clock& clock);
  ~Editor() override;

  /// Handles the command line and runs until no file remains; returns the
  /// exit code.
  int Run(const std::vector<std::string>& args);

  // Pieces the program and the tests reach.
  bool Start();
  void HandleCommandLine(const std::vector<std::string>& args);
  void MainLoop();
  bool RunCommand(Cmd cmd);
  TextModel& model() { return model_; }
  Config& config() { return config_; }
  const std::vector<EditWindow>& windows() const { return windows_; }
  int current_window() const { return cur_win_; }
  /// Draws everything now (the main loop does this before every key).
  void Paint();

  // ModelHooks.
  void Message(std::string_view text) override { ShowMessage(text); }
  void Error(std::string_view text) override { ShowError(text); }
  void LinesInserted(const TextBuffer& buffer, LineNo after, LineNo count) override;
  void LineDeleted(const TextBuffer& buffer, LineNo line, HeapRef next) override;
  void NodeReplaced(const TextBuffer& buffer, HeapRef from, HeapRef to) override;
  void BufferClosing(const TextBuffer& buffer) override;
  bool Confirm(std::string_view question) override;

  // Screen services (screen_dialogs.cc).
  void ShowMessage(std::string_view text);
  void ShowError(std::string_view text);
  Answer AskYesNo(std::string_view question);
  /// nullopt when the user escaped.
  std::optional<std::string> Prompt(std::string_view question, std::string_view initial,
                                    int max_length, bool digits_only = false);
  /// A boxed list at 1-based (col, row), row 0 meaning clear of the cursor
  /// line; returns the 1-based entry chosen,
  /// 0 when left (the command that left it is in last_list_command()).
  int PullDownList(const std::vector<std::string>& entries, int col, int row,
                   std::string_view title, std::string_view hot_letters, int selected = 1);
  Cmd last_list_command() const { return last_list_cmd_; }
  /// The file picker: a full host path, or "" when nothing was chosen.
  std::string PickFile(const std::string& pattern);

 private:
  friend class EditorTestPeer;
  using Handler = bool (Editor::*)();
  static const std::array<Handler, kCommandCount>& Handlers();

  // Pop-up boxes (editor_dialogs.cc).
  struct PopUp {
    int col = 1;
    int row = 1;
    int width = 3;
    int height = 3;
    HeapRef saved = 0;
    uint64_t saved_bytes = 0;
    int epoch = 0;  ///< the screen size it was opened on (resize_epoch_)
    bool by_cursor = false;  ///< placed clear of the cursor line (BoxTopRow)
    int placed = 0;          ///< the screen size its row was chosen for
  };
  bool OpenBox(PopUp& box);
  /// After a terminal resize: keeps the box on the new screen.
  void FitBox(PopUp& box) const;
  void CloseBox(PopUp& box);
  void DrawFrame(const PopUp& box, uint8_t attr, std::string_view title);
  int BoxTopRow(int height) const;
  void DrawPrompt(const PopUp& box, bool boxed, std::string_view question, const std::string& text, int pos);
  void PasteIntoPrompt();
  /// Before a question about the current file: that file is on the screen.
  void ShowFileAskedAbout();

  // Keys (editor_keys.cc).
  KeyInput ReadKey();
  Cmd ReadCommand();
  Cmd LookUpTwoKey(uint16_t prefix);
  void HandleResize();

  // Screen (editor_screen.cc).
  void Layout();
  void PaintWindow(int index);
  void PaintStatus(int index);
  void PaintTextRow(int index, int row, LineNo n, HeapRef ref);
  void PlaceCursor();
  int TextTop(const EditWindow& w) const;
  int TextRows(const EditWindow& w) const;
  int StatusRow(const EditWindow& w) const;
  void PutText(int col, int row, std::string_view text, uint8_t attr, int width);
  void SaveWindowState();
  void LoadWindowState();
  void FixCursor();
  int CurTextRows() const { return TextRows(windows_[cur_win_]); }
  int CurWidth() const { return windows_[cur_win_].Width(); }

  // Files (editor_files.cc).
  bool EditFileSpec(const std::string& spec, bool from_command_line);
  bool OpenExisting(const std::string& path);
  bool AskFileToEdit();
  bool LeaveFile(bool close);
  void CloseCurrentFile();
  void VisitCurrent();
  std::string ResolveName(const std::string& name, bool* ok);

  // Editing helpers (editor_edit.cc).
  TextBuffer& Cur() { return *model_.current(); }
  LineEditor& Ln() { return model_.line(); }
  bool InsertText(std::string_view text, bool overwrite);
  void DeleteChars(int col, int count);
  void SetCol(int col);
  void GoToLine(LineNo n);
  bool WrapCurrentLine(int indent);
  int FirstNonBlank(std::string_view text) const;
  int LastNonBlank(std::string_view text) const;
  bool IsWord(char ch) const { return config_.WordCharsInUse.Has(static_cast<uint8_t>(ch)); }
  bool IsBlankLine(LineNo n);
  bool JoinNext(int at_col);
  /// UnKill's piece of a line, inserted at the cursor.
  void InsertPiece(const std::string& text);
  /// Breaks the line at `col`: the rest goes to a new line below.
  bool SplitAt(int col);
  bool InBlock();

  // --- Menus and the help screen (menus/) ---
  bool MainMenu(); bool Help();
  /// The pull-down of menu `index` under its title; the command chosen, or
  /// nullopt with the command that left it in last_list_cmd_.
  std::optional<Cmd> PullDown(int index);
  void DrawMenuBar(int selected);
  /// The toggle entries of the menus say what choosing them does.
  void RewriteToggleEntries();
  int menu_index_ = 0;  ///< the menu used last, selected when the bar opens

  // --- Printing (print/, commands/cmd_print.cc) ---
 public:
  /// Where printouts go: the printer device PRN unless a test says else.
  using PrinterOpener = std::function<dos::Result<std::unique_ptr<printer::PrinterOutput>>()>;
  void set_printer_opener(PrinterOpener opener) { open_printer_ = std::move(opener); }

 private:
  bool PrintAll(); bool PrintBlock(); bool SendFormFeed(); bool SetPrintLeftMargin();
  bool SetPrintPageLength(); bool SetPrintTopMargin(); bool SetPrintBottomMargin();
  /// Prints lines first..last of the current buffer, each as `part` cuts
  /// its stored text; true only when every line was printed.
  bool PrintLines(LineNo first, LineNo last, const std::function<std::string(LineNo, std::string_view)>& part);
  bool EscapePressed();
  std::unique_ptr<printer::PrinterOutput> OpenPrinter();
  bool AskPrintSetting(std::string_view question, uint16_t* setting);
  PrinterOpener open_printer_;

  // --- Programs, swapping and system services (shell/, commands/cmd_shell.cc) ---
 public:
  /// Who runs Shell and Dos: the real terminal's runner unless a test puts
  /// in another (which must outlive the editor).
  void set_child_runner(ChildRunner* runner) { runner_ = runner; }

 private:
  bool Shell(); bool Dos(); bool ToggleSwap(); bool ShowEntryScreen(); bool Toggle43Lines();
  bool Set43Lines(); bool Set25Lines();
  /// The command interpreter with `command` ("" for a shell); false when
  /// it could not be started.
  bool RunProgram(const std::string& command);
  void SwapOut(SwapFile& swap);
  bool SetRows(int rows);
  ChildRunner& Runner();
  /// At start: the screen and the directory the editor found; at the end
  /// the directory is put back.
  void RememberStartup();
  void RestoreStartup();
  ChildRunner* runner_ = nullptr;
  std::unique_ptr<ChildRunner> host_runner_;
  std::string dos_command_;
  console::Screen entry_screen_;
  bool entry_from_parent_ = false;
  std::string start_directory_;

  // Commands: movement and screen (cmd_move.cc).
  bool BegFile(); bool BegLine(); bool BegScreen(); bool CursorDown(); bool CursorLeft();
  bool CursorRight(); bool CursorUp(); bool EndFile(); bool EndLine(); bool EndScreen();
  bool GotoLine(); bool GotoColumn(); bool HalfPageDown(); bool HalfPageUp(); bool RollDown();
  bool RollUp(); bool MakeBotOfScreen(); bool MakeCtrOfScreen(); bool MakeTopOfScreen();
  bool PageDown(); bool PageUp(); bool PrevPosition(); bool ScreenLeft(); bool ScreenRight();
  bool ScrollDown(); bool ScrollUp(); bool NextPara(); bool BegPara(); bool EndPara();
  bool MoveLines(LineNo delta, bool keep_row);
  // Editing (cmd_edit.cc).
  bool InsertCharCmd(); bool AddLine(); bool AlignLine(); bool BackspaceCmd(); bool DelCh();
  bool DelLine(); bool DelToEol(); bool DupLine(); bool CopyCharAbove(); bool InsertLineCmd();
  bool JoinLine(); bool Literal(); bool CReturn(); bool SplitLineCmd(); bool UnKill();
  bool UndoCursorline(); bool TypeFilename(); bool TypeDate(); bool TypeTime();
  // Words, tabs, paragraphs (cmd_words.cc).
  bool WordLeft(); bool WordRight(); bool DelLtWord(); bool DelRtWord(); bool TabLeft();
  bool TabRight(); bool CenterLine(); bool WrapPara(); bool SetRightMargin();
  bool SetPhysicalTabWidth(); bool SetCursorTabWidth(); bool FilenameChars(); bool WordChars();
  // Toggles and misc (cmd_misc.cc).
  bool ToggleTabsOut(); bool ToggleTabsExpand(); bool ToggleBackups(); bool ToggleEnterMatching();
  bool ToggleIndent(); bool ToggleInsert(); bool ToggleWordwrap(); bool ToggleSmartTabs();
  bool EscapeCmd(); bool RepeatCmd(); bool Nothing();
  // Files (cmd_files.cc).
  bool ChangeFilename(); bool EditFile(); bool ExitCmd(); bool FileCmd(); bool ExitEdit();
  bool GlobalExit(); bool GlobalFile(); bool GlobalQuit(); bool GlobalSave(); bool KillFile();
  bool NextFile(); bool QuitCmd(); bool PrevFile(); bool QuitNoSave(); bool SaveFileCmd();
  // Windows (cmd_windows.cc).
  bool CloseWindow(); bool GrowWindow(); bool SplitWindow(); bool NextWindow(); bool OneWindow();
  bool PrevWindow(); bool ShrinkWindow(); bool ZoomWindow(); bool ResizeWindow();
  bool SwitchWindow(int index);
  void RemoveWindow(int index);
  void ShowInWindow(TextBuffer* buffer);
  // Blocks and scrap buffers: marking (cmd_block.cc), the scrap commands
  // (cmd_scrap.cc) over copying, cutting and inserting (block_copy.cc,
  // block_insert.cc), the block edits (cmd_block_edit.cc), block files
  // (cmd_block_file.cc) and box drawing (cmd_box.cc).
  bool MarkCharacter(); bool MarkStream(); bool MarkLine(); bool MarkColumn(); bool MarkBlockBegin();
  bool MarkBlockEnd(); bool MarkWord(); bool UnmarkBlock(); bool GotoBlockBeg(); bool GotoBlockEnd();
  bool MatchPairs(); bool Copy(); bool Cut(); bool Paste(); bool PasteOver(); bool StoreScrap();
  bool AppendScrap(); bool GetScrap(); bool CopyBlock(); bool MoveBlock(); bool OverlayBlock();
  bool DeleteBlock(); bool ShiftLeft(); bool ShiftRight(); bool Upper(); bool Lower(); bool Flip();
  bool FillBlock(); bool Sort(); bool ReadBlock(); bool WriteBlock(); bool ToggleBoxDraw();
  bool ToggleBoxType();
  bool MarkBlock(BlockType type);
  bool SetBlockMark(bool begin);
  TextBuffer* AskScrap(std::string_view question, bool create);
  std::optional<std::string> AskPath(std::string_view question, std::string* last);
  bool GotoBlockMark(LineNo line, int col);
  void FollowMarking();
  /// The break key in long block operations: `starting` when one begins
  /// (an earlier break must not stop it); otherwise true when the user
  /// asked it to stop.
  bool BlockBreak(bool starting);
  bool BlockHere();
  std::string ScreenLine(LineNo n);
  void EnsureCursorLine();
  void SetLineText(std::string_view text);
  int PutWithCarry(std::string_view text, bool replace_current);
  void ReturnTo(LineNo line, int col, LineNo from_line, int from_row, LineNo changed_from);
  /// Calls fn(line, stored text) for lines first .. last (empty text past
  /// the end); false when fn refused or the user broke off.
  bool EachLine(LineNo first, LineNo last, const std::function<bool(LineNo, std::string_view)>& fn);
  TextBuffer* ScrapRecord(std::string_view name, bool create);
  std::optional<Block> BlockOrLine();
  bool CopyBlockInto(TextBuffer& scrap, const Block& blk, bool append);
  void CutBlock(const Block& blk);
  void CutCharBlock(const Block& blk, LineNo* line, int* col);
  bool CutWithScrap(const Block& blk, TextBuffer& scrap);
  bool InsertScrap(TextBuffer& scrap, bool overwrite, bool consume);
  void InsertLines(TextBuffer& scrap, bool before, Block* out);
  void InsertChars(TextBuffer& scrap, Block* out);
  void InsertColumns(TextBuffer& scrap, bool overwrite, Block* out);
  /// False, with the message, when the scrap's columns would push a line
  /// past column 512 at (first, col) (after `cut_first` is cut, if given).
  bool ColumnFits(LineNo first, int col, const TextBuffer& scrap, bool overwrite, const Block* cut_first);
  /// Calls edit(line, text) on the working copy of lines first .. last
  /// and stores the text when it returns true; the cursor line stays.
  bool EditLines(LineNo first, LineNo last, const std::function<bool(LineNo, std::string&)>& edit);
  bool ShiftBlock(int times, bool right);
  bool TabShiftsBlockHere();
  void CenterColumns(const Block& blk);
  bool ChangeCase(char how);
  bool InsertFile(const std::string& path);
  void DrawBoxBefore(Cmd cmd);
  bool box_draw_ = false;
  int box_style_ = 1;
  std::string last_read_name_;
  std::string last_write_name_;
  std::string last_scrap_name_;

  console::Console& console_;
  Config config_;
  dos::Clock& clock_;
  TextModel model_;
  std::vector<EditWindow> windows_;
  int cur_win_ = 0;
  bool zoomed_ = false;
  int zoom_top_ = 0;
  int zoom_bottom_ = 0;
  int screen_cols_ = 80;
  int screen_rows_ = 25;

  // Keys and commands.
  Cmd pending_ = Cmd::Unassigned;
  bool has_pending_ = false;
  std::string type_ahead_;
  uint8_t typed_char_ = 0;
  uint16_t last_key_code_ = 0;
  Cmd last_cmd_ = Cmd::Nothing20;
  uint8_t last_char_ = 0;  ///< typed_char_ of last_cmd_, for RepeatCmd
  int repeat_left_ = 0;
  int repeat_count_ = 1;
  bool last_result_ = true;

  // Screen state.
  bool redraw_all_ = true;
  bool message_shown_ = false;
  int open_boxes_ = 0;
  /// Draws what stands under the open boxes besides the windows (the menu
  /// bar under its pull-down), after a resize repainted the windows.
  std::function<void()> under_boxes_;
  int resize_epoch_ = 0;  ///< counts the terminal's size changes
  Cmd last_list_cmd_ = Cmd::Unassigned;
  std::string last_edit_answer_;
  uint16_t first_opened_ = 0;  ///< the first file an EditFile opened
  std::string last_picked_;
  std::string last_picked_pattern_;
  bool quit_ = false;
  int exit_code_ = kExitOk;

  // The last answers of the movement questions, offered again.
  std::string goto_line_answer_;
  std::string goto_column_answer_;
  // --- Keyboard macros (cmd_macro.cc) and the break key (editor_break.cc) ---
 public:
  /// The break key: Ctrl-\ (a terminal cannot send Ctrl-Break, and Ctrl-C
  /// is PageDown here).
  static constexpr uint16_t kBreakKey = key::Ctrl('\\');
  /// Long operations (searches, replaces, macro play, block operations)
  /// call ClearBreak when they start and BreakPressed as they go; the
  /// keyboard is looked at no more often than every break_poll_interval.
  void ClearBreak() override;
  bool BreakPressed() override;
  /// 0 looks at the keyboard on every call (tests).
  void set_break_poll_interval(std::chrono::milliseconds interval) { break_interval_ = interval; }
  const MacroTable& macro_table() const { return macro_table_; }

 private:
  bool MacroKey(); bool MacroRead(); bool MacroRecord(); bool MacroWrite(); bool ExecuteScrap();
  bool MacroPause(); bool MacroJumpFalse(); bool MacroJumpTrue(); bool MacroJump();
  Cmd KeyCommand();
  Cmd KeyboardCommand();
  bool NextMacroCommand(Cmd* cmd);
  void RecordCommand(Cmd cmd);
  void RecordLiteral(uint8_t ch);
  void RecordingTooLong();
  bool FinishRecording();
  std::optional<uint16_t> AskMacroKey();
  bool PlayKeyMacro(uint16_t key, int repeats);
  bool PlayScrap(int repeats);
  bool StartPlaying(std::span<const uint8_t> body, Cmd started_by, int repeats);
  bool RepeatMacro(int count);
  void StopMacro();
  void SettleMacro();
  bool MacroJumpIf(bool condition);
  bool LoadMacroFile(const std::string& path);
  void BindMacroKeys();
  std::optional<std::string> AskMacroFile(std::string_view question);
  void LoadMacroOption(char letter, const std::string& value);
  void QueueStartupScrap();
  void PlaceMacroFlag(std::string& status_line) const;
  static bool IsBreakKey(const KeyInput& in);
  Cmd NoteBreakKey();
  void LookForBreakKey();

  MacroTable macro_table_{config_.MacroTableSize};
  std::vector<uint8_t> scrap_macro_;
  MacroPlayer player_;
  MacroRecorder recorder_;
  bool macro_active_ = false;  ///< a macro was started and has not been settled
  bool paused_ = false;        ///< MacroPause: commands come from the keyboard
  uint16_t macro_key_ = 0;     ///< the key of the last MacroKey, for RepeatCmd
  std::string last_macro_file_;
  bool run_scrap_at_start_ = false;
  bool break_pressed_ = false;
  std::chrono::milliseconds break_interval_{50};
  std::chrono::steady_clock::time_point next_break_poll_{};
  unsigned break_calls_ = 0;

  // --- Search and replace (cmd_find.cc) ---
  enum class ReplaceAnswer { kYes, kNo, kOnly, kRest, kQuit };
  /// What replacing on one line did.
  struct ReplaceTally {
    int64_t made = 0;
    int64_t not_made = 0;  ///< the line would have passed 512 characters
    bool failed = false;   ///< the line could not be stored
    size_t next = 0;       ///< where the search goes on in the line
  };
  /// The text Find found, drawn in the highlight colour by the next repaint.
  struct Highlight {
    bool on = false;
    LineNo line = 0;
    int from = 0;  ///< screen columns [from, to)
    int to = 0;
  };
  bool FindCmd(); bool FindReplace(); bool RepeatFind();
  bool AskSearch(bool replace);
  std::optional<SearchScope> MakeScope(bool first, size_t skip);
  bool RunFind(bool first);
  bool RunReplace(bool first);
  void GoToMatch(const SearchHit& hit, size_t length);
  ReplaceAnswer AskReplace();
  ReplaceTally ReplaceInLine(const SearchHit& hit, const SearchPattern& pattern, const SearchScope& scope,
                             int64_t room);
  void ReplaceText(std::string& text, size_t at, size_t length, LineNo line);
  void ReportReplaced(int64_t made, int64_t not_made);
  void PaintHighlight(int index, LineNo n, int screen_row);

  SearchState search_;
  Highlight highlight_;
};

}  // namespace pelk::editor
