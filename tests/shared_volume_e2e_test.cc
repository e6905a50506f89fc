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
using pelk::testing::Quote;
using pelk::testing::TmuxServer;

class SharedVolumeE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pelk::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    bin_ = pelk::testing::BinDir();
    for (const char* program : {"pelkadm", "mail"}) {
      if (!fs::exists(bin_ / program)) GTEST_SKIP() << program << " not built in " << bin_;
    }
    std::string pattern = (fs::temp_directory_path() / "pelk-shared-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    volume_ = pattern;
    ASSERT_EQ(Command("pelkadm init"), "0\n");
    ASSERT_EQ(Command("pelkadm useradd TESTER Tester"), "0\n");
  }
  void TearDown() override {
    tmux_.reset();
    std::error_code ignored;
    if (!volume_.empty()) fs::remove_all(volume_, ignored);
  }

  std::string Environment() const {
    return "env -u PELK_SERVER -u PELK_CONNECTION -u PELK_HOME PELKROOT=" + Quote(volume_.string()) +
           " PELK_LOGIN=TESTER TERM=xterm ";
  }
  std::string Command(const std::string& line) const {
    return pelk::testing::Run(Environment() + Quote((bin_ / line.substr(0, line.find(' '))).string()) +
                              line.substr(line.find(' ')) + " >/dev/null 2>&1; echo $?");
  }
  void StartMailer() {
    tmux_ = std::make_unique<TmuxServer>(
        80, 25, Environment() + Quote((bin_ / "mail").string()) + "; echo rc=$?; sleep 600");
  }

  fs::path bin_, volume_;
  std::unique_ptr<TmuxServer> tmux_;
};

TEST_F(SharedVolumeE2eTest, AFullServerSaysItHasNoFreeConnection) {
  ConnectionTable table(volume_ / "SYSTEM");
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
  StateFile table = StateFile::Open(volume_ / "SYSTEM" / "CONNECT.LCK", /*create=*/true);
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
