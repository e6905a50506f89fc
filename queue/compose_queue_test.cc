#include "queue/compose_queue.h"

#include <gtest/gtest.h>

#include "queue/kept_copy.h"
#include "queue/queue_test_util.h"

namespace pelk::queue {
namespace {

using testing::ReadBytes;
using testing::TempMailDirectory;
using testing::WriteBytes;
namespace fs = std::filesystem;

// Year, month, day, weekday, hour, minute and second, as DateLineText reads them, so this is
// Saturday 12 December 2026 at 13:05:07.
const dos::DateTime kNow{2026, 12, 12, 6, 13, 5, 7, 0};
const std::string kSeparator(78, '=');

class ComposeQueueTest : public ::testing::Test {
 protected:
  SendSettings Settings() const {
    SendSettings s;
    s.mail_directory = dir_.dir();
    s.user = "me";
    s.host = "here.org";
    s.gw_user = "gwuser";
    s.gw_host = "gate.org";
    return s;
  }
  void WriteCompose(const std::string& bytes) { WriteBytes(dir_ / "me.NEW", bytes); }
  std::string Job(int n, const char* extension) const {
    return ReadBytes(dir_ / (std::to_string(n) + "." + extension));
  }

  TempMailDirectory dir_;
};

// The job files byte for byte: a separator, a To: line continued on a
// second line, a local name, a Cc: line, and the gateway in force.
TEST_F(ComposeQueueTest, WritesOneExactJobPerRecipient) {
  // The counter holds 41, so the three recipients get 42, 43 and 44, and the file ends up holding
  // 44.
  WriteBytes(dir_ / "SEQUENCE.SEQ", "41\r\n");
  WriteCompose(
      "Date: Sat, 12 Dec 26 13:05:07 EST\r\n"
      "From: \"Gate Way\" <gwuser@gate.org>\r\n"
      "To: bob@far.org,\r\n"
      "    jsmith\r\n"
      "Cc: \"Ann Lee\" <ann@near.net>\r\n"
      "Subject: Lunch  \r\n" +
      kSeparator + "\r\n\r\n\r\nSee you at noon.  \r\n\r\n\r\n-- \r\nme\r\n");
  SendSettings settings = Settings();
  settings.gateway = true;
  std::vector<int16_t> shown;
  ASSERT_TRUE(QueueComposeFile(settings, kNow, [&](int16_t n) { shown.push_back(n); }).ok());

  EXPECT_EQ(shown, (std::vector<int16_t>{42, 43, 44}));
  EXPECT_EQ(Job(42, "wrk"), "far.org\r\nme@here.org\r\nbob@far.org\r\n");
  // jsmith, continued on the second To: line, still gets its own job, qualified with the user's
  // host.
  EXPECT_EQ(Job(43, "wrk"), "here.org\r\nme@here.org\r\njsmith@here.org\r\n");
  EXPECT_EQ(Job(44, "wrk"), "near.net\r\nme@here.org\r\nann@near.net\r\n");
  const auto text = [](int n) {
    // Trailing blanks go ("Lunch  ", "noon.  ", "-- "), the separator line is dropped without an
    // added blank line because one already follows it, and the Message-ID comes right after From:.
    // Only the number differs between jobs.
    return "Date: Sat, 12 Dec 26 13:05:07 EST\r\n"
           "From: \"Gate Way\" <gwuser@gate.org>\r\n"
           "Message-ID: <" + std::to_string(n) + ".gwuser@gate.org>\r\n"
           "To: bob@far.org,\r\n"
           "    jsmith\r\n"
           "Cc: \"Ann Lee\" <ann@near.net>\r\n"
           "Subject: Lunch\r\n"
           "\r\n\r\nSee you at noon.\r\n\r\n\r\n--\r\nme\r\n";
  };
  for (int n : {42, 43, 44}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Job(n, "TXT"), text(n));
    EXPECT_FALSE(fs::exists(dir_ / (std::to_string(n) + ".lck")));
  }
  EXPECT_EQ(ReadBytes(dir_ / "SEQUENCE.SEQ"), "44\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "me.NEW"));
  EXPECT_FALSE(fs::exists(dir_ / "me.out"));
}

TEST_F(ComposeQueueTest, WithoutRecipientsNoJobIsWritten) {
  for (const char* header : {"From: me\r\nSubject: x\r\n", "From: me\r\nTo:\r\n"}) {
    SCOPED_TRACE(header);
    WriteCompose(std::string(header) + "\r\ntext\r\n");
    ASSERT_TRUE(QueueComposeFile(Settings(), kNow).ok());
    // Without a recipient the sequence file is never created, yet the compose file is still
    // consumed.
    EXPECT_FALSE(fs::exists(dir_ / "SEQUENCE.SEQ"));
    EXPECT_FALSE(fs::exists(dir_ / "me.NEW"));
    EXPECT_FALSE(fs::exists(dir_ / "me.out"));
  }
}

TEST_F(ComposeQueueTest, MissingComposeFileFails) {
  auto status = QueueComposeFile(Settings(), kNow);
  EXPECT_EQ(status.error(), dos::kFileNotFound);
}

TEST_F(ComposeQueueTest, KeepsACopyOnlyWhenAskedTo) {
  const std::string compose = "From: me  \r\nTo: a@b\r\n" + kSeparator + "\r\n\r\nhi  \r\n";
  // The kept copy starts with a From line in the long date and 12-hour time, so 13:05:07 becomes
  // 1:05:07 p.m. It then holds the compose file unchanged, trailing blanks included, and ends with
  // one extra line holding a single blank.
  const std::string copy = "From me@here.org Saturday December 12, 2026  1:05:07 p.m.\r\n" +
                           compose + " \r\n";
  struct Case {
    const char* keepoutmail;
    const char* keepoutfile;
    bool kept;
  } cases[] = {{"Y", "sent.msg", true}, {"Y", "", false}, {"N", "sent.msg", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keepoutmail) + " " + c.keepoutfile);
    // Cleared each round so that a file left by an earlier case cannot pass for this one's.
    fs::remove(dir_ / "sent.msg");
    WriteCompose(compose);
    SendSettings settings = Settings();
    settings.keepoutmail = c.keepoutmail;
    settings.keepoutfile = c.keepoutfile[0] ? (dir_ / c.keepoutfile).string() : "";
    ASSERT_TRUE(QueueComposeFile(settings, kNow).ok());
    EXPECT_EQ(fs::exists(dir_ / "sent.msg"), c.kept);
    if (c.kept) {
      EXPECT_EQ(ReadBytes(dir_ / "sent.msg"), copy);
    }
  }
}

TEST(KeptCopyFromLine, UsesTheLongDateAndTwelveHourTime) {
  EXPECT_EQ(KeptCopyFromLine("me", "h", {2026, 5, 1, 5, 9, 5, 0, 0}),
            "From me@h Friday May 1, 2026 9:05:00 a.m.");
  EXPECT_EQ(KeptCopyFromLine("me", "h", {2026, 5, 1, 5, 12, 0, 0, 0}),
            "From me@h Friday May 1, 2026 12:00:00 p.m.");
  // Hour 0 stays 0 with a.m., while hour 12 reads 12 with p.m.
  EXPECT_EQ(KeptCopyFromLine("me", "h", {2026, 5, 1, 5, 0, 5, 9, 0}),
            "From me@h Friday May 1, 2026 0:05:09 a.m.");
}

}  // namespace
}  // namespace pelk::queue
