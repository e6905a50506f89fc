// A program started by another through the command interpreter, as the
// mailer starts the address book program: the real pelkadm binary reports
// the station it finds itself on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "netware/shell_services.h"
#include "platform/dos/exec.h"
#include "platform/dos/test_temp_tree.h"
#include "platform/netware/emulated_shell.h"
#include "platform/netware/process_shell.h"
#include "tests/tmux_harness.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;

using pelk::testing::ReadFile;

std::string Pelkadm() { return (pelk::testing::BinDir() / "pelkadm").string(); }

// The first `lines` lines of a text, without the last line end.
std::string Head(const std::string& text, int lines) {
  std::vector<std::string> all = pelk::testing::Lines(text);
  std::string head;
  for (int i = 0; i < lines && i < static_cast<int>(all.size()); ++i) head += (i ? "\n" : "") + all[i];
  return head;
}

class FoundationE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("PELKROOT", volume_.c_str(), 1);
    setenv("PELK_LOGIN", "JSMITH", 1);
    for (const char* name : {"PELK_CONNECTION", "PELK_SERVER", "COMSPEC"}) unsetenv(name);
    ASSERT_EQ(Shell("init --server office1"), 0);
    ASSERT_EQ(Shell("useradd JSMITH 'John Smith'"), 0);
    ASSERT_EQ(Shell("useradd BOB"), 0);
    netware::emu::SetProcessShell(nullptr);
  }
  void TearDown() override {
    netware::emu::SetProcessShell(nullptr);
    for (const char* name : {"PELKROOT", "PELK_LOGIN", "PELK_CONNECTION"}) unsetenv(name);
  }

  int Shell(const std::string& args) const {
    return std::system((Pelkadm() + " " + args + " >/dev/null 2>&1").c_str());
  }
  // `pelkadm whoami` started as a child through the command interpreter,
  // with `prefix` (variable settings) before it on the command line.
  std::string ChildWhoAmI(const std::string& prefix = "") const {
    const fs::path out = tree_ / "whoami.txt";
    dos::Result<int> code =
        dos::RunCommandInterpreter("/C " + prefix + Pelkadm() + " whoami > " + out.string());
    EXPECT_TRUE(code.ok() && *code == 0);
    return ReadFile(out);
  }

  dos::TempTree tree_;
  fs::path volume_ = tree_ / "vol";
};

TEST_F(FoundationE2eTest, ChildIsTheSameStationOnlyForTheSameUser) {
  netware::emu::StationSettings bob;
  bob.login_name = "BOB";
  netware::emu::EmulatedShell other(volume_ / "SYSTEM", bob);
  ASSERT_EQ(other.GetConnectionNumber(), 1);  // so the parent's number is not 1 by chance
  ASSERT_EQ(netware::GetConnectionNumber(), 2);

  EXPECT_EQ(Head(ChildWhoAmI(), 3), "connection: 2\nlogin name: JSMITH\nobject ID: 1000001");
  // The inherited number names JSMITH's station: another login gets a
  // station of its own rather than JSMITH's messages and identity.
  EXPECT_EQ(Head(ChildWhoAmI("PELK_LOGIN=BOB "), 3), "connection: 3\nlogin name: BOB\nobject ID: 1000002");
}

}  // namespace
}  // namespace pelk
