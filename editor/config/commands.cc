/*
 * Maps command numbers to their names through one table indexed by the Cmd value. The table must
 * follow the enum's order exactly, with an empty string at each number that runs no command.
 * Inserting or dropping an entry therefore shifts every later name onto the wrong command.
 */
#include "editor/config/commands.h"

#include <array>

namespace pelk::editor {

namespace {

// Index i holds the name of Cmd value i. The empty entries sit at the numbers of the Nothing
// values and at Prefix (127) and Unassigned (128). The array has kCommandCount slots, so the names
// end at ToggleSwap (162), followed by three blanks.
constexpr std::array<std::string_view, kCommandCount> kNames = {
    "BegFile", "BegLine", "BegScreen", "CursorDown", "CursorLeft",
    "CursorRight", "CursorUp", "EndFile", "EndLine", "EndScreen",
    "GotoBlockEnd", "GotoBlockBeg", "GotoLine", "HalfPageDown", "HalfPageUp",
    "RollDown", "RollUp", "MakeBotOfScreen", "MakeCtrOfScreen",
    "MakeTopOfScreen", "", "PageDown", "PageUp", "PrevPosition", "ScreenLeft",
    "ScreenRight", "ScrollDown", "ScrollUp", "WordLeft", "WordRight",
    "AddLine", "AlignLine", "Backspace", "DelCh", "DelLine", "DelLtWord",
    "DelRtWord", "DelToEol", "DupLine", "CopyCharAbove", "InsertChar",
    "InsertLine", "JoinLine", "Literal", "CReturn", "SplitLine", "UnKill",
    "AppendScrap", "Copy", "CopyBlock", "Cut", "DeleteBlock", "MarkCharacter",
    "GetScrap", "", "MarkBlockBegin", "MarkBlockEnd", "MarkLine", "MarkWord",
    "MoveBlock", "Paste", "ShiftLeft", "ShiftRight", "StoreScrap",
    "UnmarkBlock", "", "ChangeFilename", "EditFile", "Exit", "File",
    "ExitEdit", "GlobalExit", "GlobalFile", "GlobalQuit", "GlobalSave",
    "KillFile", "NextFile", "Quit", "PrevFile", "QuitNoSave", "ReadBlock", "",
    "SaveFile", "WriteBlock", "CloseWindow", "GrowWindow", "SplitWindow",
    "NextWindow", "OneWindow", "PrevWindow", "ShrinkWindow", "ZoomWindow",
    "MacroKey", "MacroRead", "MacroRecord", "MacroWrite", "PrintAll",
    "PrintBlock", "SendFormFeed", "SetPrintLeftMargin", "SetPrintPageLength",
    "SetPhysicalTabWidth", "SetCursorTabWidth", "TabLeft", "TabRight",
    "ToggleTabsOut", "ToggleTabsExpand", "Find", "FindReplace", "RepeatFind",
    "ToggleBackups", "ToggleEnterMatching", "ToggleIndent", "ToggleInsert",
    "ToggleWordwrap", "Dos", "ToggleBoxDraw", "ToggleBoxType", "Escape", "",
    "MainMenu", "MatchPairs", "Help", "SetRightMargin", "Shell",
    "UndoCursorline", "WrapPara", "", "", "ShowEntryScreen", "TypeFilename",
    "TypeDate", "TypeTime", "ExecuteScrap", "ToggleSmartTabs",
    "Toggle43Lines", "Set43Lines", "Set25Lines", "MarkStream", "MarkColumn",
    "OverlayBlock", "PasteOver", "Upper", "Lower", "Flip", "NextPara",
    "BegPara", "EndPara", "MacroPause", "FilenameChars", "WordChars", "Sort",
    "GotoColumn", "ResizeWindow", "CenterLine", "FillBlock", "MacroJumpFalse",
    "MacroJumpTrue", "MacroJump", "RepeatCmd", "SetPrintBottomMargin",
    "SetPrintTopMargin", "ToggleSwap", "", "", "",
};

}  // namespace

// A Cmd is one byte, so a value cast from a key-table or macro byte can reach 255. Indexes at or
// past 166 return an empty name instead of reading past the table.
std::string_view CommandName(Cmd cmd) {
  auto index = static_cast<size_t>(cmd);
  return index < kNames.size() ? kNames[index] : std::string_view();
}

}  // namespace pelk::editor
