// Decoded text in code page 437: its own characters, spellings, question marks.

#include "mail/mime/cp437_text.h"

#include <gtest/gtest.h>

namespace pelk::mime {
namespace {

// Each case runs a whole string through ToCp437 and compares every byte of the result. A character
// with neither a place in the code page nor a spelling gives one "?" however many UTF-8 bytes it
// takes, as the scripts and emoji cases show.
TEST(ToCp437Test, OwnCharactersSpellingsAndQuestionMarks) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp437;
  };
  // In the invalid UTF-8 case 0xC3 starts a two-byte sequence but "(" cannot continue it, so the
  // lone lead byte gives "?" and "(" survives; 0xFF gives the second "?". The NUL case passes a
  // length because a literal would end at the NUL.
  const Case cases[] = {
      {"ASCII and tab", "plain\ttext", "plain\ttext"},
      {"German letters", "Grüße aus Köln", "Gr\x81\xE1" "e aus K\x94ln"},
      {"French and Spanish", "Café à Noël, señor", "Caf\x82 \x85 No\x89l, se\xA4or"},
      {"the code page's Greek and signs", "π Σ Ω µ ± ½ ° £ ¥", "\xE3 \xE4 \xEA \xE6 \xF1 \xAB \xF8 \x9C \x9D"},
      {"box drawing and shades", "┌─┐│└┘░▒▓█", "\xDA\xC4\xBF\xB3\xC0\xD9\xB0\xB1\xB2\xDB"},
      {"no-break space is the code page's own", "a\u00A0b", "a\xFF" "b"},
      {"euro", "12 €", "12 EUR"},
      {"curly quotes", "“Hi” ‘there’ „low‟", "\"Hi\" 'there' \"low\""},
      {"dashes and minus", "a–b—c―d−e‐f", "a-b-c-d-e-f"},
      {"ellipsis, trademark, copyright", "wait… ™ © ®", "wait... TM (C) (R)"},
      {"arrows are spelled, never control bytes", "← → ↔ ⇒", "<- -> <-> =>"},
      {"bullet", "• item", "\xF9 item"},
      {"letters with marks the code page lacks", "ōęřŁøØĐŒ", "oerLoODOE"},
      {"combining accent composes", "e\u0301 A\u0308", "\x82 \x8E"},
      {"stray combining marks and format characters vanish", "a\u0301\u0327 x\u200By\uFEFF\u00AD!",
       "\xA0 xy!"},
      {"ligatures and full-width forms", "ﬁne ＡＢＣ", "fine ABC"},
      {"not-equal keeps its meaning", "a ≠ b ≤ c", "a != b \xF3 c"},
      {"scripts without a spelling", "Привет 中文 😀", "?????? ?? ?"},
      {"emoji with variation selector", "✔\uFE0F done", "v done"},
      {"control characters", "a\x1b[31mb\x07\x1a\x0c", "a?[31mb???"},
      {"C1 controls", "a\u0085b\u009Bc", "a?b?c"},
      {"invalid UTF-8", "ab\xC3(\xFF", "ab?(?"},
      {"NUL", std::string("a\0b", 3), "a?b"},
  };
  for (const Case& c : cases) {
    // Labels a failure with the case's name, since every case shares the one check below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToCp437(c.utf8), c.cp437);
  }
}

}  // namespace
}  // namespace pelk::mime
