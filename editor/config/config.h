#pragma once
// The editor's built-in configuration: every default the editor has, in one
// block of data. Every part of the editor reads its settings here; the
// toggle commands change the copy in memory for the current run and nothing
// is ever written back.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/config/commands.h"

namespace pelk::editor {

/// Key codes 0..303 (see key_codes.h).
inline constexpr int kKeyCodeCount = 304;

/// One command byte per key code. `Cmd::Unassigned` (128) means no command
/// (a key code of 288 or above then inserts its character); `Cmd::Prefix`
/// (127) marks the first key of a two-key command.
using KeyTable = std::array<uint8_t, kKeyCodeCount>;

/// One prefix key's second keys. Second keys are stored as the key code of
/// the control character (Ctrl-D is 259), so "d", "D" and Ctrl-D all match.
struct TwoKeyRecord {
  uint16_t prefix = 0;
  std::vector<std::pair<uint16_t, uint8_t>> entries;  ///< (second key, command)
};

/// A 256-bit character set: bit i of byte i/8 for character code i.
struct CharSet {
  std::array<uint8_t, 32> bits{};
  bool Has(uint8_t ch) const { return bits[ch >> 3] >> (ch & 7) & 1; }
  void Add(uint8_t ch) { bits[ch >> 3] |= static_cast<uint8_t>(1 << (ch & 7)); }
  friend bool operator==(const CharSet&, const CharSet&) = default;
};

/// A row of the per-extension tab table. An empty extension ends the table.
struct ExtensionTabs {
  std::string extension;  ///< with the dot, at most 4 characters
  uint16_t physical = 8;
  uint16_t cursor = 8;
};

/// The menu bar titles and their pull-down menus.
struct MenuEntry {
  std::string text;  ///< the capital letter inside is the hot letter
  Cmd command;
};
struct PullDownMenu {
  std::string title;
  int column = 1;  ///< 1-based screen column of the title
  int width = 0;   ///< width of the title
  std::string hot_letters;
  std::vector<MenuEntry> entries;
};

/// One line-drawing character of code page 437 with the arms it has.
/// Bits 0-3: single arm left, up, down, right; bits 4-7: double arms.
struct BoxChar {
  uint8_t ch;
  uint8_t mask;
  uint8_t mirrored;  ///< left/right and up/down swapped
};

struct Config {
  // Colours: the low byte is a DOS attribute (background * 16 + foreground).
  uint16_t BlockColor = 0x1F;
  uint16_t ErrorColor = 0x4E;
  uint16_t TextColor = 0x07;
  uint16_t StatusColor = 0x1B;
  uint16_t CursorLineColor = 0x0F;
  uint16_t ReservedColor = 0x1F;
  uint16_t MessageColor = 0x1F;
  uint16_t BoxColor = 0x1B;
  uint16_t HighlightColor = 0x1F;
  uint16_t MenuColor = 0x1B;
  uint16_t MenuSelectColor = 0x4E;
  uint16_t EofColor = 0x1F;
  uint16_t HelpColor = 0x1B;

  // Numbers.
  uint16_t PhysicalTabWidth = 8;
  uint16_t CursorTabWidth = 8;
  uint16_t RightMargin = 78;  ///< 1..500
  uint16_t KillBufferLines = 30;
  uint16_t ShellReserve = 0;  ///< 16-byte paragraphs kept free of the arena
  uint16_t PrintLeftMargin = 0;
  uint16_t PrintPageLength = 55;
  uint8_t HorizontalStep = 1;
  uint8_t AltKeyScan = 0;
  uint8_t StatusLinePosition = 0;  ///< 0 top, 1 bottom, else none
  uint16_t PrintTopMargin = 0;
  uint16_t PrintBottomMargin = 0;
  uint16_t MacroTableSize = 2048;
  uint16_t StackSize = 2048;
  /// Bytes of the text arena asked of the host: a lazily committed mapping,
  /// so only what the text uses costs memory.
  uint64_t ArenaBytes = uint64_t{2} << 30;

  // Switches.
  bool SnowCheck = true;
  bool StripTrailingSpaces = true;
  bool FrameScreen = false;
  bool SaveEntryScreen = true;
  bool Backups = true;
  bool WordWrap = true;
  bool InsertMode = true;
  bool AutoIndent = true;
  bool LoadAllWildcardsCmdLine = true;
  bool LoadAllWildcardsPrompt = false;
  bool EnterMatching = false;
  bool CMode = true;
  bool SplitAsksFile = false;
  bool CloseWindowWithFile = true;
  bool ShowEofMarker = true;
  bool PasteLineAtCursor = false;
  bool EnterNoSplit = false;
  bool PromptAfterLastFile = true;
  bool DelJoinsLines = true;
  bool DetectEgaVga = true;
  bool FormFeedAfterPrint = true;
  bool EscapeOpensMenu = true;
  bool TabsExpand = true;
  bool CursorShapes = true;
  bool EnhancedKeyboard = true;
  bool CopyLineWithoutBlock = false;
  bool SmartTabs = false;
  bool TabsOut = false;
  bool IndentFromLineAbove = true;
  bool BlockCursor = false;
  uint8_t SwapMode = 0;  ///< 0 none, 1 swap file, 2 EMS then file
  bool ErrorBeep = true;
  bool RestoreDirectory = true;
  bool ShellPromptTag = false;
  bool TabShiftsBlock = true;

  // Characters and strings.
  char StatusFill = ' ';
  char SwapDrive = 'C';
  std::string BracketOpeners = "([\"{";
  std::string BracketClosers = ")]\"}";
  std::string FindOptions = "I";
  std::string FindReplaceOptions;
  std::vector<std::string> DefaultExtensions = {".txt", ".pas", ".inc", ".asm", ".h", ".doc"};
  std::vector<ExtensionTabs> ExtensionTable = {
      {".c", 4, 4}, {".pas", 2, 2}, {".inc", 2, 2}, {".asm", 8, 8}, {".h", 8, 8}, {".doc", 8, 8}};
  std::string BackupExtension = ".bak";
  uint8_t OverwriteCursorSize = 1;
  uint8_t InsertCursorSize = 4;
  std::vector<std::string> CModeExtensions = {".c", ".h", ".cpp", ".hpp", ".cxx", ".hxx"};

  // Word-character sets: the one in use, the normal one, the file-name one.
  CharSet WordCharsInUse;
  CharSet NormalWordChars;
  CharSet FilenameWordChars;

  // Keys, macros, help, menus, box drawing.
  KeyTable Keys{};
  std::vector<TwoKeyRecord> TwoKeys;
  std::vector<uint8_t> BuiltinMacros;  ///< macro records, then 255s
  std::vector<uint8_t> HelpText;       ///< compressed help lines
  std::vector<PullDownMenu> Menus;
  std::vector<BoxChar> BoxChars;
  std::array<uint8_t, 4> BoxStyleChars{};  ///< ┼ ╪ ╫ ╬
  std::vector<std::string> BoxStyleMenu;  ///< the "Box Style" entries
  std::string BoxStyleHotLetters;
};

/// The configuration the editor starts with.
Config DefaultConfig();

// Parts of the default block, each built next to the table it holds.
KeyTable DefaultKeyTable();
std::vector<TwoKeyRecord> DefaultTwoKeyTable();
std::vector<uint8_t> DefaultBuiltinMacros();
std::vector<uint8_t> DefaultHelpText();
std::vector<PullDownMenu> DefaultMenus();
std::vector<BoxChar> DefaultBoxChars();

/// Compresses help lines: blanks and runs of a byte become 255-escapes, each
/// line ends with a zero byte and an empty line ends the list.
std::vector<uint8_t> CompressHelp(const std::vector<std::string>& lines);
/// The inverse of CompressHelp.
std::vector<std::string> ExpandHelp(const std::vector<uint8_t>& data);

/// Looks up the tab widths of a file name's extension (case-insensitive);
/// false when the table has no row for it.
bool ExtensionTabWidths(const Config& config, std::string_view name, ExtensionTabs* out);
/// True when the name's extension is one of the C-mode extensions.
bool IsCModeName(const Config& config, std::string_view name);
/// The extension of a file name with its dot ("" when none).
std::string_view FileExtension(std::string_view name);

}  // namespace pelk::editor
