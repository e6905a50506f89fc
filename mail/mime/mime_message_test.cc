// Whole messages decoded: today's clients' mail, malformed mail, attachments.

#include "mail/mime/mime_message.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mail/mime/test_mime_messages.h"

namespace pelk::mime {
namespace {

namespace fixtures = testing;

// Returns the text of the first field whose name matches exactly, case included. An absent header
// gives "(missing)", so a failed expectation names the gap instead of matching an empty string.
std::string HeaderText(const DecodedMessage& message, std::string_view name) {
  for (const HeaderField& field : message.headers) {
    if (field.name == name) return field.text;
  }
  return "(missing)";
}

// Renders each attachment through AttachmentLine, so one comparison checks number, name, type and
// size together, in the decoder's order.
std::vector<std::string> AttachmentLines(const DecodedMessage& message) {
  std::vector<std::string> lines;
  for (const Attachment& attachment : message.attachments) {
    lines.push_back(AttachmentLine(attachment));
  }
  return lines;
}

// One table row: the fixture, the expected Subject text, the expected body lines, and the expected
// AttachmentLine of each listed part in order.
struct MessageCase {
  const char* name;
  std::string raw;
  std::string subject;
  std::vector<std::string> body;
  std::vector<std::string> attachments;
};

TEST(DecodeMessageTest, MailFromCommonClientsReadsAsText) {
  // In the alternative case the empty list shows that the HTML rendering is not listed as a part.
  // In the HTML-only case the expected lines leave out the title, style sheet, script and comment,
  // turn entities into characters and collapse the blanks in "our   site".
  const MessageCase cases[] = {
      {"UTF-8 quoted-printable",
       fixtures::Utf8QuotedPrintable(),
       "Grüße aus Köln",
       {"Hallo Ann,", "",
        "wir sehen uns nächste Woche in Köln. Das Café am Dom ist reserviert – um 15 Uhr.", "",
        "Grüße", "Jürgen"},
       {}},
      {"alternative: the text part is shown, the HTML not listed",
       fixtures::AlternativeTextAndHtml(),
       "Lunch on Friday?",
       {"Hi Ann,", "", "shall we try the new place “Le Café” on Friday?", "", "Bob"},
       {}},
      {"HTML only, Windows-1252",
       fixtures::HtmlOnly(),
       "June newsletter",
       {"Summer\u00A0news", "", "Prices from 5 € & up – see our site.", "", "* one", "* two…",
        "", "Bye", "The team"},
       {}},
      {"base64 UTF-8",
       fixtures::Base64Utf8(),
       "Foto",
       {"Hallo Ann,", "", "das Foto vom Sommerfest – mit Grüßen aus Köln. 😀", "Bis bald!"},
       {}},
      {"unlabelled 8-bit is Windows-1252, CR LF lines",
       fixtures::UnlabelledWindows1252CrLf(),
       "Rechnung",
       {"Die Rechnung „Café“ beträgt 12 €.", "Schöne Grüße"},
       {}},
      {"RFC 2231 attachment name",
       fixtures::TextWithPdfAttachment(),
       "Report",
       {"Here is the report."},
       {"[attachment 2: Bericht für Köln.pdf, application/pdf, 314 bytes]"}},
  };
  for (const MessageCase& c : cases) {
    // Tags each failure with the case name, since all cases share these assertions; every fixture
    // is small, so nothing is cut from the body.
    SCOPED_TRACE(c.name);
    std::optional<DecodedMessage> decoded = DecodeMessage(c.raw);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(decoded->mime);
    EXPECT_EQ(HeaderText(*decoded, "Subject"), c.subject);
    EXPECT_EQ(decoded->body, c.body);
    EXPECT_EQ(AttachmentLines(*decoded), c.attachments);
    EXPECT_EQ(decoded->body_cut, 0);
  }
}

// X-Split-Character splits one character's bytes across two encoded words. The expected "Grüße"
// holds only if adjacent words of one charset are joined before decoding and the folding
// whitespace between them is dropped.
TEST(DecodeMessageTest, EncodedWordsOverFoldedLines) {
  std::optional<DecodedMessage> decoded = DecodeMessage(fixtures::FoldedEncodedSubjects());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(HeaderText(*decoded, "From"), "François <francois@example.fr>");
  EXPECT_EQ(HeaderText(*decoded, "Subject"), "Grüße aus Köln");
  EXPECT_EQ(HeaderText(*decoded, "X-Split-Character"), "Grüße");
  EXPECT_EQ(HeaderText(*decoded, "X-Latin1"), "Einladung zum Sommerfest über dem Rhein in Köln");
}

TEST(DecodeMessageTest, MalformedMailShowsWhatCanBeDecoded) {
  {
    // Without a boundary parameter the "--abc" lines cannot split parts, so the test only asks
    // that the sentence appear somewhere in the body.
    SCOPED_TRACE("missing boundary: the multipart's text as it stands");
    std::optional<DecodedMessage> decoded = DecodeMessage(fixtures::MissingBoundary());
    ASSERT_TRUE(decoded.has_value());
    std::string body;
    for (const std::string& line : decoded->body) body += line + "\n";
    EXPECT_NE(body.find("Can you read this?"), std::string::npos) << body;
  }
  {
    SCOPED_TRACE("truncated base64: the text, and the part with what arrived of it");
    std::optional<DecodedMessage> decoded = DecodeMessage(fixtures::TruncatedBase64());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->body, std::vector<std::string>{"The attachment was cut off."});
    ASSERT_EQ(decoded->attachments.size(), 1u);
    EXPECT_EQ(decoded->attachments[0].name, "report.pdf");
    // The fixture keeps the first 100 base64 characters, which decode to at most 100 / 4 * 3 = 75
    // bytes; a size from 1 to 99 means the partial data was kept.
    EXPECT_GT(decoded->attachments[0].size, 0);
    EXPECT_LT(decoded->attachments[0].size, 100);
  }
  {
    SCOPED_TRACE("unknown charset: valid UTF-8 stays UTF-8; bad encoded words stay");
    std::optional<DecodedMessage> decoded = DecodeMessage(fixtures::UnknownCharset());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->body, std::vector<std::string>{"Köln in UTF-8, with an unknown label."});
    // The second encoded word has no closing "?=", so it must pass through as written.
    EXPECT_NE(HeaderText(*decoded, "Subject").find("=?UTF-8?B?bad"), std::string::npos);
  }
}

TEST(DecodeMessageTest, HugeSingleLineBodyIsCutAndStaysWhole) {
  const std::string raw = fixtures::HugeSingleLineBase64();
  std::optional<DecodedMessage> decoded = DecodeMessage(raw);
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->body.size(), 1u);
  EXPECT_EQ(static_cast<int64_t>(decoded->body[0].size()), kMaxBodyBytes);
  EXPECT_EQ(decoded->body[0].substr(0, 6), "ABCABC");
  // 10 MB of base64 gives three bytes per four characters: 10485760 / 4 * 3 = 7864320 bytes, shown
  // as 7680 KB. The body keeps 1048576 of them, so body_cut is 6815744.
  const int64_t whole = (10 << 20) / 4 * 3;
  EXPECT_EQ(decoded->body_cut, whole - kMaxBodyBytes);
  ASSERT_TRUE(decoded->body_part.has_value());
  EXPECT_EQ(AttachmentLine(*decoded->body_part), "[attachment 1: text/plain, 7680 KB]");

  // The whole text is still there as part 1.
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(WriteAttachment(raw, 1, ::fileno(out)), 0);
  // Seeking to the end reports the file size, which must be the full 7864320 bytes, not the cut
  // body.
  EXPECT_EQ(::lseek(::fileno(out), 0, SEEK_END), whole);
  std::fclose(out);
}

// Builds depth + 1 nested multipart/mixed levels, each opened by the previous boundary and none
// closed, with a text part "deep" at the bottom; depth 1 gives boundaries b0 and b1, then the
// text.
std::string Nested(int depth) {
  std::string raw = "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b0\n\n";
  for (int i = 0; i < depth; ++i) {
    raw += "--b" + std::to_string(i) + "\nContent-Type: multipart/mixed; boundary=b" +
           std::to_string(i + 1) + "\n\n";
  }
  return raw + "--b" + std::to_string(depth) + "\nContent-Type: text/plain\n\ndeep\n";
}

TEST(DecodeMessageTest, DeepNestingNeitherCrashesNorRecursesWithoutBound) {
  for (int depth : {998, 5000}) {
    SCOPED_TRACE(depth);
    std::optional<DecodedMessage> decoded = DecodeMessage(Nested(depth));
    // A nullopt result passes. Otherwise the expectation holds only if the bottom text was not
    // reached and taken as the body.
    if (decoded) {
      EXPECT_TRUE(decoded->body.empty() || decoded->body[0] != "deep");
    }
  }
}

TEST(WriteAttachmentTest, SavesTheDecodedBytesOfTheNumberedPart) {
  const std::string raw = fixtures::TextWithPdfAttachment();
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  // The message has part 1 (the text) and part 2 (the PDF). The saved bytes must match the
  // fixture's bytes, which include all 256 byte values.
  ASSERT_EQ(WriteAttachment(raw, 2, ::fileno(out)), 0);
  std::rewind(out);
  std::string saved;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) saved.append(buffer, n);
  std::fclose(out);
  EXPECT_EQ(saved, fixtures::ReportPdfBytes());

  // Numbers start at 1 and this message has two parts, so 3 and 0 both fall outside.
  EXPECT_EQ(WriteAttachment(raw, 3, 1), kNoSuchAttachment);
  EXPECT_EQ(WriteAttachment(raw, 0, 1), kNoSuchAttachment);
}

TEST(WriteAttachmentTest, AFailedWriteIsReported) {
  // Writes to /dev/full fail with ENOSPC, and that errno must come back as the result.
  int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(WriteAttachment(fixtures::TextWithPdfAttachment(), 2, full), ENOSPC);
  ::close(full);
}

TEST(AttachmentTextTest, NamesAndSizesAsShown) {
  struct Case {
    Attachment attachment;
    std::string line;
    std::string file_name;
  };
  // Sizes below 1024 show as bytes, and 1 reads "1 byte". 188416 / 1024 = 184 KB, and 25 << 20
  // gives 25 MB. The line keeps the name as given. The file name keeps only its last part after
  // "/" or "\" and drops control characters. It falls back to "attachment" plus the number, and
  // ".png" for image/png, when the name is empty or ends in "..".
  const Case cases[] = {
      {{2, "report.pdf", "application/pdf", 188416}, "[attachment 2: report.pdf, application/pdf, 184 KB]",
       "report.pdf"},
      {{3, "", "image/png", 1}, "[attachment 3: image/png, 1 byte]", "attachment3.png"},
      {{4, "../../.ssh/authorized_keys", "text/plain", 1023},
       "[attachment 4: ../../.ssh/authorized_keys, text/plain, 1023 bytes]", "authorized_keys"},
      {{5, "C:\\Users\\bob\\Q3 plan.xlsx", "application/octet-stream", 25 << 20},
       "[attachment 5: C:\\Users\\bob\\Q3 plan.xlsx, application/octet-stream, 25 MB]",
       "Q3 plan.xlsx"},
      {{6, "dir/..", "application/x-data", 2048}, "[attachment 6: dir/.., application/x-data, 2 KB]",
       "attachment6"},
      {{7, "bad\x1b[2Jname\n.txt", "text/plain", 10}, "[attachment 7: bad\x1b[2Jname\n.txt, text/plain, 10 bytes]",
       "bad[2Jname.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(AttachmentLine(c.attachment), c.line);
    EXPECT_EQ(AttachmentFileName(c.attachment), c.file_name);
  }
}

}  // namespace
}  // namespace pelk::mime
