// Flush ctrl-Z against a live delivery: the real pelk-deliver --watch
// appends 200 messages to JO's mailbox while JO's mailer (over a headless
// console) flushes Ctrl-Z from it again and again. Every message must be
// in the mailbox exactly once at the end. The waits are bounded, so a
// broken lock fails the test instead of hanging it; no speed is asserted.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "mail/test_mailer_fixture.h"
#include "platform/netware/bindery.h"
#include "tests/tmux_harness.h"

namespace pelk::mail {
namespace {

namespace fs = std::filesystem;
using pelk::testing::Spawn;
using pelk::testing::WaitForExit;
using testing::MailerTest;
using testing::ReadFile;
using testing::WriteFile;

constexpr int kJobs = 200;
constexpr auto kPatience = std::chrono::minutes(3);

// Made absolute at once: the mailer changes the current directory.
std::string DeliverBinary() {
  const char* bin = std::getenv("PELK_BIN");
  return fs::absolute(std::string(bin ? bin : ".") + "/pelk-deliver").string();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class FlushDeliveryTest : public MailerTest {
 protected:
  void SetUp() override {
    agent_binary_ = DeliverBinary();
    ASSERT_EQ(::access(agent_binary_.c_str(), X_OK), 0) << agent_binary_ << " is missing";
    fs::create_directories(dir_.path() / "SYSTEM");
    fs::create_directories(Sender());
    WriteFile(dir_.path() / "SYSTEM" / "BINDERY",
              netware::emu::FormatBindery({{"JO", 0x1A, 1, "Jo Smith"}, {"ME", 0x1B, 1, "Me"}}));
    WriteFile(dir_.path() / "SYSTEM" / "HOSTS", "pelk.invalid\r\n");
  }
  fs::path Sender() const { return dir_.path() / "MAIL" / "1B"; }
  // The jobs in the queue layout: text first, the envelope last, so the
  // agent never finds half a job.
  void QueueJobs() const {
    for (int n = 1; n <= kJobs; ++n) {
      const std::string text = "Subject: flush " + std::to_string(n) + "\r\n\r\nBody f-" + std::to_string(n) + "\r\n";
      WriteFile(Sender() / (std::to_string(n) + ".TXT"), text);
      WriteFile(Sender() / (std::to_string(n) + ".wrk"), "pelk.invalid\r\nme@pelk.invalid\r\njo@pelk.invalid\r\n");
    }
  }
  std::string agent_binary_;
  bool QueueEmpty() const {
    for (const auto& entry : fs::directory_iterator(Sender())) {
      if (entry.path().extension() == ".wrk") return false;
    }
    return true;
  }
};

TEST_F(FlushDeliveryTest, NoDeliveredMessageIsLostToAFlush) {
  WriteFile(mailbox(), "From a@pelk.invalid Sat Dec 12 10:00:00 2026\r\nSubject: old\r\n\r\nold\x1A\r\n\r\n");
  Start();
  QueueJobs();
  const pid_t agent = Spawn({agent_binary_, "--watch", "--interval", "0.05", "--volume",
                             dir_.path().string(), "--log", (dir_.path() / "log").string()});
  ASSERT_GT(agent, 0);
  int flushes = 0;
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (!QueueEmpty() && std::chrono::steady_clock::now() < give_up) {
    Keys({toolkit::AltLetter('Z')});
    ++flushes;
  }
  Keys({toolkit::AltLetter('Z')});  // and once more after the last delivery
  ::kill(agent, SIGTERM);
  WaitForExit(agent);

  ASSERT_TRUE(QueueEmpty()) << ReadFile(dir_.path() / "log");
  const std::string box = ReadFile(mailbox());
  for (int n = 1; n <= kJobs; ++n) {
    ASSERT_EQ(Count(box, "\r\nBody f-" + std::to_string(n) + "\r\n"), 1) << "message " << n;
  }
  EXPECT_EQ(Count(box, "\x1A"), 0);
  EXPECT_NE(box.find("old\r\r\n"), std::string::npos) << "the Ctrl-Z became a carriage return";
  EXPECT_GT(flushes, 1);
  EXPECT_FALSE(fs::exists(lock_file()));
}

}  // namespace
}  // namespace pelk::mail
