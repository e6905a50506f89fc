// Encoded words in header text, and which header text needs decoding.

#include "mail/mime/header_text.h"

#include <gtest/gtest.h>

namespace pelk::mime {
namespace {

TEST(DecodeHeaderTextTest, EncodedWords) {
  struct Case {
    const char* name;
    std::string raw;
    std::string text;
  };
  const Case cases[] = {
      {"UTF-8 B", " =?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=", "Grüße aus Köln"},
      {"UTF-8 Q with underscores", "=?utf-8?q?J=C3=BCrgen_M=C3=BCller?= <j@example.de>",
       "Jürgen Müller <j@example.de>"},
      {"folded, blanks between words dropped", "=?UTF-8?B?R3LDvMOf?=\r\n =?UTF-8?B?ZSBhdXMgS8O2bG4=?=",
       "Grüße aus Köln"},
      {"a character split over two words", "=?UTF-8?B?R3LD?=\n =?UTF-8?B?vMOfZQ==?=", "Grüße"},
      {"ISO-8859-1 Q over a tab fold",
       "=?ISO-8859-1?Q?Sommerfest_=FCber_dem?=\n\t=?ISO-8859-1?Q?_Rhein?=",
       "Sommerfest über dem Rhein"},
      {"ISO-8859-15", "=?iso-8859-15?q?Preis_=A4_5?=", "Preis € 5"},
      {"Windows-1252", "=?windows-1252?Q?=93quoted=94_=96_dash?=", "“quoted” – dash"},
      // Latin-1 labels on Windows-1252 text, as common mail programs write
      // them: read as the superset, language tag and all.
      {"Latin-1 holding Windows-1252", "=?iso-8859-1?Q?Preis_10_=80_=93Angebot=94?=",
       "Preis 10 € “Angebot”"},
      {"Latin-1 B with a language", "=?ISO-8859-1*de?B?gCDf?=", "€ ß"},
      {"latin1 beside UTF-8", "=?latin1?Q?=80?= =?UTF-8?Q?_=E2=82=AC?=", "€ €"},
      // Labels that name no set: UTF-8 when it is, else Windows-1252.
      {"us-ascii holding UTF-8", "=?us-ascii?Q?caf=C3=A9?=", "café"},
      {"x-unknown holding Windows-1252", "=?x-unknown?Q?caf=E9_=80?=", "café €"},
      {"a non-word start is left alone", "=?us-ascii?X?=E9?= 100%=?", "=?us-ascii?X?=E9?= 100%=?"},
      {"plain text around words", "Re: =?UTF-8?Q?K=C3=B6ln?= meeting", "Re: Köln meeting"},
      {"malformed word stays", "=?UTF-8?B?bad", "=?UTF-8?B?bad"},
      {"raw 8-bit UTF-8", "K\xC3\xB6ln", "Köln"},
      {"raw 8-bit Windows-1252", "K\xF6ln", "Köln"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeHeaderText(c.raw), c.text);
  }
}

TEST(DecodeHeaderTextTest, WhatNeedsDecoding) {
  EXPECT_TRUE(HeaderNeedsDecoding("=?UTF-8?B?R3I=?=", false));
  EXPECT_TRUE(HeaderNeedsDecoding("K\xC3\xB6ln", true));
  EXPECT_FALSE(HeaderNeedsDecoding("K\x94ln", false));  // PC text of a message that is not MIME
  EXPECT_FALSE(HeaderNeedsDecoding("plain words", true));
  EXPECT_TRUE(IsMimeHeaderLine("MIME-Version: 1.0"));
  EXPECT_TRUE(IsMimeHeaderLine("content-type: text/plain"));
  EXPECT_TRUE(IsMimeHeaderLine("CONTENT-TRANSFER-ENCODING: 8bit"));
  EXPECT_FALSE(IsMimeHeaderLine("Content-Language: de"));
  EXPECT_FALSE(IsMimeHeaderLine(" MIME-Version: 1.0"));
}

}  // namespace
}  // namespace pelk::mime
