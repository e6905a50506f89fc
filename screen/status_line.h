#pragma once
// Messages centred on the bottom row in the status colours, the prompt that
// waits for a key, and the warning beep: the toolkit programs' shared ways
// of telling the user something.

#include <string>
#include <string_view>

#include "screen/palette.h"

namespace pelk::toolkit {
class Toolkit;
struct KeyInput;
}

namespace pelk::screen {

inline constexpr std::string_view kPressEnter = " Press ENTER to continue ";
inline constexpr std::string_view kPleaseWait = " PLEASE WAIT ";
inline constexpr std::string_view kReadingConfiguration = " Reading MAILER.CFG, Please wait ";
/// The configuration message has a place and colours of its own.
inline constexpr int kReadingConfigurationRow = 25;
inline constexpr ColorPair kReadingConfigurationColors{kBlack, kLightGray};

/// " Reading " + display name + ", Please wait " (reading the mailbox).
std::string ReadingText(std::string_view display_name);
/// " Updating " + display name + ", Please wait " (writing it back).
std::string UpdatingText(std::string_view display_name);

/// Writes `text` centred on the bottom row in the status colours.
void ShowStatus(toolkit::Toolkit& tk, const Palette& palette, std::string_view text);
/// Shows " Press ENTER to continue " and waits for any key or mouse event,
/// which is thrown away.
void WaitForEnter(toolkit::Toolkit& tk, const Palette& palette);
/// The bottom row cleared in the status colours with `text` centred on it
/// until a key, which is returned; a terminal that changes size meanwhile
/// gets it again on its new bottom row.
toolkit::KeyInput ReadKeyOnStatusRow(toolkit::Toolkit& tk, const Palette& palette,
                                     std::string_view text);
/// " Reading MAILER.CFG, Please wait " centred on row 25, black on light
/// grey, whatever the palette.
void ShowReadingConfiguration(toolkit::Toolkit& tk);

/// The two-tone warning (800 Hz for 150 ms, then 600 Hz for 100 ms); a
/// terminal has one bell, which rings once.
struct Tone {
  int hertz;
  int milliseconds;
};
inline constexpr Tone kWarningTones[] = {{800, 150}, {600, 100}};
void WarningBeep(toolkit::Toolkit& tk);

}  // namespace pelk::screen
