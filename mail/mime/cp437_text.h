#pragma once
// Decoded (Unicode) text turned into the PC's code page 437 for the
// screen, the extract file and the printer.

#include <string>
#include <string_view>

namespace pelk::mime {

/// `utf8` in code page 437. A character the code page has becomes its own
/// byte (accented letters, box drawing, the Greek letters it has); one it
/// lacks becomes a close ASCII spelling ("EUR" for the euro sign, straight
/// quotes for curly ones, "-" for dashes, the base letter for a letter
/// with marks it has no glyph for); combining marks and invisible format
/// characters vanish; everything else is "?". Tab stays; other control
/// characters, which would drive a printer or end a DOS text file, become
/// "?", and so do the code page's pictures at bytes 1-31 (arrows are
/// spelled "->" and so on instead). Invalid UTF-8 bytes give "?".
std::string ToCp437(std::string_view utf8);

}  // namespace pelk::mime
