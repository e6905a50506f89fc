#pragma once
// The key codes the toolkit programs see: a character key gives its code
// page 437 character, an extended key 128 + its BIOS scan code, and the
// mouse six codes of its own in 128-133.

namespace pelk::toolkit {

inline constexpr int kExtendedBase = 128;

/// 128 + a BIOS scan code.
constexpr int Extended(int scan) { return kExtendedBase + scan; }

// Character keys the toolkit itself acts on.
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kCtrlEnter = 10;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;

// Function keys: F1 187 ... F10 196, Alt-F1 232 ... Alt-F10 241.
constexpr int FunctionKey(int n) { return Extended(0x3B + n - 1); }
constexpr int AltFunctionKey(int n) { return Extended(0x68 + n - 1); }
inline constexpr int kF1 = FunctionKey(1);
inline constexpr int kF2 = FunctionKey(2);
inline constexpr int kF3 = FunctionKey(3);
inline constexpr int kF4 = FunctionKey(4);
inline constexpr int kF5 = FunctionKey(5);
inline constexpr int kF6 = FunctionKey(6);
inline constexpr int kF7 = FunctionKey(7);
inline constexpr int kF8 = FunctionKey(8);
inline constexpr int kF9 = FunctionKey(9);
inline constexpr int kF10 = FunctionKey(10);

inline constexpr int kShiftTab = Extended(0x0F);
inline constexpr int kHome = Extended(0x47);
inline constexpr int kUp = Extended(0x48);
inline constexpr int kPgUp = Extended(0x49);
inline constexpr int kLeft = Extended(0x4B);
inline constexpr int kRight = Extended(0x4D);
inline constexpr int kEnd = Extended(0x4F);
inline constexpr int kDown = Extended(0x50);
inline constexpr int kPgDn = Extended(0x51);
inline constexpr int kIns = Extended(0x52);
inline constexpr int kDel = Extended(0x53);

/// Alt + a letter (either case): 128 + the letter's scan code on a US
/// keyboard; 0 for a character that is not a letter.
constexpr int AltLetter(char letter) {
  constexpr int kScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                             0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                             0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (letter >= 'a' && letter <= 'z') return Extended(kScan[letter - 'a']);
  if (letter >= 'A' && letter <= 'Z') return Extended(kScan[letter - 'A']);
  return 0;
}

// The mouse, as the key reader reports it.
inline constexpr int kMouseUp = 128;
inline constexpr int kMouseDown = 129;
inline constexpr int kMouseLeft = 130;
inline constexpr int kMouseRight = 131;
inline constexpr int kRightClick = 132;
inline constexpr int kLeftClick = 133;

}  // namespace pelk::toolkit
