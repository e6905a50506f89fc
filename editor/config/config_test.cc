/*
 * Checks the default configuration and the key decoding. DefaultConfig supplies the extension tab
 * rows, the single-key and two-key command tables, the word-character sets and the compressed help
 * text, and each is read back through the lookup the editor uses. NormaliseKey and KeyWordOf are
 * tested as a pair on raw key words.
 */
#include "editor/config/config.h"

#include <gtest/gtest.h>

#include "editor/config/key_codes.h"

namespace pelk::editor {
namespace {

// Only the extension of the last path component counts, in any letter case: "/dir.pas/readme" has
// none and is not found, and "noext" has no dot at all, while "x.Asm" finds the row whose physical
// width is 8.
TEST(Config, ExtensionTableIgnoresCase) {
  Config config = DefaultConfig();
  struct Case {
    const char* name;
    bool found;
    int physical;
  } cases[] = {
      {"prog.PAS", true, 2}, {"/a/b/x.c", true, 4}, {"x.Asm", true, 8},
      {"notes.txt", false, 0}, {"/dir.pas/readme", false, 0}, {"noext", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExtensionTabs row;
    // ASSERT ends the case on a wrong found flag, so row is read only when the lookup says it
    // filled it.
    ASSERT_EQ(ExtensionTabWidths(config, c.name, &row), c.found);
    if (c.found) {
      EXPECT_EQ(row.physical, c.physical);
    }
  }
  EXPECT_TRUE(IsCModeName(config, "main.CPP"));
  EXPECT_FALSE(IsCModeName(config, "main.pas"));
}

TEST(Config, KeyTablesHoldTheDefaultBindings) {
  Config config = DefaultConfig();
  // Keys is indexed by key code: F3 is 61 and Ctrl('K') is 255 + 11 = 266, while Alt-T (20), bound
  // by no single-key entry, keeps the Unassigned fill.
  EXPECT_EQ(config.Keys[key::kF3], static_cast<uint8_t>(Cmd::GlobalQuit));
  EXPECT_EQ(config.Keys[key::kShiftTab], static_cast<uint8_t>(Cmd::TabLeft));
  EXPECT_EQ(config.Keys[key::Ctrl('K')], static_cast<uint8_t>(Cmd::Prefix));
  EXPECT_EQ(config.Keys[key::kAltT], static_cast<uint8_t>(Cmd::Unassigned));
  bool found_exit = false;
  // Second keys are stored as Ctrl codes as well, so ^K ^D is found as prefix 266 with second key
  // 255 + 4 = 259.
  for (const TwoKeyRecord& record : config.TwoKeys) {
    if (record.prefix != key::Ctrl('K')) continue;
    for (auto [second, cmd] : record.entries) {
      if (second == key::Ctrl('D')) found_exit = cmd == static_cast<uint8_t>(Cmd::Exit);
    }
  }
  EXPECT_TRUE(found_exit);
}

TEST(Config, WordSets) {
  Config config = DefaultConfig();
  EXPECT_TRUE(config.WordCharsInUse.Has('_'));
  EXPECT_FALSE(config.WordCharsInUse.Has('-'));
  EXPECT_TRUE(config.FilenameWordChars.Has('-'));
  EXPECT_TRUE(config.FilenameWordChars.Has('\\'));
  EXPECT_FALSE(config.FilenameWordChars.Has(' '));
  EXPECT_FALSE(config.FilenameWordChars.Has('"'));
}

TEST(Config, HelpTextRoundTripsThroughCompression) {
  std::vector<std::string> lines = {"a     b", "xxxxxxxx", std::string("\xFF\x00z", 3), "", "end"};
  // An empty line comes back as a single space, while the line holding 0xFF and a NUL byte comes
  // back byte for byte.
  EXPECT_EQ(ExpandHelp(CompressHelp(lines)),
            (std::vector<std::string>{"a     b", "xxxxxxxx", std::string("\xFF\x00z", 3), " ", "end"}));
  std::vector<std::string> help = ExpandHelp(DefaultConfig().HelpText);
  ASSERT_EQ(help.size(), 25u);
  EXPECT_EQ(help[0], "<Esc> for Menus - Selected Drabo Commands By Function - Press Any Key to Return");
  EXPECT_EQ(help[1].substr(15), "# = <Shift>     @ = <Alt>     ^ = <Ctrl>");
  EXPECT_EQ(help[24].substr(58, 9), "RepeatCmd");
  EXPECT_EQ(help[24].substr(73), "^QQ");
}

TEST(KeyCodes, NormalisesBiosKeyWords) {
  using console::KeyWord;
  struct Case {
    uint16_t word;
    bool is_char;
    uint16_t code;
  } cases[] = {
      {0x3D00, false, key::kF3},          {0x250B, false, key::Ctrl('K')},
      {0x1C0D, false, key::kEnter},       {0x011B, false, key::kEsc},
      {0x0F00, false, key::kShiftTab},    {0x0E08, false, key::kBackspace},
      {0x2308, false, key::Ctrl('H')},    {0x0C1F, false, 286},
      {0x48E0, false, key::kUp},          {0x1E61, true, 0},
      {0x352F, false, key::kSlash},       {0x0007, true, 0},  // Alt+keypad: a character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // With alt_key_scan 0, a word whose scan byte is 0 inserts its character, as 0x0007 does.
    // 0x48E0 drops the 0xE0 prefix and gives its scan, 72 = kUp. 0x2308 carries the same character
    // as the Backspace word 0x0E08 but is not that word, so it falls to 255 + 8 = Ctrl('H').
    KeyInput in = NormaliseKey(KeyWord(c.word), 0, true);
    EXPECT_EQ(in.is_char, c.is_char);
    if (!c.is_char) {
      EXPECT_EQ(in.code, c.code);
      // Every decoded key code must encode back to a word that decodes to the same code.
      EXPECT_EQ(NormaliseKey(KeyWordOf(in.code), 0, true).code, in.code);
    }
  }
}

}  // namespace
}  // namespace pelk::editor
