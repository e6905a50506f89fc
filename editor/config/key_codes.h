#pragma once
// The editor's 16-bit key codes, made from BIOS key words:
// - an extended key (character 0) is its scan code, 0..255;
// - a control character that is not one of the special keys is 255 + the
//   character (Ctrl-A is 256, Ctrl-minus 286);
// - the special keys (Backspace, Tab, Enter, Esc, the grey keys ...) have
//   codes 288..303, matched on the whole key word;
// - every other character is typed text (InsertChar).

#include <cstdint>
#include <optional>

#include "platform/console/event.h"

namespace pelk::editor {

/// Key codes of the keys the default tables and the editor name.
namespace key {
inline constexpr uint16_t kShiftTab = 15;
inline constexpr uint16_t kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20,
                          kAltY = 21, kAltU = 22, kAltI = 23, kAltO = 24, kAltP = 25;
inline constexpr uint16_t kAltA = 30, kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34,
                          kAltH = 35, kAltJ = 36, kAltK = 37, kAltL = 38;
inline constexpr uint16_t kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47, kAltB = 48,
                          kAltN = 49, kAltM = 50;
inline constexpr uint16_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64,
                          kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr uint16_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77,
                          kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr uint16_t kShiftF1 = 84, kShiftF3 = 86, kShiftF5 = 88, kShiftF7 = 90,
                          kShiftF8 = 91;
inline constexpr uint16_t kCtrlF1 = 94;
inline constexpr uint16_t kAltF1 = 104, kAltF2 = 105, kAltF3 = 106, kAltF5 = 108,
                          kAltF6 = 109, kAltF9 = 112, kAltF10 = 113;
inline constexpr uint16_t kCtrlPrtSc = 114, kCtrlLeft = 115, kCtrlRight = 116,
                          kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119;
inline constexpr uint16_t kAlt1 = 120, kAlt2 = 121, kAlt3 = 122, kAltEquals = 131,
                          kCtrlPgUp = 132, kCtrlUp = 141, kCtrlDown = 145;

/// Ctrl + letter ('A'..'Z', or one of @[\]^_): 255 + the control character.
constexpr uint16_t Ctrl(char letter) { return static_cast<uint16_t>(255 + (letter & 0x1F)); }

inline constexpr uint16_t kBackspace = 288, kTab = 289, kCtrlEnter = 290, kEnter = 291,
                          kEsc = 292, kGreyStar = 293, kGreyPlus = 294, kGreyMinus = 295,
                          kPadDot = 296, kSlash = 297, kPadZero = 298, kBackquote = 299,
                          kTilde = 300, kCtrlBackspace = 301, kPadEnter = 302,
                          kPadCtrlEnter = 303;
}  // namespace key

/// What one key stands for: a key code, or a character to insert.
struct KeyInput {
  uint16_t code = 0;       ///< key code when !is_char
  bool is_char = false;    ///< a typed character (InsertChar)
  uint8_t ch = 0;          ///< the key's character (also for special keys)
};

/// Turns a BIOS key word into a key code or a typed character.
/// `alt_key_scan`: keys with this scan code always insert their character;
/// `enhanced`: the grey-key prefix 224 counts as an extended key.
KeyInput NormaliseKey(console::KeyWord key, uint8_t alt_key_scan, bool enhanced);

/// The BIOS key word of a key code, for tests and for macros that must
/// replay a key (0 when the code has none).
console::KeyWord KeyWordOf(uint16_t code);

}  // namespace pelk::editor
