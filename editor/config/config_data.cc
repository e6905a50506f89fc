// The larger tables of the built-in configuration: built-in macros, the
// help screen, the menus and the box-drawing characters.

#include <string>

#include "editor/config/config.h"
#include "editor/config/key_codes.h"

namespace pelk::editor {

namespace {

// Turns a command into the byte stored in macro bodies.
constexpr uint8_t C(Cmd cmd) { return static_cast<uint8_t>(cmd); }

// Room kept for the built-in macro records; the rest is filled with 255.
constexpr size_t kBuiltinMacroArea = 256;

// Appends one macro record: the body length and the key code, each as two little-endian bytes,
// then the body. For example, a three-byte body gives 3, 0, the key code's low byte, its high
// byte, then the three bytes.
void AddMacro(std::vector<uint8_t>& out, uint16_t key_code, std::initializer_list<uint8_t> body) {
  auto length = static_cast<uint16_t>(body.size());
  out.insert(out.end(), {static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8),
                         static_cast<uint8_t>(key_code & 0xFF), static_cast<uint8_t>(key_code >> 8)});
  out.insert(out.end(), body);
}

// --- Help screen -----------------------------------------------------------

constexpr int kHelpCols = 80;
constexpr int kHelpRows = 25;
// Per group, in 1-based screen columns: the box's left edge, the item names one column inside it,
// and the key column. The third box spans columns 58 to 79 at kBoxWidth 22.
constexpr int kGroupBoxCols[3] = {2, 30, 58};
constexpr int kGroupNameCols[3] = {3, 31, 59};
constexpr int kGroupKeyCols[3] = {18, 48, 74};
constexpr int kBoxWidth = 22;

struct HelpItem {
  const char* name;
  const char* keys;
};
struct HelpGroup {
  const char* title;
  std::initializer_list<HelpItem> items;
};

// Writes text from the 1-based column col and drops whatever would pass the end of the line, so
// the line never grows.
void PutText(std::string& line, int col, std::string_view text) {
  for (size_t i = 0; i < text.size() && col - 1 + i < line.size(); ++i) line[col - 1 + i] = text[i];
}

// Draws a three-row box whose top edge is on the 1-based row top, then the title row, then the
// bottom edge. The title is centred in the 20 inner columns; "Toggles" (7 characters) starts (20 -
// 7) / 2 = 6 blanks in.
void PutGroupBox(std::vector<std::string>& rows, int top, int col, std::string_view title) {
  std::string horizontal(kBoxWidth - 2, '\xC4');
  PutText(rows[top - 1], col, "\xDA" + horizontal + "\xBF");
  std::string middle(kBoxWidth - 2, ' ');
  middle.replace((middle.size() - title.size()) / 2, title.size(), title);
  PutText(rows[top], col, "\xB3" + middle + "\xB3");
  PutText(rows[top + 1], col, "\xC0" + horizontal + "\xD9");
}

// Items start three rows below the box's top, one per row. Upper boxes at row 3 put eight items on
// rows 6 to 13. Lower boxes at row 14 put nine items on rows 17 to 25, the last of kHelpRows, so a
// longer group would index past rows.
void PutGroups(std::vector<std::string>& rows, int box_row, const HelpGroup (&groups)[3]) {
  for (int g = 0; g < 3; ++g) {
    PutGroupBox(rows, box_row, kGroupBoxCols[g], groups[g].title);
    int row = box_row + 3;
    for (const HelpItem& item : groups[g].items) {
      PutText(rows[row - 1], kGroupNameCols[g], item.name);
      PutText(rows[row - 1], kGroupKeyCols[g], item.keys);
      ++row;
    }
  }
}

// Lays out the help screen on a 25 by 80 grid of blanks; DefaultHelpText then compresses it.
std::vector<std::string> HelpLines() {
  std::vector<std::string> rows(kHelpRows, std::string(kHelpCols, ' '));
  PutText(rows[0], 1, "<Esc> for Menus - Selected Drabo Commands By Function - Press Any Key to Return");
  PutText(rows[1], 16, "# = <Shift>     @ = <Alt>     ^ = <Ctrl>");
  const HelpGroup upper[3] = {
      {"Cursor Movement", {{"GotoBlockBeg", "^QB"}, {"GotoBlockEnd", "^QK"}, {"GotoLine", "^J"},
                           {"PrevPosition", "^QP"}, {"ScreenLeft", "@F5"}, {"ScreenRight", "@F6"},
                           {"ScrollUp", "^W"}, {"ScrollDown", "^Z"}}},
      {"Toggles", {{"ToggleBoxDraw", "#F1"}, {"ToggleBoxType", "@F1"}, {"ToggleIndent", "^QI"},
                   {"ToggleSmartTabs", "^QT"}, {"ToggleTabsExpand", "@V"}, {"ToggleTabsOut", "@I"},
                   {"ToggleWordwrap", "^OW"}, {"43/50 line mode", "^F1"}}},
      {"Block/Scrap Buffer", {{"MarkLine", "@L"}, {"MarkColumn", "@K"}, {"MarkCharacter", "@A"},
                              {"Cut", "grey -"}, {"Copy", "grey +"}, {"Paste", "grey *"},
                              {"PasteOver", "^PrtSc"}, {"UnmarkBlock", "@U"}}},
  };
  const HelpGroup lower[3] = {
      {"File", {{"ChangeFilename", "@O"}, {"EditFile", "@E"}, {"Exit", "^KD"}, {"GlobalExit", "@X"},
                {"GlobalSave", "@Y"}, {"NextFile", "@N"}, {"ReadBlock", "@R"}, {"WriteBlock", "@W"},
                {"SaveFile", "^KS"}}},
      {"Editing", {{"AddLine", "F2"}, {"DelLine", "@D"}, {"DelToEol", "F6"}, {"DelRtWord", "^T"},
                   {"DupLine", "F4"}, {"JoinLine", "@J"}, {"Literal", "^P"}, {"SplitLine", "@S"},
                   {"UnKill", "^U"}}},
      {"Other", {{"CenterLine", "^OT"}, {"Upper", "@1"}, {"Lower", "@2"}, {"Flip", "@3"},
                 {"Dos Shell", "F9"}, {"Sort", "#F3"}, {"UndoCursorline", "^QL"}, {"WrapPara", "@B"},
                 {"RepeatCmd", "^QQ"}}},
  };
  PutGroups(rows, 3, upper);
  PutGroups(rows, 14, lower);
  // Cuts trailing blanks so they are not stored. On an all-blank row find_last_not_of gives npos,
  // and npos + 1 wraps to 0, which empties the row.
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

// --- Box drawing ---------------------------------------------------------

// Arm bits: single left, up, down, right; then the same four doubled.
constexpr uint8_t L = 1, U = 2, D = 4, R = 8, DL = 16, DU = 32, DD = 64, DR = 128;

// Swaps each left/right and up/down pair, single and double alike, keeping every bit outside the
// pair. For example, D | R (12) becomes U | L (3), and DL | DD (80) becomes DR | DU (160).
constexpr uint8_t Mirror(uint8_t mask) {
  auto swap = [&](uint8_t a, uint8_t b) -> uint8_t {
    uint8_t out = mask & static_cast<uint8_t>(~(a | b));
    if (mask & a) out |= b;
    if (mask & b) out |= a;
    return out;
  };
  mask = swap(L, R);
  mask = swap(U, D);
  mask = swap(DL, DR);
  mask = swap(DU, DD);
  return mask;
}

}  // namespace

// The five records come to 42 bytes (4 header bytes plus each body), and the rest of the 256 is
// filled with 255s. resize would also cut off records that grew past kBuiltinMacroArea.
std::vector<uint8_t> DefaultBuiltinMacros() {
  std::vector<uint8_t> out;
  // FilenameChars before MarkWord lets the marked word take in the path characters of the
  // file-name set. WordChars switches back before EditFile gets the pasted name.
  AddMacro(out, key::Ctrl(']'),
           {C(Cmd::FilenameChars), C(Cmd::MarkWord), C(Cmd::Copy), C(Cmd::WordChars),
            C(Cmd::EditFile), C(Cmd::Paste), C(Cmd::CReturn)});
  // InsertChar is followed by the character to type, here the letter that answers MainMenu.
  AddMacro(out, key::kAltF, {C(Cmd::MainMenu), C(Cmd::InsertChar), 'f'});
  AddMacro(out, key::kAltP, {C(Cmd::MainMenu), C(Cmd::InsertChar), 'p'});
  AddMacro(out, key::kAltQ, {C(Cmd::MainMenu), C(Cmd::InsertChar), 'q'});
  AddMacro(out, key::kAltEquals,
           {C(Cmd::MarkWord), C(Cmd::Copy), C(Cmd::Find), C(Cmd::Paste), C(Cmd::CReturn),
            C(Cmd::CReturn)});
  out.resize(kBuiltinMacroArea, 255);
  return out;
}

std::vector<uint8_t> DefaultHelpText() { return CompressHelp(HelpLines()); }

// Each title starts three columns after the previous one ends, and its width equals its length:
// File is at 2 with width 4, so Window is at 2 + 4 + 3 = 9. hot_letters lists each entry's capital
// letter in entry order, so adding or reordering an entry means updating that string too.
std::vector<PullDownMenu> DefaultMenus() {
  return {
      {"File", 2, 4, "LFSQNPRCWGD",
       {{"Load", Cmd::EditFile}, {"File", Cmd::File}, {"Save", Cmd::SaveFile},
        {"Quitfile", Cmd::Quit}, {"Next", Cmd::NextFile}, {"Prev", Cmd::PrevFile},
        {"Read", Cmd::ReadBlock}, {"Changename", Cmd::ChangeFilename},
        {"Writeblock", Cmd::WriteBlock}, {"Globalfile", Cmd::GlobalFile}, {"Dos", Cmd::Dos}}},
      {"Window", 9, 6, "CSNOPZR",
       {{"Close", Cmd::CloseWindow}, {"Split", Cmd::SplitWindow}, {"Next", Cmd::NextWindow},
        {"One", Cmd::OneWindow}, {"Prev", Cmd::PrevWindow}, {"Zoom", Cmd::ZoomWindow},
        {"Resize", Cmd::ResizeWindow}}},
      {"Block", 18, 5, "LCKOUPADN",
       {{"mark Line", Cmd::MarkLine}, {"mark Character", Cmd::MarkStream},
        {"mark Kolumn", Cmd::MarkColumn}, {"cOpy", Cmd::Copy}, {"cUt", Cmd::Cut},
        {"Paste", Cmd::Paste}, {"pAsteover", Cmd::PasteOver}, {"Delete", Cmd::DeleteBlock},
        {"uNmark", Cmd::UnmarkBlock}}},
      {"Search", 26, 6, "FRA",
       {{"Find", Cmd::Find}, {"Replace", Cmd::FindReplace}, {"Again", Cmd::RepeatFind}}},
      {"Print", 35, 5, "ABFLPTO",
       {{"print All", Cmd::PrintAll}, {"print Block", Cmd::PrintBlock},
        {"send Formfeed", Cmd::SendFormFeed}, {"set print Left margin", Cmd::SetPrintLeftMargin},
        {"set print Page length", Cmd::SetPrintPageLength},
        {"set print Top margin", Cmd::SetPrintTopMargin},
        {"set print bOttom margin", Cmd::SetPrintBottomMargin}}},
      {"Macro", 43, 5, "MRW",
       {{"Macro record", Cmd::MacroRecord}, {"Read macro", Cmd::MacroRead},
        {"Write macro", Cmd::MacroWrite}}},
      {"Editing", 51, 7, "ADIJS",
       {{"Addline", Cmd::AddLine}, {"Deleteline", Cmd::DelLine}, {"Insertline", Cmd::InsertLine},
        {"Joinline", Cmd::JoinLine}, {"Splitline", Cmd::SplitLine}}},
      {"Other", 61, 5, "AIWPCRBES",
       {{"set Autoindent off", Cmd::ToggleIndent}, {"set Insert off", Cmd::ToggleInsert},
        {"set Wordwrap off", Cmd::ToggleWordwrap}, {"set Ptabwidth", Cmd::SetPhysicalTabWidth},
        {"set Ctabwidth", Cmd::SetCursorTabWidth}, {"set Right margin", Cmd::SetRightMargin},
        {"set Backups off", Cmd::ToggleBackups}, {"set Enter matching off", Cmd::ToggleEnterMatching},
        {"set Swap off", Cmd::ToggleSwap}}},
      {"Quit", 69, 4, "QE", {{"Quit all files", Cmd::GlobalQuit}, {"Exit all files", Cmd::GlobalExit}}},
  };
}

// Eleven characters for each style: single, double horizontal, double vertical, double. Only the
// character and its arm mask are written by hand; mirrored comes from Mirror. Some bytes appear in
// more than one style with the same mask.
std::vector<BoxChar> DefaultBoxChars() {
  constexpr std::pair<uint8_t, uint8_t> kChars[] = {
      // single
      {0xB3, U | D}, {0xC4, L | R}, {0xDA, D | R}, {0xBF, L | D}, {0xC0, U | R}, {0xD9, L | U},
      {0xC5, L | U | D | R}, {0xC2, L | D | R}, {0xC1, L | U | R}, {0xB4, L | U | D}, {0xC3, U | D | R},
      // double horizontal
      {0xCD, DL | DR}, {0xD5, D | DR}, {0xB8, DL | D}, {0xD4, U | DR}, {0xBE, DL | U},
      {0xD8, DL | DR | U | D}, {0xD1, DL | DR | D}, {0xCF, DL | DR | U}, {0xB5, DL | U | D},
      {0xC6, U | D | DR}, {0xB3, U | D},
      // double vertical
      {0xBA, DU | DD}, {0xD6, DD | R}, {0xB7, L | DD}, {0xD3, DU | R}, {0xBD, L | DU},
      {0xD7, L | R | DU | DD}, {0xD2, L | R | DD}, {0xD0, L | R | DU}, {0xB6, L | DU | DD},
      {0xC7, DU | DD | R}, {0xC4, L | R},
      // double
      {0xCD, DL | DR}, {0xC9, DD | DR}, {0xBB, DL | DD}, {0xC8, DU | DR}, {0xBC, DL | DU},
      {0xCE, DL | DU | DD | DR}, {0xCB, DL | DD | DR}, {0xCA, DL | DU | DR}, {0xB9, DL | DU | DD},
      {0xCC, DU | DD | DR}, {0xBA, DU | DD},
  };
  std::vector<BoxChar> out;
  for (auto [ch, mask] : kChars) out.push_back({ch, mask, Mirror(mask)});
  return out;
}

}  // namespace pelk::editor
