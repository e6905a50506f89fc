// The default key table and two-key table.

#include "editor/config/config.h"
#include "editor/config/key_codes.h"

namespace pelk::editor {

namespace {

using namespace key;  // NOLINT: the table reads best with the key names bare

// One row of kSingleKeys. code is the index into the key table, and cmd is the command stored
// there, narrowed to a byte.
struct Binding {
  uint16_t code;
  Cmd cmd;
};

// Single keys. The Ctrl-letter keys of the prefix commands are bound to
// Cmd::Prefix; their second keys are in the two-key table below.
constexpr Binding kSingleKeys[] = {
    {kCtrlPgUp, Cmd::BegFile},        {kHome, Cmd::BegLine},
    {kCtrlHome, Cmd::BegScreen},      {kDown, Cmd::CursorDown},
    {Ctrl('X'), Cmd::CursorDown},     {kLeft, Cmd::CursorLeft},
    {Ctrl('S'), Cmd::CursorLeft},     {kRight, Cmd::CursorRight},
    {Ctrl('D'), Cmd::CursorRight},    {kUp, Cmd::CursorUp},
    {Ctrl('E'), Cmd::CursorUp},       {kCtrlPgDn, Cmd::EndFile},
    {kEnd, Cmd::EndLine},             {kCtrlEnd, Cmd::EndScreen},
    {Ctrl('J'), Cmd::GotoLine},       {kCtrlDown, Cmd::RollDown},
    {kCtrlUp, Cmd::RollUp},           {kShiftF5, Cmd::MakeCtrOfScreen},
    {kF5, Cmd::MakeTopOfScreen},      {kPgDn, Cmd::PageDown},
    {Ctrl('C'), Cmd::PageDown},       {kPgUp, Cmd::PageUp},
    {Ctrl('R'), Cmd::PageUp},         {kAltF5, Cmd::ScreenLeft},
    {kAltF6, Cmd::ScreenRight},       {Ctrl('Z'), Cmd::ScrollDown},
    {Ctrl('W'), Cmd::ScrollUp},       {kCtrlLeft, Cmd::WordLeft},
    {Ctrl('A'), Cmd::WordLeft},       {kCtrlRight, Cmd::WordRight},
    {Ctrl('F'), Cmd::WordRight},      {kF2, Cmd::AddLine},
    {kBackspace, Cmd::Backspace},     {Ctrl('H'), Cmd::Backspace},
    {kDel, Cmd::DelCh},               {Ctrl('G'), Cmd::DelCh},
    {kAltD, Cmd::DelLine},            {Ctrl('Y'), Cmd::DelLine},
    {kCtrlBackspace, Cmd::DelLtWord}, {Ctrl('T'), Cmd::DelRtWord},
    {kF6, Cmd::DelToEol},             {kF4, Cmd::DupLine},
    {Ctrl('_'), Cmd::CopyCharAbove},  {kAltF2, Cmd::InsertLine},
    {kAltJ, Cmd::JoinLine},           {Ctrl('P'), Cmd::Literal},
    {kEnter, Cmd::CReturn},           {kPadEnter, Cmd::CReturn},
    {kAltS, Cmd::SplitLine},          {Ctrl('N'), Cmd::SplitLine},
    {Ctrl('U'), Cmd::UnKill},         {kGreyPlus, Cmd::Copy},
    {kAltC, Cmd::CopyBlock},          {kGreyMinus, Cmd::Cut},
    {kAltG, Cmd::DeleteBlock},        {kAltA, Cmd::MarkCharacter},
    {kF7, Cmd::MarkBlockBegin},       {kF8, Cmd::MarkBlockEnd},
    {kAltL, Cmd::MarkLine},           {kAltM, Cmd::MoveBlock},
    {kGreyStar, Cmd::Paste},          {kShiftF7, Cmd::ShiftLeft},
    {kShiftF8, Cmd::ShiftRight},      {kAltU, Cmd::UnmarkBlock},
    {kAltO, Cmd::ChangeFilename},     {kAltE, Cmd::EditFile},
    {kAltX, Cmd::GlobalExit},         {kF3, Cmd::GlobalQuit},
    {kAltY, Cmd::GlobalSave},         {kAltN, Cmd::NextFile},
    {kAltR, Cmd::ReadBlock},          {kAltW, Cmd::WriteBlock},
    {kAltQ, Cmd::MacroKey},           {kAltP, Cmd::MacroKey},
    {kAltF, Cmd::MacroKey},           {kAltEquals, Cmd::MacroKey},
    {Ctrl(']'), Cmd::MacroKey},       {Ctrl('M'), Cmd::MacroRecord},
    {kShiftTab, Cmd::TabLeft},        {kTab, Cmd::TabRight},
    {Ctrl('I'), Cmd::TabRight},       {kAltI, Cmd::ToggleTabsOut},
    {kAltV, Cmd::ToggleTabsExpand},   {Ctrl('L'), Cmd::RepeatFind},
    {kIns, Cmd::ToggleInsert},        {Ctrl('V'), Cmd::ToggleInsert},
    {kAltF9, Cmd::Dos},               {kShiftF1, Cmd::ToggleBoxDraw},
    {kAltF1, Cmd::ToggleBoxType},     {kEsc, Cmd::Escape},
    {kAltF3, Cmd::MatchPairs},        {kF1, Cmd::Help},
    {kAltH, Cmd::Help},               {kF9, Cmd::Shell},
    {kAltB, Cmd::WrapPara},           {Ctrl('B'), Cmd::Prefix},
    {Ctrl('K'), Cmd::Prefix},         {Ctrl('O'), Cmd::Prefix},
    {Ctrl('Q'), Cmd::Prefix},         {kAltF10, Cmd::ShowEntryScreen},
    {kCtrlEnter, Cmd::ExecuteScrap},  {kPadCtrlEnter, Cmd::ExecuteScrap},
    {kCtrlF1, Cmd::Toggle43Lines},    {kAltK, Cmd::MarkColumn},
    {kAltZ, Cmd::OverlayBlock},       {kCtrlPrtSc, Cmd::PasteOver},
    {kAlt1, Cmd::Upper},              {kAlt2, Cmd::Lower},
    {kAlt3, Cmd::Flip},               {kShiftF3, Cmd::Sort},
};

// Builds one two-key record from letters. Both the prefix and every second key go through Ctrl, so
// Prefix('K', {{'D', Cmd::Exit}}) gives prefix 255 + 11 = 266 and the entry {259, Exit}. Because
// Ctrl masks the letter with 0x1F, a lower-case letter gives the same code as its capital.
TwoKeyRecord Prefix(char prefix, std::initializer_list<std::pair<char, Cmd>> pairs) {
  TwoKeyRecord record;
  record.prefix = Ctrl(prefix);
  // Entries are appended in the order of the list, so a lookup that stops at the first match
  // prefers the earlier one. Each command is stored as a byte, the same form the single-key table
  // uses.
  for (auto [second, cmd] : pairs) record.entries.push_back({Ctrl(second), static_cast<uint8_t>(cmd)});
  return record;
}

}  // namespace

// Every slot is first set to Unassigned, so any code absent from kSingleKeys, such as Alt-T (20),
// reads as Unassigned. Each binding then writes its command at its key code. The codes reach
// kPadCtrlEnter (303), so the table must have more slots than that.
KeyTable DefaultKeyTable() {
  KeyTable table;
  table.fill(static_cast<uint8_t>(Cmd::Unassigned));
  // The bindings are applied in array order, so a code listed twice would keep the later command.
  // Several commands have two rows, such as CursorDown on both Down and Ctrl-X, and each row fills
  // its own slot.
  for (const Binding& binding : kSingleKeys) table[binding.code] = static_cast<uint8_t>(binding.cmd);
  return table;
}

// There is one record per prefix letter, B, K, O and Q, matching the four Ctrl keys bound to
// Cmd::Prefix in kSingleKeys. Many commands here repeat a single-key binding so that each also has
// a Ctrl-letter path; for example BegFile is both Ctrl-PgUp and ^Q ^R. The pair ^Q ^Q gives
// RepeatCmd, which the help screen lists as "^QQ". A letter may serve as a second key under
// several prefixes, because each record is searched on its own: 'C' means Copy after ^B, CopyBlock
// after ^K, CloseWindow after ^O and EndFile after ^Q.
std::vector<TwoKeyRecord> DefaultTwoKeyTable() {
  return {
      // C, X, V and O stand in for grey +, grey -, grey * and Ctrl-PrtSc,
      // which many terminals cannot send.
      Prefix('B', {{'A', Cmd::AppendScrap}, {'L', Cmd::GetScrap}, {'S', Cmd::StoreScrap},
                   {'C', Cmd::Copy}, {'X', Cmd::Cut}, {'V', Cmd::Paste}, {'O', Cmd::PasteOver}}),
      Prefix('K', {{'C', Cmd::CopyBlock},      {'Y', Cmd::DeleteBlock},
                   {'B', Cmd::MarkBlockBegin}, {'K', Cmd::MarkBlockEnd},
                   {'T', Cmd::MarkWord},       {'V', Cmd::MoveBlock},
                   {'H', Cmd::UnmarkBlock},    {'F', Cmd::ChangeFilename},
                   {'E', Cmd::EditFile},       {'D', Cmd::Exit},
                   {'X', Cmd::File},           {'Z', Cmd::KillFile},
                   {'N', Cmd::NextFile},       {'Q', Cmd::Quit},
                   {'P', Cmd::PrevFile},       {'R', Cmd::ReadBlock},
                   {'S', Cmd::SaveFile},       {'W', Cmd::WriteBlock},
                   {'L', Cmd::FillBlock}}),
      Prefix('O', {{'C', Cmd::CloseWindow}, {'G', Cmd::GrowWindow},
                   {'H', Cmd::SplitWindow}, {'N', Cmd::NextWindow},
                   {'O', Cmd::OneWindow},   {'P', Cmd::PrevWindow},
                   {'S', Cmd::ShrinkWindow}, {'Z', Cmd::ZoomWindow},
                   {'L', Cmd::SetPrintLeftMargin}, {'W', Cmd::ToggleWordwrap},
                   {'R', Cmd::SetRightMargin}, {'T', Cmd::CenterLine}}),
      Prefix('Q', {{'R', Cmd::BegFile},      {'S', Cmd::BegLine},
                   {'E', Cmd::BegScreen},    {'C', Cmd::EndFile},
                   {'D', Cmd::EndLine},      {'X', Cmd::EndScreen},
                   {'K', Cmd::GotoBlockEnd}, {'B', Cmd::GotoBlockBeg},
                   {'P', Cmd::PrevPosition}, {'Y', Cmd::DelToEol},
                   {'F', Cmd::Find},         {'A', Cmd::FindReplace},
                   {'I', Cmd::ToggleIndent}, {'L', Cmd::UndoCursorline},
                   {'T', Cmd::ToggleSmartTabs}, {'Q', Cmd::RepeatCmd},
                   // A terminal sends Ctrl-M as Enter, and the macro files
                   // have no keys of their own.
                   {'M', Cmd::MacroRecord}, {'G', Cmd::MacroRead}, {'W', Cmd::MacroWrite}}),
  };
}

}  // namespace pelk::editor
