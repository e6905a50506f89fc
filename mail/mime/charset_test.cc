// Character sets to UTF-8, the labels mail really carries included.

#include "mail/mime/charset.h"

#include <gtest/gtest.h>

namespace pelk::mime {
namespace {

// Each case runs ToUtf8 on raw bytes with a label and compares the whole result; byte strings
// holding a NUL are built with an explicit length, since a literal would end at it.
TEST(ToUtf8Test, LabelsAndTheirMislabelling) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string label;
    std::string utf8;
  };
  // Adjacent literals such as "\xC3\x9F" "e" stop a hex escape from swallowing the next hex-digit
  // letter. The cut UTF-16 case ends one byte into a character, which iconv reports as EINVAL and
  // ToUtf8 turns into U+FFFD.
  const Case cases[] = {
      {"UTF-8 as labelled", "K\xC3\xB6ln", "UTF-8", "Köln"},
      {"label in quotes and capitals", "K\xC3\xB6ln", "\"Utf-8\"", "Köln"},
      {"a stray byte in UTF-8 is Windows-1252", "K\xC3\xB6ln \x80", "utf-8", "Köln €"},
      {"no label, valid UTF-8", "Gr\xC3\xBC\xC3\x9F" "e", "", "Grüße"},
      {"no label, not UTF-8: Windows-1252", "\x93" "Caf\xE9\x94", "", "“Café”"},
      {"us-ascii with 8-bit bytes", "Caf\xE9", "us-ascii", "Café"},
      {"Latin-1 read as Windows-1252", "5 \x80 \xE9", "ISO-8859-1", "5 € é"},
      {"Latin-1 that looks like UTF-8 stays Latin-1", "\xC3\xA9", "iso-8859-1", "Ã©"},
      {"ISO-8859-15 euro", "\xA4", "iso-8859-15", "€"},
      {"Windows-1252", "\x96 \x85", "windows-1252", "– …"},
      {"KOI8-R", "\xEB\xCF\xCC\xD8\xCE", "koi8-r", "Кольн"},
      {"unknown label, valid UTF-8", "K\xC3\xB6ln", "x-klingon", "Köln"},
      {"unknown label, 8-bit", "K\xF6ln", "x-klingon", "Köln"},
      {"label that is not a name", "K\xF6ln", "UTF-8//TRANSLIT", "Köln"},
      {"label that is a path", "K\xF6ln", "/tmp/x", "Köln"},
      {"undefined Windows-1252 byte", "a\x81z", "", "a\xEF\xBF\xBDz"},
      {"UTF-16 cut inside a character", std::string("\xFF\xFE" "A\0B", 5), "utf-16",
       "A\xEF\xBF\xBD"},
      {"NUL inside UTF-8", std::string("a\0\xC3\xA9", 4), "", std::string("a\0é", 4)},
  };
  // SCOPED_TRACE puts the failing case's name into the failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToUtf8(c.bytes, c.label), c.utf8);
  }
}

}  // namespace
}  // namespace pelk::mime
