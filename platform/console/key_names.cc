/*
 * Turns a key word into the name of the key that produces it. KeyName first looks for an exact
 * match among whole words, then, for words without a character, looks up the scan code in a
 * 256-entry table that is built once on first use. Otherwise it names Ctrl letters or converts the
 * character byte to UTF-8. The order of the fill steps in BuildScanNames decides which name a
 * shared scan code keeps.
 */
#include "platform/console/key_names.h"

#include <array>
#include <cctype>
#include <cstring>

#include "platform/console/cp437.h"
#include "platform/console/headless.h"

namespace pelk::console {

namespace {

// Whole key words whose name is not "the character" or "Ctrl-letter".
struct WordName {
  uint16_t word;
  const char* name;
};

// Searched before anything else, so these words are never named by the generic character or
// Ctrl-letter rules; 0x1C0D, for example, gives "Enter", not "Ctrl-M".
constexpr WordName kWordNames[] = {
    {0x011B, "Esc"},          {0x1C0D, "Enter"},         {0x1C0A, "Ctrl-Enter"},
    {0x0E08, "Backspace"},    {0x0E7F, "Ctrl-Backspace"}, {0x0F09, "Tab"},
    {0x2308, "Ctrl-H"},       {0x240A, "Ctrl-J"},        {0x320D, "Ctrl-M"},
    {0x1709, "Ctrl-I"},       {0x1A1B, "Ctrl-["},        {0x2B1C, "Ctrl-\\"},
    {0x1B1D, "Ctrl-]"},       {0x071E, "Ctrl-^"},        {0x0C1F, "Ctrl-_"},
    {0x3920, "Space"},        {0xE00D, "keypad Enter"},  {0xE00A, "keypad Ctrl-Enter"},
    {0x372A, "grey *"},       {0x4E2B, "grey +"},        {0x4A2D, "grey -"},
    {0xE02F, "grey /"},       {0x532E, "keypad ."},      {0x5230, "keypad 0"},
    {0x4F31, "keypad 1"},     {0x5032, "keypad 2"},      {0x5133, "keypad 3"},
    {0x4B34, "keypad 4"},     {0x4C35, "keypad 5"},      {0x4D36, "keypad 6"},
    {0x4737, "keypad 7"},     {0x4838, "keypad 8"},      {0x4939, "keypad 9"},
};

// Extended keys (character 0): name by scan code.
struct ScanRow {
  const char* name;
  uint8_t plain, ctrl, alt;
};

// A zero in a column means that combination gets no name from this row.
constexpr ScanRow kScanRows[] = {
    {"Up", 0x48, 0x8D, 0x98},   {"Down", 0x50, 0x91, 0xA0}, {"Left", 0x4B, 0x73, 0x9B},
    {"Right", 0x4D, 0x74, 0x9D}, {"Home", 0x47, 0x77, 0x97}, {"End", 0x4F, 0x75, 0x9F},
    {"PgUp", 0x49, 0x84, 0x99}, {"PgDn", 0x51, 0x76, 0xA1}, {"Ins", 0x52, 0x92, 0xA2},
    {"Del", 0x53, 0x93, 0xA3},  {"keypad 5", 0x4C, 0x8F, 0},  {"Tab", 0, 0x94, 0xA5},
    {"Enter", 0, 0, 0x1C},      {"Backspace", 0, 0, 0x0E},   {"Esc", 0, 0, 0x01},
};

using ScanNames = std::array<std::string, 256>;

// Worked example: i = 4 gives F5 at 0x3F, Shift-F5 at 0x58, Ctrl-F5 at 0x62 and Alt-F5 at 0x6C.
void AddFunctionKeys(ScanNames& names) {
  for (int i = 0; i < 10; ++i) {
    std::string f = "F" + std::to_string(i + 1);
    names[0x3B + i] = f;
    names[0x54 + i] = "Shift-" + f;
    names[0x5E + i] = "Ctrl-" + f;
    names[0x68 + i] = "Alt-" + f;
  }
  for (int i = 0; i < 2; ++i) {
    std::string f = "F" + std::to_string(i + 11);
    names[0x85 + i] = f;
    names[0x87 + i] = "Shift-" + f;
    names[0x89 + i] = "Ctrl-" + f;
    names[0x8B + i] = "Alt-" + f;
  }
}

void AddAltCharacters(ScanNames& names) {
  for (char ch = '!'; ch <= '~'; ++ch) {
    if (std::isupper(static_cast<unsigned char>(ch))) continue;
    uint8_t scan = UsScanCode(ch);
    // Shifted punctuation shares its key with the unshifted one.
    if (scan != 0 && names[scan].empty() && !std::strchr("!\"#$%&()*+:<>?@^_{|}~-=0123456789", ch)) {
      names[scan] = std::string("Alt-") + static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
  }
  // d = 10 lands on 0x81 as "Alt-0", since 10 % 10 is 0.
  for (int d = 1; d <= 10; ++d) names[0x77 + d] = "Alt-" + std::to_string(d % 10);
  names[0x82] = "Alt--";
  names[0x83] = "Alt-=";
  names[0x03] = "Ctrl-@";
  names[0x0F] = "Shift-Tab";
}

ScanNames BuildScanNames() {
  ScanNames names;
  AddFunctionKeys(names);
  for (const ScanRow& row : kScanRows) {
    if (row.plain) names[row.plain] = row.name;
    if (row.ctrl) names[row.ctrl] = std::string("Ctrl-") + row.name;
    if (row.alt) names[row.alt] = std::string("Alt-") + row.name;
  }
  AddAltCharacters(names);
  return names;
}

}  // namespace

std::string KeyName(KeyWord key) {
  for (const WordName& entry : kWordNames) {
    if (entry.word == key.value) return entry.name;
  }
  uint8_t ch = key.Char();
  // Words with character 0 are named by scan code alone. For example, 0x7300 looks up scan 0x73,
  // which the table names "Ctrl-Left".
  if (ch == 0 || (ch == 0xE0 && key.Scan() != 0)) {
    static const ScanNames names = BuildScanNames();
    return names[key.Scan()];
  }
  // Characters 1 to 26 map to letters: 0x1E01 gives "Ctrl-A".
  if (ch >= 1 && ch <= 26) return std::string("Ctrl-") + static_cast<char>('A' + ch - 1);
  if (ch < 0x20 || ch == 0x7F) return "";
  std::string name;
  AppendUtf8(Cp437ToUnicode(ch), &name);
  return name;
}

}  // namespace pelk::console
