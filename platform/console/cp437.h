#pragma once
// Code page 437, the character set of the PC's text screen, and its
// translation to and from Unicode for terminals that speak UTF-8.

#include <cstdint>
#include <optional>
#include <string>

namespace pelk::console {

/// The Unicode character the PC shows for a code page 437 byte. All 256
/// bytes have one: 0 shows as a blank, 1-31 and 127 as the PC's symbols
/// (smileys, arrows, the house), 255 as a no-break space.
char32_t Cp437ToUnicode(uint8_t ch);

/// The code page 437 byte of a typed Unicode character, for bytes 128-255
/// only (ASCII is its own byte); nullopt when the code page has none. The
/// symbols at 1-31 are never returned, so a typed arrow or bullet cannot
/// turn into a control key.
std::optional<uint8_t> UnicodeToCp437(char32_t code);

/// Appends the UTF-8 encoding of `code` to `out`.
void AppendUtf8(char32_t code, std::string* out);

}  // namespace pelk::console
