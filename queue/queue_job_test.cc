/*
 * Tests QueueJob end to end in a temporary mail directory. It checks the exact bytes of the
 * envelope and message it writes, and that a failure leaves nothing behind.
 */
#include "queue/queue_job.h"

#include <gtest/gtest.h>

#include "queue/queue_test_util.h"

namespace pelk::queue {
namespace {

using testing::ReadBytes;
using testing::TempMailDirectory;
using testing::WriteBytes;
namespace fs = std::filesystem;

TEST(QueueJob, UsesTheUsersOwnIdentityWithoutTheGateway) {
  TempMailDirectory dir;
  // The compose file's base is USER cut to eight characters, so "johnathan" gives JOHNATHA.NEW.
  WriteBytes(dir / "JOHNATHA.NEW", "From: j@h\r\n\r\nhi\r\n");
  SendSettings settings;
  settings.mail_directory = dir.dir();
  settings.user = "johnathan";
  settings.host = "h";
  settings.gw_user = "gw";
  settings.gw_host = "gate";
  auto n = QueueJob(settings, "ann");
  ASSERT_TRUE(n.ok()) << n.error();
  EXPECT_EQ(*n, 1);
  // The envelope lines are the host, user@host as sender, and the entry qualified with the host.
  EXPECT_EQ(ReadBytes(dir / "1.wrk"), "h\r\njohnathan@h\r\nann@h\r\n");
  EXPECT_EQ(ReadBytes(dir / "1.TXT"), "From: j@h\r\nMessage-ID: <1.johnathan@h>\r\n\r\nhi\r\n");
  EXPECT_FALSE(fs::exists(dir / "1.lck"));
}

TEST(QueueJob, FailureLeavesNoHalfJob) {
  TempMailDirectory dir;
  SendSettings settings;
  settings.mail_directory = dir.dir();
  settings.user = "me";
  // No compose file: nothing is numbered or written.
  EXPECT_EQ(QueueJob(settings, "ann").error(), dos::kFileNotFound);
  // Empty means not even SEQUENCE.SEQ was created.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace pelk::queue
