/*
 * Converts between BIOS key words and the editor's key codes. NormaliseKey tries the cases in a
 * fixed order: the Alt-key scan, the grey-key prefix, extended keys, the special-key table,
 * control characters, and last typed text. KeyWordOf searches the same table in reverse, so a word
 * added there is decoded and encoded alike.
 */
#include "editor/config/key_codes.h"

#include <array>

namespace pelk::editor {

namespace {

// The special keys, matched on the whole key word (enhanced-keyboard BIOS
// values, US layout).
struct SpecialKey {
  uint16_t word;
  uint16_t code;
};
// Both functions search this table linearly; each of the codes 288..303 and each word appears
// exactly once.
constexpr std::array<SpecialKey, 16> kSpecialKeys = {{
    {0x0E08, key::kBackspace},    {0x0F09, key::kTab},
    {0x1C0A, key::kCtrlEnter},    {0x1C0D, key::kEnter},
    {0x011B, key::kEsc},          {0x372A, key::kGreyStar},
    {0x4E2B, key::kGreyPlus},     {0x4A2D, key::kGreyMinus},
    {0x532E, key::kPadDot},       {0x352F, key::kSlash},
    {0x5230, key::kPadZero},      {0x2960, key::kBackquote},
    {0x297E, key::kTilde},        {0x0E7F, key::kCtrlBackspace},
    {0xE00D, key::kPadEnter},     {0xE00A, key::kPadCtrlEnter},
}};

}  // namespace

KeyInput NormaliseKey(console::KeyWord key, uint8_t alt_key_scan, bool enhanced) {
  uint8_t scan = key.Scan();
  uint8_t ch = key.Char();
  // This test runs first, so a key with the chosen scan types its character even when that
  // character is a control character.
  if (ch != 0 && scan == alt_key_scan) return {0, true, ch};
  if (ch == 0xE0 && scan != 0 && enhanced) ch = 0;
  if (ch == 0) return {scan, false, 0};
  // The table is checked before the ch < 32 test so that Backspace, Tab, Enter and Esc keep codes
  // of their own instead of becoming 255 + their character.
  for (const SpecialKey& special : kSpecialKeys) {
    if (special.word == key.value) return {special.code, false, ch};
  }
  // 0x0C1F gives 255 + 31 = 286.
  if (ch < 32) return {static_cast<uint16_t>(255 + ch), false, ch};
  return {0, true, ch};
}

console::KeyWord KeyWordOf(uint16_t code) {
  for (const SpecialKey& special : kSpecialKeys) {
    if (special.code == code) return console::KeyWord(special.word);
  }
  // The code becomes the scan byte with character 0, which NormaliseKey returns unchanged.
  if (code < 256) return console::KeyWord::Of(static_cast<uint8_t>(code), 0);
  if (code < 288) {
    // Ctrl + letter: the letter key's scan code with the control character.
    static constexpr uint8_t kScan[32] = {
        0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24,
        0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16,
        0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C};
    // ctl is the control character, e.g. Ctrl('K') = 266 gives 11, used both as the table index
    // and as the word's character.
    int ctl = code - 255;
    return console::KeyWord::Of(kScan[ctl], static_cast<uint8_t>(ctl));
  }
  return console::KeyWord(0);
}

}  // namespace pelk::editor
