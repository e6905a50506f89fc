/*
 * Checks how a mail directory is scanned for queue jobs and how a job's envelope is read. Each
 * test builds files in a fresh temporary directory. It then compares what the scan functions
 * report with the expected job numbers and envelope fields.
 */
#include "queue/job_scan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "queue/queue_test_util.h"

namespace pelk::queue {
namespace {

using testing::TempMailDirectory;
using testing::WriteBytes;

TEST(CompleteJobs, TakesOnlyFinishedNumberedJobs) {
  TempMailDirectory dir;
  // The case of the extension varies on purpose. A job counts whatever the case of .wrk and .TXT.
  // A leading zero or a non-numeric base is no job, and SEQUENCE.SEQ is not taken as one.
  for (const char* name : {"1.wrk", "1.TXT",                 // mailer's job
                           "2.WRK", "2.TXT",                 // broadcast's job
                           "3.wrk", "3.TXT", "3.lck",        // still written
                           "4.wrk",                          // text missing
                           "-5.wrk", "-5.txt",               // after the wrap
                           "07.wrk", "07.TXT",               // not a job number
                           "x.wrk", "x.TXT", "SEQUENCE.SEQ"}) {
    WriteBytes(dir / name, "");
  }
  std::vector<int> numbers;
  for (const JobOnDisk& job : CompleteJobs(dir.path())) numbers.push_back(job.number);
  // Sorted because the order of the directory scan is not fixed.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{-5, 1, 2}));
  // Job 4 has an envelope but no text, so it shows up only as a lone envelope and not as a
  // complete job.
  ASSERT_EQ(LoneEnvelopes(dir.path()).size(), 1u);
  EXPECT_EQ(LoneEnvelopes(dir.path())[0].number, 4);
  // Job 3 is left out of the complete jobs because its .lck file still exists.
  EXPECT_TRUE(JobLocked(dir.path(), 3));
  EXPECT_FALSE(JobLocked(dir.path(), 1));
}

TEST(ReadEnvelope, NeedsThreeLines) {
  TempMailDirectory dir;
  WriteBytes(dir / "1.wrk", "far.org\r\nme@here\r\nbob@far.org\r\n");
  // Only host and sender are here, one line short of an envelope.
  WriteBytes(dir / "2.wrk", "far.org\r\nme@here\r\n");
  auto envelope = ReadEnvelope(dir / "1.wrk");
  ASSERT_TRUE(envelope.ok());
  EXPECT_EQ(envelope->host, "far.org");
  EXPECT_EQ(envelope->sender, "me@here");
  EXPECT_EQ(envelope->recipient, "bob@far.org");
  EXPECT_EQ(ReadEnvelope(dir / "2.wrk").error(), dos::kBadFormat);
}

}  // namespace
}  // namespace pelk::queue
