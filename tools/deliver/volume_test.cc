/*
 * Checks that a volume's SENDMAIL and HOSTS settings are read only when no other user could have
 * put them there. A file writable by everybody, a symbolic link, or a file owned by another user
 * gives an empty relay command and a problem text. A command handed to the agent directly is still
 * used. Each case builds a fresh TestVolume, so one case's chmod or link never carries into the
 * next.
 */
#include "tools/deliver/volume.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/deliver/test_volume.h"

namespace pelk::deliver {
namespace {

using testing::TestVolume;
namespace fs = std::filesystem;

// The server folder is shared by the volume's users; a SENDMAIL or HOSTS
// that one of them could write would let them choose the command the agent
// runs, or keep another host's mail here.
TEST(VolumeSettings, AreReadOnlyFromFilesNoUserCouldHavePlanted) {
  // Each row sets the mode given to both files and whether SENDMAIL is replaced by a symbolic link
  // to a regular file; c.trusted says whether the settings are expected to be read.
  struct Case {
    const char* what;
    mode_t mode;
    bool link;
    bool trusted;
  } cases[] = {
      {"the agent's own file", 0644, false, true},
      {"writable by everybody", 0666, false, false},
      {"a link", 0644, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestVolume volume;
    const Volume v = VolumeAt(volume.root());
    const fs::path sendmail = v.system_folder / "SENDMAIL";
    const fs::path hosts = v.system_folder / "HOSTS";
    const fs::path real = volume.root() / "real";
    TestVolume::Write(real, "/usr/sbin/relay -i\r\n");
    // In the link case only SENDMAIL is a link, while HOSTS stays a plain file at 0644.
    if (c.link) {
      fs::create_symlink(real, sendmail);
    } else {
      TestVolume::Write(sendmail, "/usr/sbin/relay -i\r\n");
      ::chmod(sendmail.c_str(), c.mode);
    }
    ::chmod(hosts.c_str(), c.mode);
    std::string relay_problem, hosts_problem;
    std::vector<std::string> relay = RelayCommand(v, std::nullopt, &relay_problem);
    std::set<std::string> local = LocalHosts(v, &hosts_problem);
    if (c.trusted) {
      // The expected two words show that the CR LF ending written above does not end up in the
      // last word.
      EXPECT_EQ(relay, (std::vector<std::string>{"/usr/sbin/relay", "-i"}));
      EXPECT_EQ(local, (std::set<std::string>{"local.example", "pelk.test"}));
      EXPECT_EQ(relay_problem + hosts_problem, "");
    } else {
      EXPECT_TRUE(relay.empty());
      EXPECT_NE(relay_problem.find("SENDMAIL is not used: "), std::string::npos);
      // With a configured command RelayCommand returns its words and never looks at SENDMAIL, so
      // this holds even when SENDMAIL is refused.
      EXPECT_EQ(RelayCommand(v, std::string("/bin/relay")), std::vector<std::string>{"/bin/relay"})
          << "a command given to the agent itself is used";
    }
    // The link case leaves HOSTS at mode 0644, so only the everybody-writable case expects HOSTS
    // to be refused.
    if (!c.trusted && !c.link) {
      EXPECT_EQ(local.count("pelk.test"), 0u);
      EXPECT_EQ(hosts_problem, hosts.string() + " is not used: everybody may write it");
    }
  }
}

TEST(VolumeSettings, AFileOfAnotherUserIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  TestVolume volume;
  const Volume v = VolumeAt(volume.root());
  TestVolume::Write(v.system_folder / "SENDMAIL", "/tmp/mine\r\n");
  // Handing the file to another uid works only as root, which is why the test is skipped
  // otherwise; ASSERT stops the test if chown fails.
  ASSERT_EQ(::chown((v.system_folder / "SENDMAIL").c_str(), 4242, 4242), 0);
  std::string problem;
  EXPECT_TRUE(RelayCommand(v, std::nullopt, &problem).empty());
  EXPECT_NE(problem.find("it belongs to user 4242"), std::string::npos) << problem;
}

}  // namespace
}  // namespace pelk::deliver
