/*
 * Tests KeyDecoder by feeding it byte strings the way a terminal sends them, then checking the
 * event, report and consumed bytes of each decoded input; the last test checks KeyName on a few
 * key words. Most tests go through DecodeAll and ExpectKey. DecodeAll feeds one whole read and
 * drains the decoder, first normally and then with a forced decision. ExpectKey demands exactly
 * one key word that covers every fed byte. The waiting tests call Feed, Next and Pending directly,
 * one piece at a time. Expected words follow the BIOS layout: scan code in the high byte,
 * character in the low byte.
 */
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include "platform/console/key_names.h"

namespace pelk::console {
namespace {

// One expectation: `what` labels failure traces, `bytes` is the whole input of one read, and
// `word` is the key word it must decode to.
struct KeyCase {
  const char* what;
  std::string bytes;
  uint16_t word;
};

// Decodes all of `bytes` as they arrive in one read, deciding a trailing
// lone ESC as the terminal backend does once nothing more comes.
std::vector<DecodedInput> DecodeAll(std::string_view bytes, std::vector<KeyString> table = {}) {
  KeyDecoder decoder(std::move(table));
  decoder.Feed(bytes);
  std::vector<DecodedInput> out;
  while (auto input = decoder.Next()) out.push_back(*input);
  while (auto input = decoder.Next(true)) out.push_back(*input);
  return out;
}

// Requires one input whose event is a KeyWord with the expected value and whose bytes are all of
// the fed bytes. A sequence split into two keys therefore fails: "\x1B\x1B[12~" must be one
// Alt-F2, not Esc followed by F2.
void ExpectKey(const KeyCase& c, const std::vector<KeyString>& table = {}) {
  SCOPED_TRACE(c.what);
  auto inputs = DecodeAll(c.bytes, table);
  ASSERT_EQ(inputs.size(), 1u);
  ASSERT_TRUE(inputs[0].event.has_value());
  const KeyWord* key = std::get_if<KeyWord>(&*inputs[0].event);
  ASSERT_NE(key, nullptr);
  // On a mismatch the message adds the decoded value in hex and its KeyName, showing which key was
  // taken instead.
  EXPECT_EQ(key->value, c.word) << std::hex << key->value << " " << KeyName(*key);
  EXPECT_EQ(inputs[0].bytes, c.bytes);
}

// The xterm modifier after the semicolon is checked: 2 moves a key to the Shift row (F1 0x3B00
// becomes 0x5400), 5 to the Ctrl row and 3 to the Alt row. For 7 the expected word keeps only Alt,
// and for 6 only Ctrl.
TEST(KeyDecoder, FunctionKeysInXtermAndVt220Forms) {
  const KeyCase cases[] = {
      {"xterm F1", "\x1BOP", 0x3B00},
      {"xterm F4", "\x1BOS", 0x3E00},
      {"xterm F5", "\x1B[15~", 0x3F00},
      {"xterm F10", "\x1B[21~", 0x4400},
      {"xterm F11", "\x1B[23~", 0x8500},
      {"xterm F12", "\x1B[24~", 0x8600},
      {"xterm Shift-F1", "\x1B[1;2P", 0x5400},
      {"xterm Ctrl-F2", "\x1B[1;5Q", 0x5F00},
      {"xterm Alt-F3", "\x1B[1;3R", 0x6A00},
      {"xterm Shift-F5", "\x1B[15;2~", 0x5800},
      {"xterm Ctrl-F8", "\x1B[19;5~", 0x6500},
      {"xterm Alt-F10", "\x1B[21;3~", 0x7100},
      {"xterm Ctrl-Alt-F9 is Alt-F9", "\x1B[20;7~", 0x7000},
      {"xterm Ctrl-Shift-F6 is Ctrl-F6", "\x1B[17;6~", 0x6300},
      {"xterm Shift-F12", "\x1B[24;2~", 0x8800},
      {"xterm Alt-F11", "\x1B[23;3~", 0x8B00},
      {"old xterm Ctrl-F1", "\x1BO5P", 0x5E00},
      {"VT220 F1", "\x1B[11~", 0x3B00},
      {"VT220 F4", "\x1B[14~", 0x3E00},
      {"Linux console F1", "\x1B[[A", 0x3B00},
      {"Linux console F5", "\x1B[[E", 0x3F00},
      {"Linux console Shift-F3 (F13)", "\x1B[25~", 0x5600},
      {"Linux console Shift-F10 (F20)", "\x1B[34~", 0x5D00},
      {"rxvt Ctrl-F1", "\x1B[11^", 0x5E00},
      {"rxvt Shift-F11", "\x1B[23$", 0x8700},
      {"rxvt Alt-F2 (ESC prefix)", "\x1B\x1B[12~", 0x6900},
      {"Linux console Esc then F1 is Alt-F1", "\x1B\x1B[[A", 0x6800},
  };
  for (const KeyCase& c : cases) ExpectKey(c);
}

// Cursor keys give the same word in the normal "ESC [" and the application "ESC O" forms. Home and
// End each have several spellings. Shift on Up is expected to fall away.
TEST(KeyDecoder, CursorAndEditingKeys) {
  const KeyCase cases[] = {
      {"Up (normal mode)", "\x1B[A", 0x4800},
      {"Down (application mode)", "\x1BOB", 0x5000},
      {"Right", "\x1B[C", 0x4D00},
      {"Left", "\x1BOD", 0x4B00},
      {"Home xterm", "\x1B[H", 0x4700},
      {"Home application", "\x1BOH", 0x4700},
      {"Home VT220", "\x1B[1~", 0x4700},
      {"Home rxvt", "\x1B[7~", 0x4700},
      {"End xterm", "\x1B[F", 0x4F00},
      {"End VT220", "\x1B[4~", 0x4F00},
      {"End rxvt", "\x1B[8~", 0x4F00},
      {"PgUp", "\x1B[5~", 0x4900},
      {"PgDn", "\x1B[6~", 0x5100},
      {"Ins", "\x1B[2~", 0x5200},
      {"Del", "\x1B[3~", 0x5300},
      {"Ctrl-Up", "\x1B[1;5A", 0x8D00},
      {"Ctrl-Down", "\x1B[1;5B", 0x9100},
      {"Ctrl-Left", "\x1B[1;5D", 0x7300},
      {"Ctrl-Right", "\x1B[1;5C", 0x7400},
      {"Ctrl-Home", "\x1B[1;5H", 0x7700},
      {"Ctrl-End", "\x1B[1;5F", 0x7500},
      {"Ctrl-PgUp", "\x1B[5;5~", 0x8400},
      {"Ctrl-PgDn", "\x1B[6;5~", 0x7600},
      {"Ctrl-Ins", "\x1B[2;5~", 0x9200},
      {"Ctrl-Del", "\x1B[3;5~", 0x9300},
      {"Shift-Up is Up", "\x1B[1;2A", 0x4800},
      {"Alt-Up", "\x1B[1;3A", 0x9800},
      {"Alt-PgDn", "\x1B[6;3~", 0xA100},
      {"rxvt Ctrl-Left", "\x1BOd", 0x7300},
      {"rxvt Shift-Right", "\x1B[c", 0x4D00},
      {"rxvt Ctrl-Home", "\x1B[7^", 0x7700},
      {"rxvt Alt-Left", "\x1B\x1B[D", 0x9B00},
  };
  for (const KeyCase& c : cases) ExpectKey(c);
}

// The US key that types a character supplies the scan code: 'a' gives 0x1E61 and 'A' shares scan
// 0x1E. Backspace arrives as DEL (0x7F) but is expected as character 0x08 on scan 0x0E, which
// keeps it apart from Ctrl-H (0x2308).
TEST(KeyDecoder, CharacterAndControlKeysCarryTheUsScanCode) {
  const KeyCase cases[] = {
      {"a", "a", 0x1E61},
      {"A", "A", 0x1E41},
      {"1", "1", 0x0231},
      {"!", "!", 0x0221},
      {"space", " ", 0x3920},
      {"/ on the main keyboard", "/", 0x352F},
      {"`", "`", 0x2960},
      {"~", "~", 0x297E},
      {"Enter", "\r", 0x1C0D},
      {"Tab", "\t", 0x0F09},
      {"Shift-Tab", "\x1B[Z", 0x0F00},
      {"Backspace (DEL)", "\x7F", 0x0E08},
      {"Ctrl-H", "\x08", 0x2308},
      {"Ctrl-J", "\n", 0x240A},
      {"Ctrl-A", "\x01", 0x1E01},
      {"Ctrl-K", "\x0B", 0x250B},
      {"Ctrl-Q", "\x11", 0x1011},
      {"Ctrl-Z", "\x1A", 0x2C1A},
      {"Ctrl-]", "\x1D", 0x1B1D},
      {"Ctrl-minus", "\x1F", 0x0C1F},
      {"Ctrl-@", std::string(1, '\0'), 0x0300},
      {"lone Esc after the timeout", "\x1B", 0x011B},
  };
  for (const KeyCase& c : cases) ExpectKey(c);
}

// Alt keys are expected with character 0 and the key's scan code. The exceptions are Alt-Enter and
// Alt-Backspace, which give the same words as the CSI-u Ctrl-Enter and Ctrl-Backspace cases below
// them.
TEST(KeyDecoder, AltKeysAndStandIns) {
  const KeyCase cases[] = {
      {"Alt-a", "\x1B" "a", 0x1E00},
      {"Alt-Shift-X", "\x1BX", 0x2D00},
      {"Alt-1", "\x1B" "1", 0x7800},
      {"Alt-9", "\x1B" "9", 0x8000},
      {"Alt-0", "\x1B" "0", 0x8100},
      {"Alt-minus", "\x1B-", 0x8200},
      {"Alt-=", "\x1B=", 0x8300},
      {"Alt-[ alone after the timeout", "\x1B[", 0x1A00},
      {"Alt-O alone after the timeout", "\x1BO", 0x1800},
      {"Alt-Tab", "\x1B\t", 0xA500},
      {"Alt-Enter stands in for Ctrl-Enter", "\x1B\r", 0x1C0A},
      {"Alt-Backspace stands in for Ctrl-Backspace", "\x1B\x7F", 0x0E7F},
      {"CSI-u Ctrl-Enter", "\x1B[13;5u", 0x1C0A},
      {"modifyOtherKeys Ctrl-Enter", "\x1B[27;5;13~", 0x1C0A},
      {"CSI-u Ctrl-Backspace", "\x1B[127;5u", 0x0E7F},
      {"CSI-u Ctrl-M", "\x1B[109;5u", 0x320D},
      {"CSI-u Alt-x", "\x1B[120;3u", 0x2D00},
  };
  for (const KeyCase& c : cases) ExpectKey(c);
}

// What terminals send for every key with its modifiers once a program
// asks: the kitty keyboard protocol (its "disambiguate" step) and xterm's
// modifyOtherKeys, also as tmux passes it on in either format.
TEST(KeyDecoder, KeysThatOnlyAKeyboardProtocolTellsApart) {
  // Where a key also has an older form, both forms must give the same word: kitty Ctrl-Enter and
  // modifyOtherKeys Ctrl-Enter both give 0x1C0A. Ctrl-I must give 0x1709, not Tab's 0x0F09.
  const KeyCase cases[] = {
      {"kitty Esc", "\x1B[27u", 0x011B},
      {"kitty Ctrl-Enter", "\x1B[13;5u", 0x1C0A},
      {"kitty Ctrl-Backspace", "\x1B[127;5u", 0x0E7F},
      {"kitty Ctrl-M", "\x1B[109;5u", 0x320D},
      {"kitty Ctrl-minus", "\x1B[45;5u", 0x0C1F},
      {"kitty Ctrl-PrtSc", "\x1B[57361;5u", 0x7200},
      {"kitty Ctrl-Tab", "\x1B[9;5u", 0x9400},
      {"kitty grey +", "\x1B[57413u", 0x4E2B},
      {"kitty grey -", "\x1B[57412u", 0x4A2D},
      {"kitty grey *", "\x1B[57411u", 0x372A},
      {"kitty grey /", "\x1B[57410u", 0xE02F},
      {"kitty keypad Enter", "\x1B[57414u", 0xE00D},
      {"kitty keypad Ctrl-Enter", "\x1B[57414;5u", 0xE00A},
      {"kitty keypad 0 with Num Lock", "\x1B[57399;129u", 0x5230},
      {"kitty keypad . with Num Lock", "\x1B[57409;129u", 0x532E},
      {"kitty keypad Home", "\x1B[57423u", 0x4700},
      {"kitty keypad Ctrl-Left", "\x1B[57417;5u", 0x7300},
      {"kitty keypad 5 without Num Lock", "\x1B[57427~", 0x4C00},
      {"kitty Ctrl-a with Caps Lock", "\x1B[97;69u", 0x1E01},
      {"kitty Super-x counts as Alt-x", "\x1B[120;9u", 0x2D00},
      {"kitty Shift-F1", "\x1B[1;2P", 0x5400},
      {"modifyOtherKeys Ctrl-minus", "\x1B[27;5;45~", 0x0C1F},
      {"modifyOtherKeys Ctrl-M", "\x1B[27;5;109~", 0x320D},
      {"modifyOtherKeys Ctrl-Backspace", "\x1B[27;5;127~", 0x0E7F},
      {"modifyOtherKeys Ctrl-I is not Tab", "\x1B[27;5;105~", 0x1709},
      {"modifyOtherKeys Shift-Enter is Enter", "\x1B[27;2;13~", 0x1C0D},
  };
  for (const KeyCase& c : cases) ExpectKey(c);
}

// A 'z' follows each answer, which proves the answer ends where it should: the first input must
// carry a report and no event, and the second no report.
TEST(KeyDecoder, AnswersToTheKeyboardQuestionsAreReports) {
  struct Case {
    std::string bytes;
    TerminalReport report;
  } cases[] = {
      {"\x1B[?1u", {TerminalReport::Kind::kKeyboardFlags, 1}},
      {"\x1B[?0u", {TerminalReport::Kind::kKeyboardFlags, 0}},
      {"\x1B[?62;22c", {TerminalReport::Kind::kDeviceAttributes, 0}},
      {"\x1B[?6c", {TerminalReport::Kind::kDeviceAttributes, 0}},
  };
  for (const Case& c : cases) {
    // Drops the leading ESC byte so the trace label is printable.
    SCOPED_TRACE(c.bytes.substr(1));
    auto inputs = DecodeAll(c.bytes + "z");
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_FALSE(inputs[0].event.has_value());
    EXPECT_EQ(inputs[0].report, c.report);
    EXPECT_FALSE(inputs[1].report.has_value());
  }
}

// Grey keys carry both a scan code and a character, as in grey + at 0x4E2B. Keypad Enter and grey
// / have 0xE0 as their high byte.
TEST(KeyDecoder, ApplicationKeypadGreyKeys) {
  const KeyCase cases[] = {
      {"keypad Enter", "\x1BOM", 0xE00D},
      {"keypad Ctrl-Enter", "\x1BO5M", 0xE00A},
      {"grey *", "\x1BOj", 0x372A},
      {"grey +", "\x1BOk", 0x4E2B},
      {"grey +, Linux console", "\x1BOl", 0x4E2B},
      {"grey -", "\x1BOm", 0x4A2D},
      {"grey /", "\x1BOo", 0xE02F},
      {"keypad .", "\x1BOn", 0x532E},
      {"keypad 0", "\x1BOp", 0x5230},
      {"keypad 7", "\x1BOw", 0x4737},
  };
  for (const KeyCase& c : cases) ExpectKey(c);
}

// A multi-byte UTF-8 character and a single Latin-1 byte map to the same code page 437 byte with
// scan 0: both "\xE9" and "\xC3\xA9" give 0x0082.
TEST(KeyDecoder, Utf8BecomesCodePage437) {
  const KeyCase cases[] = {
      {"e acute", "\xC3\xA9", 0x0082},
      {"u umlaut", "\xC3\xBC", 0x0081},
      {"pound", "\xC2\xA3", 0x009C},
      {"sharp s", "\xC3\x9F", 0x00E1},
      {"Greek beta typed for sharp s", "\xCE\xB2", 0x00E1},
      {"box corner", "\xE2\x94\x8C", 0x00DA},
      {"middle dot", "\xC2\xB7", 0x00FA},
      {"Latin-1 byte from an 8-bit terminal", "\xE9", 0x0082},
  };
  for (const KeyCase& c : cases) ExpectKey(c);
}

// A character without a code page 437 byte still yields one input holding all its bytes, so it is
// consumed, but that input has no event, so nothing is typed.
TEST(KeyDecoder, CharactersWithoutACodePageByteAreDropped) {
  for (std::string bytes : {"\xE2\x82\xAC" /* euro */, "\xF0\x9F\x98\x80" /* emoji */,
                            "\xE2\x86\x91" /* arrow: cp437 has it only at 24 */}) {
    auto inputs = DecodeAll(bytes);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_FALSE(inputs[0].event.has_value());
    EXPECT_EQ(inputs[0].bytes, bytes);
  }
}

// Each prefix of Ctrl-Left leaves the decoder pending with no output; the final 'D' completes the
// key and clears Pending.
TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyDecoder decoder;
  for (std::string part : {"\x1B", "[", "1", ";", "5"}) {
    decoder.Feed(part);
    EXPECT_FALSE(decoder.Next().has_value()) << "after " << part;
    EXPECT_TRUE(decoder.Pending());
  }
  decoder.Feed("D");
  auto input = decoder.Next();
  ASSERT_TRUE(input.has_value());
  EXPECT_EQ(std::get<KeyWord>(*input->event), KeyWord(0x7300));
  EXPECT_FALSE(decoder.Pending());

  // The lead byte of a two-byte UTF-8 character likewise waits for its continuation byte.
  decoder.Feed("\xC3");  // half an e acute
  EXPECT_FALSE(decoder.Next().has_value());
  decoder.Feed("\xA9");
  EXPECT_EQ(std::get<KeyWord>(*decoder.Next()->event), KeyWord(0x0082));
}

TEST(KeyDecoder, ACutOffSequenceIsDroppedAfterTheTimeoutNotTyped) {
  // After the forced pass, the incomplete sequence is one input with no event rather than Alt-[
  // followed by typed characters.
  auto inputs = DecodeAll("\x1B[1;5");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_FALSE(inputs[0].event.has_value());
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
  // "\x1B\x1B" "b" is written as two literals because in "\x1Bb" the hex escape would swallow the
  // 'b'.
  auto inputs = DecodeAll("x\x1B[A\x1B\x1B" "b\r");
  std::vector<uint16_t> words;
  for (const auto& input : inputs) words.push_back(std::get<KeyWord>(*input.event).value);
  // ESC ESC b: the first Esc is a key of its own, then Alt-b.
  EXPECT_EQ(words, (std::vector<uint16_t>{0x2D78, 0x4800, 0x011B, 0x3000, 0x1C0D}));
}

// Each unknown or unused sequence must be swallowed whole with no event. The trailing 'z' then
// decoding to 0x2C7A shows that decoding resumes at the right byte.
TEST(KeyDecoder, UnknownSequencesAndReportsMeanNoKey) {
  for (std::string bytes : {"\x1B[99~", "\x1B[I" /* focus */, "\x1B[?1;2c" /* device attributes */,
                            "\x1B[200~" /* paste start */, "\x1B[57428u" /* media play */,
                            "\x1B[57441;2u" /* Shift alone */, "\x1B[57361u" /* PrtSc */}) {
    SCOPED_TRACE(bytes.substr(1));
    auto inputs = DecodeAll(bytes + "z");
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_FALSE(inputs[0].event.has_value());
    EXPECT_EQ(inputs[0].bytes, bytes);
    EXPECT_EQ(std::get<KeyWord>(*inputs[1].event), KeyWord(0x2C7A));
  }
}

// Table entries win over the built-in decoding: "\b", which is Ctrl-H (0x2308) without the table,
// becomes 0x0E08 here. Forms not in the table still decode as built in.
TEST(KeyDecoder, TerminfoKeyStringsComeFirst) {
  std::vector<KeyString> table = {
      {"\b", KeyWord(0x0E08)},          // a terminal whose Backspace sends ^H
      {"\x1B[G", KeyWord(0x4C00)},      // keypad 5 as some terminal sends it
      {"\x1B[[A", KeyWord(0x3B00)},
  };
  ExpectKey({"kbs=^H", "\b", 0x0E08}, table);
  ExpectKey({"kb2", "\x1B[G", 0x4C00}, table);
  ExpectKey({"built-in still works", "\x1B[1;5A", 0x8D00}, table);
  ExpectKey({"prefix of an entry waits", "\x1B[[A", 0x3B00}, table);
}

struct MouseCase {
  const char* what;
  std::string bytes;
  MouseEvent event;
};

// SGR reports count from 1 and are expected 0-based, so ";10;5" gives column 9, row 4, and a final
// 'm' is a release. X10 reports offset each position byte by 33: '*' (42) gives column 9.
TEST(KeyDecoder, MouseReports) {
  using K = MouseEvent::Kind;
  const MouseCase cases[] = {
      {"SGR left press", "\x1B[<0;10;5M", {K::kPress, MouseButton::kLeft, 9, 4}},
      {"SGR left release", "\x1B[<0;10;5m", {K::kRelease, MouseButton::kLeft, 9, 4}},
      {"SGR right press", "\x1B[<2;1;1M", {K::kPress, MouseButton::kRight, 0, 0}},
      {"SGR drag with left", "\x1B[<32;11;5M", {K::kMove, MouseButton::kLeft, 10, 4}},
      {"SGR move, no button", "\x1B[<35;80;25M", {K::kMove, MouseButton::kNone, 79, 24}},
      {"SGR wheel up", "\x1B[<64;3;3M", {K::kWheelUp, MouseButton::kNone, 2, 2}},
      {"SGR wheel down", "\x1B[<65;3;3M", {K::kWheelDown, MouseButton::kNone, 2, 2}},
      {"SGR ctrl-click is a click", "\x1B[<16;4;4M", {K::kPress, MouseButton::kLeft, 3, 3}},
      {"X10 left press", "\x1B[M !!", {K::kPress, MouseButton::kLeft, 0, 0}},
      {"X10 release", "\x1B[M#*%", {K::kRelease, MouseButton::kNone, 9, 4}},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto inputs = DecodeAll(c.bytes);
    ASSERT_EQ(inputs.size(), 1u);
    ASSERT_TRUE(inputs[0].event.has_value());
    const auto* mouse = std::get_if<MouseEvent>(&*inputs[0].event);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(*mouse, c.event);
  }
}

// A mouse report cut off mid-number waits like a key sequence; once joined, column 12 becomes 11.
TEST(KeyDecoder, MouseReportSplitAcrossReads) {
  KeyDecoder decoder;
  decoder.Feed("\x1B[<0;12");
  EXPECT_FALSE(decoder.Next().has_value());
  decoder.Feed(";7M");
  auto input = decoder.Next();
  ASSERT_TRUE(input.has_value());
  EXPECT_EQ(std::get<MouseEvent>(*input->event).col, 11);
}

// Covers each path of KeyName: whole-word entries, scan-code names, Ctrl letters and a code page
// 437 glyph returned as UTF-8.
TEST(KeyNames, NameTheKeysUsersAskAbout) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0x3F00, "F5"},          {0x5400, "Shift-F1"},   {0x6700, "Ctrl-F10"},
      {0x6800, "Alt-F1"},      {0x8600, "F12"},        {0x7300, "Ctrl-Left"},
      {0x8D00, "Ctrl-Up"},     {0x7600, "Ctrl-PgDn"},  {0x1E00, "Alt-A"},
      {0x7800, "Alt-1"},       {0x8300, "Alt-="},      {0x011B, "Esc"},
      {0x1C0A, "Ctrl-Enter"},  {0x0F00, "Shift-Tab"},  {0x4E2B, "grey +"},
      {0x1E01, "Ctrl-A"},      {0x1E61, "a"},          {0x00DA, "\xE2\x94\x8C"},
  };
  for (const auto& [word, name] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(KeyName(KeyWord(word)), name);
  }
}

}  // namespace
}  // namespace pelk::console
