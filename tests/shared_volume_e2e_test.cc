// The real mailer on a volume whose server cannot serve it: every
// connection number taken, or the connection table held locked by another
// program that never lets go. Each time it ends at once with one line that
// says why, instead of a first-run notice and a run-time error (or a blank
// screen for ever). Skipped when tmux is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/netware/connections.h"
#include "platform/netware/state_file.h"
#include "tests/tmux_harness.h"

namespace {

namespace fs = std::filesystem;
using pelk::netware::emu::ConnectionRecord;
using pelk::netware::emu::ConnectionTable;
using pelk::netware::emu::StateFile;
using pelk::testing::TestVolume;
using pelk::testing::TmuxServer;

class SharedVolumeE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pelk::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    volume_ = std::make_unique<TestVolume>("pelk-shared");
    ASSERT_TRUE(volume_->ready());
    ASSERT_FALSE(volume_->AddUser("TESTER", "Tester").empty());
  }
  void TearDown() override {
    tmux_.reset();
    volume_.reset();
  }
  fs::path System() const { return volume_->path() / "SYSTEM"; }
  void StartMailer() {
    tmux_ = std::make_unique<TmuxServer>(
        80, 25, volume_->Environment() + "PELK_LOGIN=TESTER mail; echo rc=$?; sleep 600");
  }

  std::unique_ptr<TestVolume> volume_;
  std::unique_ptr<TmuxServer> tmux_;
};

TEST_F(SharedVolumeE2eTest, AFullServerSaysItHasNoFreeConnection) {
  ConnectionTable table(System());
  std::vector<ConnectionTable::Held> held;
  for (int i = 0; i < 250; ++i) {
    std::optional<ConnectionTable::Held> one = table.Take(ConnectionRecord{});
    ASSERT_TRUE(one) << "number " << i + 1;
    held.push_back(std::move(*one));
  }
  StartMailer();
  ASSERT_TRUE(tmux_->WaitFor("rc=1"));
  const std::string screen = tmux_->ScreenText();
  EXPECT_NE(screen.find("mail: the file server "), std::string::npos) << screen;
  EXPECT_NE(screen.find(" has no free connection (all 250 are in use)"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("You have not setup"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Runtime error"), std::string::npos) << screen;
}

TEST_F(SharedVolumeE2eTest, AConnectionTableHeldForEverEndsTheMailerWithTheHolderNamed) {
  StateFile table = StateFile::Open(System() / "CONNECT.LCK", /*create=*/true);
  ASSERT_TRUE(table.TryLock(StateFile::Kind::kExclusive, 0, 0));
  StartMailer();
  // The wait lasts a few seconds: 200 looks are ten.
  ASSERT_TRUE(tmux_->WaitFor("rc=75", 400));
  const std::string screen = tmux_->ScreenText();
  EXPECT_NE(screen.find("CONNECT.LCK is locked by process " + std::to_string(::getpid())),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("gave up after 5 seconds"), std::string::npos) << screen;
}

}  // namespace
