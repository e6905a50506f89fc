// A real Postfix hands mail to `pelk-deliver --local` as its mailbox
// command. The test starts an instance of its own, as root (CI's case):
// configuration, queue and log in a temporary folder, no listener at all
// (nothing comes in but what its own sendmail submits), mail for any other
// host refused, and its master a child of the test that ends with it.
// Skipped, saying why, where Postfix is not installed or the test does not
// run as root.

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/tmux_harness.h"
#include "tools/deliver/test_volume.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;
using deliver::testing::TestVolume;
using pelk::testing::Quote;
using pelk::testing::ReadFile;


constexpr const char* kMaster = "/usr/lib/postfix/sbin/master";
constexpr const char* kPostfix = "/usr/sbin/postfix";
constexpr const char* kSendmail = "/usr/sbin/sendmail";
// Unix users every Debian system has: `nobody` receives the mail (and is a
// Pelk user), `daemon` is a Unix user who is not one.
constexpr const char* kReceiver = "nobody";
constexpr const char* kStranger = "daemon";
// A generous bound, so a Postfix that never delivers fails the test rather
// than hanging it; no speed is asserted.
constexpr auto kPatience = std::chrono::seconds(60);

std::string MainCf(const fs::path& dir, const fs::path& deliver, const fs::path& volume) {
  const std::string d = dir.string();
  return "compatibility_level = 3.6\n"
         "queue_directory = " + d + "/queue\n"
         "data_directory = " + d + "/data\n"
         "maillog_file = " + d + "/maillog\n"
         "maillog_file_prefixes = " + d + "\n"
         "mail_owner = postfix\n"
         "setgid_group = postdrop\n"
         "myhostname = pelk.test\n"
         "mydomain = pelk.test\n"
         "myorigin = pelk.test\n"
         "mydestination = pelk.test\n"
         "inet_interfaces = loopback-only\n"
         "inet_protocols = ipv4\n"
         "mynetworks = 127.0.0.0/8\n"
         "alias_maps =\n"
         "alias_database =\n"
         "relayhost =\n"
         "default_transport = error:no mail leaves this test\n"
         "biff = no\n"
         "mailbox_command = " + deliver.string() + " --local \"$USER\" -f \"$SENDER\" --volume " +
         volume.string() + "\n";
}

// The services mail needs inside one host, none listening on a network;
// nothing chrooted, since the folder is a temporary one.
constexpr const char* kMasterCf =
    "pickup    unix  n  -  n  60    1  pickup\n"
    "cleanup   unix  n  -  n  -     0  cleanup\n"
    "qmgr      unix  n  -  n  300   1  qmgr\n"
    "rewrite   unix  -  -  n  -     -  trivial-rewrite\n"
    "bounce    unix  -  -  n  -     0  bounce\n"
    "defer     unix  -  -  n  -     0  bounce\n"
    "trace     unix  -  -  n  -     0  bounce\n"
    "verify    unix  -  -  n  -     1  verify\n"
    "proxymap  unix  -  -  n  -     -  proxymap\n"
    "showq     unix  n  -  n  -     -  showq\n"
    "error     unix  -  -  n  -     -  error\n"
    "retry     unix  -  -  n  -     -  error\n"
    "discard   unix  -  -  n  -     -  discard\n"
    "local     unix  -  n  n  -     -  local\n"
    "flush     unix  n  -  n  1000? 0  flush\n"
    "anvil     unix  -  -  n  -     1  anvil\n"
    "scache    unix  -  -  n  -     1  scache\n"
    "postlog   unix-dgram n -  n  -  1  postlogd\n";

// The user and group IDs of a Unix user.
std::optional<std::pair<uid_t, gid_t>> UserIds(const char* name) {
  const struct passwd* user = ::getpwnam(name);
  if (user == nullptr) return std::nullopt;
  return std::make_pair(user->pw_uid, user->pw_gid);
}

class PostfixE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {kMaster, kPostfix, kSendmail}) {
      if (::access(program, X_OK) != 0) GTEST_SKIP() << "Postfix is not installed (" << program << ")";
    }
    if (::geteuid() != 0) GTEST_SKIP() << "a Postfix of its own needs the test to run as root";
    const auto postfix = UserIds("postfix"), receiver = UserIds(kReceiver);
    if (!postfix || !receiver || !UserIds(kStranger)) {
      GTEST_SKIP() << "the Unix users postfix, nobody or daemon are missing";
    }
    const fs::path built = pelk::testing::BinDir() / "pelk-deliver";
    ASSERT_TRUE(fs::exists(built)) << built << " is not built";
    // The mailbox command runs as the receiver: the volume and the program
    // must be open to it.
    ::chmod(volume_.root().c_str(), 0755);
    ::chmod(folder_.root().c_str(), 0755);  // Postfix's daemons work there as postfix
    ASSERT_EQ(::chown(volume_.MailDir("NOBODY").c_str(), receiver->first, receiver->second), 0);
    fs::create_directories(dir() / "queue");
    fs::create_directories(dir() / "data");
    ASSERT_EQ(::chown((dir() / "data").c_str(), postfix->first, postfix->second), 0);
    fs::copy_file(built, dir() / "pelk-deliver");
    std::ofstream(dir() / "main.cf") << MainCf(dir(), dir() / "pelk-deliver", volume_.root());
    std::ofstream(dir() / "master.cf") << kMasterCf;
    // Makes the queue's folders with their owners.
    ASSERT_EQ(pelk::testing::Run(std::string(kPostfix) + " -c " + Quote(dir().string()) + " check 2>&1; echo $?"),
              "0\n");
    StartMaster();
  }

  void TearDown() override {
    if (master_ <= 0) return;
    ::kill(master_, SIGTERM);
    for (int i = 0; i < 200 && ::waitpid(master_, nullptr, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (::waitpid(master_, nullptr, WNOHANG) == 0) {
      ::kill(master_, SIGKILL);
      ::waitpid(master_, nullptr, 0);
    }
  }

  // The master in the foreground, as our child: it dies with the test.
  void StartMaster() {
    master_ = ::fork();
    if (master_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const std::string out = (dir() / "master.out").string();
      FILE* said = std::freopen(out.c_str(), "w", stderr);
      if (said != nullptr) ::dup2(2, 1);
      ::execl(kMaster, "master", "-c", dir().c_str(), "-d", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir() / "queue" / "public" / "pickup"); }))
        << "the master did not start: " << ReadFile(dir() / "master.out") << Log();
  }

  std::string Submit(const std::string& recipient, const std::string& message) const {
    const fs::path file = dir() / "message";
    std::ofstream(file, std::ios::binary) << message;
    return pelk::testing::Run(std::string(kSendmail) + " -C " + Quote(dir().string()) + " -f ann@far.org " +
               recipient + " < " + Quote(file.string()) + " 2>&1; echo $?");
  }

  static bool WaitUntil(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  fs::path dir() const { return folder_.root() / "postfix"; }
  std::string Log() const { return ReadFile(dir() / "maillog"); }

  TestVolume volume_{{{"NOBODY", 0x4E, "No Body"}}};
  TestVolume folder_{{}};  // Postfix's own files
  pid_t master_ = -1;
};

TEST_F(PostfixE2eTest, MailSubmittedToPostfixReachesThePelkMailbox) {
  ASSERT_EQ(Submit(std::string(kReceiver) + "@pelk.test",
                   "From: Ann Lee <ann@far.org>\n"
                   "Subject: Through the host's mail system\n"
                   "Message-ID: <postfix-1@far.org>\n\n"
                   "Hello, Pelk.\nFrom here on, quoted.\n"),
            "0\n");
  // Postfix logs the delivery once the command has ended.
  ASSERT_TRUE(WaitUntil([&] { return Log().find("status=sent (delivered to command") != std::string::npos; }))
      << Log();
  const std::string text = ReadFile(volume_.MailDir("NOBODY") / "NOBODY.MSG");
  EXPECT_EQ(TestVolume::Count(text, "Message-ID: <postfix-1@far.org>"), 1) << text;
  EXPECT_TRUE(text.starts_with("From ann@far.org ")) << text;
  EXPECT_NE(text.find("\r\nSubject: Through the host's mail system\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n\r\nHello, Pelk.\r\n>From here on, quoted.\r\n"), std::string::npos);
}

// Exit code 67 is Postfix's "user unknown": the message goes back at once.
TEST_F(PostfixE2eTest, AUnixUserWhoIsNoPelkUserIsUnknown) {
  ASSERT_EQ(Submit(std::string(kStranger) + "@pelk.test", "Subject: lost\n\ntext\n"), "0\n");
  ASSERT_TRUE(WaitUntil([&] { return Log().find("status=bounced (user unknown") != std::string::npos; }))
      << Log();
  EXPECT_NE(Log().find("no Pelk user DAEMON on this volume"), std::string::npos) << Log();
}

}  // namespace
}  // namespace pelk
