/*
 * Declares the editor's command numbers as a one-byte enum that spells out every value, the size
 * of the command table, and the name lookup built on them. The numbers run from 0 to 165 without
 * gaps, so kCommandCount is one past the last value and is also the length of the name table.
 */
#pragma once
// The editor's command numbers. They are stored in the key table, in
// keyboard macros and in macro files, so every value is fixed for good.

#include <cstdint>
#include <string_view>

namespace pelk::editor {

// Each enumerator carries its own number, so moving lines around changes nothing. Renumbering one
// would reinterpret stored key tables and macros, though. A new command needs a matching name at
// the same index in the name table.
enum class Cmd : uint8_t {
  BegFile = 0, BegLine = 1, BegScreen = 2, CursorDown = 3, CursorLeft = 4,
  CursorRight = 5, CursorUp = 6, EndFile = 7, EndLine = 8, EndScreen = 9,
  GotoBlockEnd = 10, GotoBlockBeg = 11, GotoLine = 12, HalfPageDown = 13,
  HalfPageUp = 14, RollDown = 15, RollUp = 16, MakeBotOfScreen = 17,
  // The NothingNN values keep their numbers taken so that the commands after them keep theirs.
  // Their names are empty.
  MakeCtrOfScreen = 18, MakeTopOfScreen = 19, Nothing20 = 20, PageDown = 21,
  PageUp = 22, PrevPosition = 23, ScreenLeft = 24, ScreenRight = 25,
  ScrollDown = 26, ScrollUp = 27, WordLeft = 28, WordRight = 29,
  AddLine = 30, AlignLine = 31, Backspace = 32, DelCh = 33, DelLine = 34,
  DelLtWord = 35, DelRtWord = 36, DelToEol = 37, DupLine = 38,
  CopyCharAbove = 39, InsertChar = 40, InsertLine = 41, JoinLine = 42,
  Literal = 43, CReturn = 44, SplitLine = 45, UnKill = 46, AppendScrap = 47,
  Copy = 48, CopyBlock = 49, Cut = 50, DeleteBlock = 51, MarkCharacter = 52,
  GetScrap = 53, Nothing54 = 54, MarkBlockBegin = 55, MarkBlockEnd = 56,
  MarkLine = 57, MarkWord = 58, MoveBlock = 59, Paste = 60, ShiftLeft = 61,
  ShiftRight = 62, StoreScrap = 63, UnmarkBlock = 64, Nothing65 = 65,
  ChangeFilename = 66, EditFile = 67, Exit = 68, File = 69, ExitEdit = 70,
  GlobalExit = 71, GlobalFile = 72, GlobalQuit = 73, GlobalSave = 74,
  KillFile = 75, NextFile = 76, Quit = 77, PrevFile = 78, QuitNoSave = 79,
  ReadBlock = 80, Nothing81 = 81, SaveFile = 82, WriteBlock = 83,
  CloseWindow = 84, GrowWindow = 85, SplitWindow = 86, NextWindow = 87,
  OneWindow = 88, PrevWindow = 89, ShrinkWindow = 90, ZoomWindow = 91,
  MacroKey = 92, MacroRead = 93, MacroRecord = 94, MacroWrite = 95,
  PrintAll = 96, PrintBlock = 97, SendFormFeed = 98, SetPrintLeftMargin = 99,
  SetPrintPageLength = 100, SetPhysicalTabWidth = 101,
  SetCursorTabWidth = 102, TabLeft = 103, TabRight = 104,
  ToggleTabsOut = 105, ToggleTabsExpand = 106, Find = 107, FindReplace = 108,
  RepeatFind = 109, ToggleBackups = 110, ToggleEnterMatching = 111,
  ToggleIndent = 112, ToggleInsert = 113, ToggleWordwrap = 114, Dos = 115,
  ToggleBoxDraw = 116, ToggleBoxType = 117, Escape = 118, Nothing119 = 119,
  MainMenu = 120, MatchPairs = 121, Help = 122, SetRightMargin = 123,
  // Prefix and Unassigned are markers stored in the key table rather than commands. 127 marks the
  // first key of a two-key command, and 128 marks a key with no command.
  Shell = 124, UndoCursorline = 125, WrapPara = 126, Prefix = 127,
  Unassigned = 128, ShowEntryScreen = 129, TypeFilename = 130,
  TypeDate = 131, TypeTime = 132, ExecuteScrap = 133, ToggleSmartTabs = 134,
  Toggle43Lines = 135, Set43Lines = 136, Set25Lines = 137, MarkStream = 138,
  MarkColumn = 139, OverlayBlock = 140, PasteOver = 141, Upper = 142,
  Lower = 143, Flip = 144, NextPara = 145, BegPara = 146, EndPara = 147,
  MacroPause = 148, FilenameChars = 149, WordChars = 150, Sort = 151,
  GotoColumn = 152, ResizeWindow = 153, CenterLine = 154, FillBlock = 155,
  MacroJumpFalse = 156, MacroJumpTrue = 157, MacroJump = 158,
  RepeatCmd = 159, SetPrintBottomMargin = 160, SetPrintTopMargin = 161,
  ToggleSwap = 162, Nothing163 = 163, Nothing164 = 164, Nothing165 = 165,
};

/// Entries of the command table.
inline constexpr int kCommandCount = 166;

/// The command's name as the help screen and the menus know it ("" for the
/// numbers that do nothing).
std::string_view CommandName(Cmd cmd);

}  // namespace pelk::editor
