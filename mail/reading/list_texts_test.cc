// The list's sender and subject decoded from the message's header.

#include "mail/reading/list_texts.h"

#include <gtest/gtest.h>

#include "mail/mime/test_mime_messages.h"
#include "mailbox/test_mailbox_files.h"

namespace pelk::mail {
namespace {

namespace fixtures = mime::testing;
using testing::TempDir;
using testing::WriteFile;

// Removes the blank padding before comparing. A text made only of blanks becomes empty, because
// find_last_not_of gives npos and npos + 1 wraps to 0.
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(ListTextsTest, EncodedSendersAndSubjectsAreDecodedThenCut) {
  // Decoded, this is 40 x, a blank, one code-page byte, a blank and 60 y, which is 103 characters.
  // Cut to 80 after decoding, it keeps 40 + 3 + 37, hence the 37 y expected below.
  const std::string long_subject =
      "=?UTF-8?Q?" + std::string(40, 'x') + "_=C3=A4_" + std::string(60, 'y') + "?=";
  const std::string messages[] = {
      fixtures::Utf8QuotedPrintable(),
      fixtures::FoldedEncodedSubjects(),
      "From: plain@example.org\nSubject: " + long_subject + "\nMIME-Version: 1.0\n\nx\n",
      "From: K\x94ln <k@x>\nSubject: not MIME: \x81" "ber\n\nx\n",
      "From: =?UTF-8?B?QW5u?= <a@x>\nFrom: Last\tWins <l@x>\nSubject:\t=?UTF-8?B?QW5u?=\n\nx\n",
  };
  struct Expected {
    std::string from;
    std::string subject;
  };
  // Entry n of the index is checked against element n - 1. The strings hold code page 437 bytes.
  const Expected expected[] = {
      {"J\x81rgen M\x81ller <juergen@example.de>", "Gr\x81\xE1" "e aus K\x94ln"},
      {"Fran\x87ois <francois@example.fr>", "Gr\x81\xE1" "e aus K\x94ln"},
      {"plain@example.org", std::string(40, 'x') + " \x84 " + std::string(37, 'y')},
      {"K\x94ln <k@x>", "not MIME: \x81" "ber"},
      {"Last Wins <l@x>", ""},  // a tab does not part words: the index has no subject
  };
  TempDir dir;
  std::string mailbox;
  // All five messages go into one mailbox file, in order, so each entry's header is found by its
  // offset in the index.
  for (const std::string& message : messages) mailbox += fixtures::InMailbox(message);
  WriteFile(dir / "U.MSG", mailbox);
  MessageIndex index;
  ASSERT_EQ(IndexMailbox(dir / "U.MSG", MailMode::kNormal, &index), 0);
  ASSERT_EQ(index.MessageCount(), 5);
  for (int entry = 1; entry <= 5; ++entry) {
    SCOPED_TRACE(entry);
    ListTexts texts = DecodedListTexts(dir / "U.MSG", index, entry);
    EXPECT_EQ(Trimmed(texts.from), expected[entry - 1].from);
    EXPECT_EQ(Trimmed(texts.subject), expected[entry - 1].subject);
    // Every text is padded to 80, even an empty subject.
    EXPECT_EQ(texts.from.size(), 80u);
    EXPECT_EQ(texts.subject.size(), 80u);
  }
}

// After indexing, the file is replaced. Its identity then no longer matches the index, so no
// header is read and the index's own text stands.
TEST(ListTextsTest, AFileThatIsNoLongerTheOneIndexedIsNotRead) {
  TempDir dir;
  WriteFile(dir / "U.MSG", fixtures::InMailbox(fixtures::Utf8QuotedPrintable()));
  MessageIndex index;
  ASSERT_EQ(IndexMailbox(dir / "U.MSG", MailMode::kNormal, &index), 0);
  std::filesystem::remove(dir / "U.MSG");
  WriteFile(dir / "U.MSG", fixtures::InMailbox(fixtures::AlternativeTextAndHtml()));
  ListTexts texts = DecodedListTexts(dir / "U.MSG", index, 1);
  // The subject stays exactly as the index holds it, still encoded.
  EXPECT_EQ(Trimmed(texts.subject), "=?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=");
}

}  // namespace
}  // namespace pelk::mail
