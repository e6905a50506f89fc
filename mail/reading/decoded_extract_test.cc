// The extract of MIME mail next to the extract of mail that is not MIME.

#include "mail/reading/decoded_extract.h"

#include <gtest/gtest.h>

#include "mail/mime/test_mime_messages.h"
#include "mailbox/test_mailbox_files.h"

namespace pelk::mail {
namespace {

namespace fixtures = mime::testing;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct Extracted {
  std::string text;
  std::string reply;
  ShownMessage shown;
};

// Writes the mailbox, indexes it and decodes entry 1, failing the test on any nonzero result.
Extracted Extract(const std::string& mailbox, ExtractOptions options = {}) {
  TempDir dir;
  WriteFile(dir / "U.MSG", mailbox);
  MessageIndex index;
  EXPECT_EQ(IndexMailbox(dir / "U.MSG", MailMode::kNormal, &index), 0);
  Extracted out;
  EXPECT_EQ(ExtractForReading(dir / "U.MSG", index, 1, dir / "U.TMP", options, &out.reply,
                              &out.shown),
            0);
  out.text = ReadFile(dir / "U.TMP");
  return out;
}

// The same steps through ExtractMessage, as the reference for mail that is not MIME.
std::string Plain(const std::string& mailbox, ExtractOptions options = {}) {
  TempDir dir;
  WriteFile(dir / "U.MSG", mailbox);
  MessageIndex index;
  EXPECT_EQ(IndexMailbox(dir / "U.MSG", MailMode::kNormal, &index), 0);
  std::string reply;
  EXPECT_EQ(ExtractMessage(dir / "U.MSG", index, 1, dir / "U.TMP", options, &reply), 0);
  return ReadFile(dir / "U.TMP");
}

TEST(DecodedExtractTest, MailThatIsNotMimeIsCopiedAsItAlwaysWas) {
  // Each case lacks any MIME header line: the first has a folded field, 8-bit text and trailing
  // blanks, the second has no header end, and the third has Content-Type only in the subject and
  // the body.
  const std::string cases[] = {
      "From a@x d\nReceived: from a\n\tby b\nFrom: A \x8E <a@x>   \nSubject: K\x94ln\n\nB\x81ro  \n",
      "From a@x d\nSubject: no header end",
      "From a@x d\nSubject: mentions Content-Type: in the body\n\nContent-Type: text/html\n",
  };
  for (const std::string& mailbox : cases) {
    SCOPED_TRACE(mailbox);
    // Both filter settings must match the plain extract byte for byte.
    for (bool filter : {true, false}) {
      Extracted decoded = Extract(mailbox, {.filter_on = filter});
      EXPECT_EQ(decoded.text, Plain(mailbox, {.filter_on = filter}));
      // An empty raw means nothing is offered for saving.
      EXPECT_TRUE(decoded.shown.raw.empty());
    }
  }
}

TEST(DecodedExtractTest, AMimeMessageReadsDecodedInTheCodePage) {
  Extracted out = Extract(fixtures::InMailbox(fixtures::Utf8QuotedPrintable()));
  EXPECT_EQ(out.text,
            "From: J\x81rgen M\x81ller <juergen@example.de>\r\n"
            "To: Ann Lee <ann@example.com>\r\n"
            "Subject: Gr\x81\xE1" "e aus K\x94ln\r\n"
            "Date: Mon, 3 Jun 2024 10:15:02 +0200\r\n"
            "MIME-Version: 1.0\r\n"
            "Content-Language: de-DE\r\n"
            "Content-Type: text/plain; charset=UTF-8; format=flowed\r\n"
            "Content-Transfer-Encoding: quoted-printable\r\n"
            "\r\n"
            "Hallo Ann,\r\n"
            "\r\n"
            "wir sehen uns n\x84" "chste Woche in K\x94ln. Das Caf\x82 am Dom ist reserviert - um 15\r\n"
            "Uhr.\r\n"
            "\r\n"
            "Gr\x81\xE1" "e\r\n"
            "J\x81rgen\r\n");
  EXPECT_EQ(out.reply, "=?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <juergen@example.de>")
      << "a reply goes to the address as written";
  // No attachment and no cut text, so nothing is offered.
  EXPECT_FALSE(out.shown.HasParts());
}

TEST(DecodedExtractTest, AttachmentsAreListedAfterTheText) {
  Extracted out = Extract(fixtures::InMailbox(fixtures::TextWithPdfAttachment()));
  const std::string tail =
      "\r\nHere is the report.\r\n\r\n"
      "[attachment 2: Bericht f\x81r K\x94ln.pdf, application/pdf, 314 bytes]\r\n";
  EXPECT_TRUE(out.text.ends_with(tail)) << out.text;
  EXPECT_NE(out.text.find("Content-Type: multipart/mixed;\r\n boundary="), std::string::npos)
      << "a folded field that needs no decoding keeps its lines";
  // Part 1 is the text's own part and part 2 is the PDF, but only the PDF is listed in the
  // extract.
  ASSERT_EQ(out.shown.parts.size(), 2u);
  EXPECT_EQ(out.shown.listed, 1u);
  ASSERT_NE(out.shown.Part(2), nullptr);
  EXPECT_EQ(out.shown.Part(2)->name, "Bericht für Köln.pdf");
  EXPECT_EQ(out.shown.Part(1)->type, "text/plain");
  // Part numbers are looked up, not used as indexes, so 3 gives null.
  EXPECT_EQ(out.shown.Part(3), nullptr);
  EXPECT_TRUE(out.shown.raw.starts_with("From: Ann Lee")) << "the envelope is not the message's";
}

TEST(DecodedExtractTest, HeaderFieldsGoThroughTheFilterBeforeDecoding) {
  const std::string mailbox = fixtures::InMailbox(
      "Received: from a\n"
      "\tby b\n"
      "\t=?UTF-8?Q?third_line_=C3=A4?=\n"
      "Message-ID: <x@y>\n"
      "Subject: =?UTF-8?B?R3LDvMOf?=\n"
      " =?UTF-8?B?ZSBhdXMgS8O2bG4=?=\n"
      "X-Long: =?UTF-8?Q?" + std::string(30, 'a') + "_" + std::string(30, 'b') + "_" +
      std::string(30, 'c') + "?=\n"
      "MIME-Version: 1.0\n"
      "\n"
      "text\n");
  // The filter drops the first two Received lines, so the third is written undecoded; Message-ID
  // is dropped too. Subject's two encoded lines are joined into one. X-Long decodes to 92
  // characters: "X-Long: " and the a's, blank and b's make 69, adding the blank and the c's would
  // make 100, past 77, so the c's go on a line of their own behind one blank.
  EXPECT_EQ(Extract(mailbox).text,
            "\t=?UTF-8?Q?third_line_=C3=A4?=\r\n"
            "Subject: Gr\x81\xE1" "e aus K\x94ln\r\n"
            "X-Long: " + std::string(30, 'a') + " " + std::string(30, 'b') + "\r\n"
            " " + std::string(30, 'c') + "\r\n"
            "MIME-Version: 1.0\r\n"
            "\r\n"
            "text\r\n");
}

TEST(DecodedExtractTest, EncodedWordsWithoutMimeDecodeTheHeaderOnly) {
  const std::string mailbox =
      fixtures::InMailbox("Subject: =?ISO-8859-1?Q?K=F6ln?=\nFrom: a@x\n\nK\x94ln =?as-is?= \xE9\n");
  // With no MIME header line only the header is decoded, and the body, its "=?" included, is
  // copied byte for byte.
  EXPECT_EQ(Extract(mailbox).text,
            "Subject: K\x94ln\r\nFrom: a@x\r\n\r\nK\x94ln =?as-is?= \xE9\r\n");
}

TEST(DecodedExtractTest, BodiesOfEveryShape) {
  struct Case {
    const char* name;
    std::string message;
    std::string body;  // what follows the header's blank line
  };
  const Case cases[] = {
      {"HTML only", fixtures::HtmlOnly(),
       "Summer\xFFnews\r\n\r\nPrices from 5 EUR & up - see our site.\r\n\r\n* one\r\n"
       "* two...\r\n\r\nBye\r\nThe team\r\n"},
      {"Windows-1252, CR LF", fixtures::UnlabelledWindows1252CrLf(),
       "Die Rechnung \"Caf\x82\" betr\x84gt 12 EUR.\r\nSch\x94ne Gr\x81\xE1" "e\r\n"},
      {"a routing word at the start of a decoded line is filtered like any other",
       "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n"
       "Content-Transfer-Encoding: base64\n\n" "UmVjZWl2ZWQ6IHgKTGluZXM6IDIKa2VwdCAgIAo=\n",
       "kept\r\n"},
      {"missing boundary", fixtures::MissingBoundary(),
       "--abc\r\nContent-Type: text/plain\r\n\r\nCan you read this?\r\n--abc--\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Extract(fixtures::InMailbox(c.message)).text;
    // The header's blank line is the first empty line, so everything after it is the body to
    // compare.
    std::size_t blank = text.find("\r\n\r\n");
    ASSERT_NE(blank, std::string::npos);
    EXPECT_EQ(text.substr(blank + 4), c.body);
  }
}

TEST(DecodedExtractTest, AHugeTextIsCutAndOfferedWhole) {
  Extracted out = Extract(fixtures::InMailbox(fixtures::HugeSingleLineBase64()));
  // The size of the text that was not shown is given in the cut line, and the part is offered
  // whole as attachment 1.
  EXPECT_TRUE(out.text.ends_with(
      "\r\n[the rest of the text, 6656 KB, is not shown: it is attachment 1]\r\n"))
      << out.text.substr(out.text.size() - 200);
  EXPECT_TRUE(out.shown.text_cut);
  // A cut text alone makes HasParts true, with no attachment listed.
  EXPECT_TRUE(out.shown.HasParts());
}

}  // namespace
}  // namespace pelk::mail
