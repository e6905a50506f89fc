#pragma once
// UTF-8 of the host (command lines, the bindery file) to and from code
// page 437, the character set every DOS program of the system works in.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelk::netware::emu {

/// The code points of UTF-8 text; nullopt when it is not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view text);
/// Code page 437 bytes for UTF-8 text: ASCII as it is, other characters by
/// the code page's table, "?" for a character (or a byte of invalid UTF-8)
/// the code page lacks.
std::string Utf8ToCp437(std::string_view text);
/// UTF-8 for code page 437 bytes; control bytes keep their ASCII meaning.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace pelk::netware::emu
