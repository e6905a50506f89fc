/*
 * End-to-end tests of local delivery into a scratch volume. They drive DeliverLocally through a
 * LocalRequest and RunLocalDelivery through a command line and an input descriptor. Each test
 * checks the sysexits code, the one-line reason and the mailbox bytes, and some read the mailbox
 * back through the mailbox indexer. The full-disk test runs either in a forked child with its own
 * mount namespace and a tiny tmpfs, or under a file size limit. Both ways it checks that the
 * mailbox is left byte for byte as before and that the lock file is gone.
 */
#include "tools/deliver/local.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sysexits.h>
#include <unistd.h>

#include <sstream>

#include "mailbox/lock_file.h"
#include "mailbox/mailbox_index.h"
#include "mailbox/mailbox_append.h"
#include "tools/deliver/test_volume.h"

namespace pelk::deliver {
namespace {

using testing::TestVolume;
namespace fs = std::filesystem;

// The message uses CR LF ends and has a body line starting with "From ", so tests can see it
// escaped as ">From ".
const std::string kMessage =
    "From: \"Ann Lee\" <ann@far.org>\r\nSubject: Outside news\r\n\r\nFrom here on, hello\r\n";

// A 200 ms lock patience keeps the locked-mailbox test short. The volume, logins and optional -f
// sender are the only other settings.
LocalOutcome Deliver(const TestVolume& volume, std::vector<std::string> logins,
                     std::string_view input, std::optional<std::string> sender = std::nullopt) {
  LocalRequest request;
  request.volume = VolumeAt(volume.root());
  request.logins = std::move(logins);
  request.sender = std::move(sender);
  request.lock_patience = std::chrono::milliseconds(200);
  return DeliverLocally(request, input);
}

// Everything after the envelope line of the first message.
std::string AfterEnvelope(const std::string& mailbox) {
  // The envelope line holds the delivery time, so tests compare only what follows its LF. Without
  // any LF, find gives npos, npos + 1 wraps to 0, and the whole string is returned.
  return mailbox.substr(mailbox.find('\n') + 1);
}

// The lower-case login reaches the upper-case mailbox. A leading From line in the input is
// replaced, not kept. The entry ends with an extra empty line, hence the final "\r\n\r\n".
TEST(DeliverLocally, AMessageGetsAnEnvelopeLineAndIsListedLikeAnyOther) {
  struct Case {
    const char* what;
    std::string input;
    std::optional<std::string> sender;
    const char* envelope_start;
  } cases[] = {
      {"no From line: the From: address", kMessage, std::nullopt, "From ann@far.org "},
      {"a From line is replaced", "From old@x.org Sat Dec 12 10:00:00 2026\r\n" + kMessage,
       std::nullopt, "From ann@far.org "},
      {"-f", kMessage, "bounces@far.org", "From bounces@far.org "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestVolume volume;
    LocalOutcome outcome = Deliver(volume, {"jsmith"}, c.input, c.sender);
    ASSERT_EQ(outcome.exit_code, EX_OK) << outcome.reason;
    const std::string mailbox = volume.Mailbox("JSMITH");
    EXPECT_TRUE(mailbox.starts_with(c.envelope_start)) << mailbox;
    EXPECT_EQ(AfterEnvelope(mailbox),
              "From: \"Ann Lee\" <ann@far.org>\r\nSubject: Outside news\r\n\r\n"
              ">From here on, hello\r\n\r\n");
    // Indexing the result shows that the mailbox reader finds exactly one message, with the
    // expected From and Subject texts.
    mail::MessageIndex index;
    ASSERT_EQ(mail::IndexMailbox(volume.MailDir("JSMITH") / "JSMITH.MSG", mail::MailMode::kNormal,
                                 &index),
              0);
    ASSERT_EQ(index.MessageCount(), 1);
    EXPECT_TRUE(index.Entry(1).from_text.starts_with("\"Ann Lee\" <ann@far.org>"));
    EXPECT_TRUE(index.Entry(1).subject_text.starts_with("Outside news"));
  }
}

// Both line-end forms of the input are tried against a new, a CR LF and an LF mailbox. What
// decides the ends is the mailbox, not the input.
TEST(DeliverLocally, StoresTheMessageWithTheMailboxsOwnLineEnds) {
  struct Case {
    const char* what;
    const char* existing;  // nullptr: no mailbox yet
    const char* end;       // the line end the new message must have
  } cases[] = {
      {"a new mailbox is a DOS text file", nullptr, "\r\n"},
      {"CR LF mailbox", "From a@b x\r\nSubject: old\r\n\r\n", "\r\n"},
      {"LF mailbox", "From a@b x\nSubject: old\n\n", "\n"},
  };
  for (const std::string& input : {kMessage, mail::WithBareLf(kMessage)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (input == kMessage ? ", CR LF input" : ", LF input"));
      TestVolume volume;
      const fs::path box = volume.MailDir("JSMITH") / "JSMITH.MSG";
      // With no existing mailbox, `before` is empty and the whole file counts as added.
      const std::string before = c.existing ? c.existing : "";
      if (c.existing) TestVolume::Write(box, before);
      ASSERT_EQ(Deliver(volume, {"JSMITH"}, input).exit_code, EX_OK);
      const std::string mailbox = TestVolume::Read(box);
      ASSERT_TRUE(mailbox.starts_with(before));
      std::string added = mailbox.substr(before.size());
      const std::string e = c.end;
      EXPECT_EQ(AfterEnvelope(added), "From: \"Ann Lee\" <ann@far.org>" + e +
                                          "Subject: Outside news" + e + e +
                                          ">From here on, hello" + e + e);
      // For the CR LF cases this proves every LF has a CR before it. For the LF cases it holds
      // trivially.
      EXPECT_EQ(TestVolume::Count(added, "\n"), TestVolume::Count(added, e));
    }
  }
}

// "JSMITH" and "jsmith" are one login, so that mailbox gets one copy. ANN's redirect file names
// another address, whose mailbox gets the copy, and ANN gets no mailbox at all.
TEST(DeliverLocally, SeveralLoginsGetOneCopyEachAndRedirectsAreFollowed) {
  TestVolume volume;
  TestVolume::Write(volume.MailDir("ANN") / "redirect.dat", "me@pelk.test\r\n");
  ASSERT_EQ(Deliver(volume, {"JSMITH", "ann", "jsmith"}, kMessage).exit_code, EX_OK);
  EXPECT_EQ(TestVolume::Count(volume.Mailbox("JSMITH"), "Subject: Outside news"), 1);
  EXPECT_EQ(TestVolume::Count(volume.Mailbox("ME"), "Subject: Outside news"), 1);
  EXPECT_FALSE(fs::exists(volume.MailDir("ANN") / "ANN.MSG"));
}

// Nothing is written when a login is not the volume's, even for the
// logins that are; input that is no message writes nothing either.
TEST(DeliverLocally, RefusesUnknownLoginsAndInputThatIsNoMessage) {
  struct Case {
    const char* what;
    std::vector<std::string> logins;
    std::string input;
    int exit_code;
  } cases[] = {
      {"unknown login", {"JSMITH", "GHOST"}, kMessage, EX_NOUSER},
      {"a login that is a path", {"../2B"}, kMessage, EX_NOUSER},
      {"a login with a line end", {"JSMITH\nX"}, kMessage, EX_NOUSER},
      {"plain text", {"JSMITH"}, "hello\r\n", EX_DATAERR},
      {"nothing", {"JSMITH"}, "", EX_DATAERR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestVolume volume;
    LocalOutcome outcome = Deliver(volume, c.logins, c.input);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_FALSE(outcome.reason.empty());
    // The reason must fit on one line.
    EXPECT_EQ(outcome.reason.find('\n'), std::string::npos);
    EXPECT_FALSE(fs::exists(volume.MailDir("JSMITH") / "JSMITH.MSG"));
  }
}

TEST(DeliverLocally, AMailboxLockedTooLongOrAMissingVolumeIsATemporaryFailure) {
  TestVolume volume;
  // The test holds the mailbox lock itself, without taking over a stale one, so the delivery's 200
  // ms patience runs out.
  mail::LockFile mailer(volume.MailDir("JSMITH") / "JSMITH.LCK");
  ASSERT_EQ(mailer.TryLock(false), mail::LockFile::Attempt::kTaken);
  LocalOutcome outcome = Deliver(volume, {"JSMITH"}, kMessage);
  EXPECT_EQ(outcome.exit_code, EX_TEMPFAIL);
  EXPECT_EQ(outcome.reason, "the mailbox of JSMITH stayed locked");
  EXPECT_FALSE(fs::exists(volume.MailDir("JSMITH") / "JSMITH.MSG"));

  std::ostringstream err;
  // /dev/null supplies an input descriptor with nothing in it.
  int in = ::open("/dev/null", O_RDONLY);
  // A volume path that does not exist is a temporary failure. It must be reported as exactly one
  // line, prefixed with the program name.
  EXPECT_EQ(RunLocalDelivery({"--local", "JSMITH", "--volume", (volume.root() / "gone").string()},
                             in, err),
            EX_TEMPFAIL);
  ::close(in);
  EXPECT_TRUE(err.str().starts_with("pelk-deliver: no volume folder found")) << err.str();
  EXPECT_EQ(TestVolume::Count(err.str(), "\n"), 1);
}

// Only the first command line is valid. The others lack a login, give -f without a value, or carry
// an unknown option.
TEST(RunLocalDelivery, ReadsTheMessageFromItsInputAndRefusesAWrongCommandLine) {
  TestVolume volume;
  const fs::path input = volume.root() / "input";
  TestVolume::Write(input, kMessage);
  struct Case {
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {{"--local", "-f", "x@far.org", "JSMITH", "--volume", volume.root().string()}, EX_OK},
      {{"--local", "--volume", volume.root().string()}, EX_USAGE},
      {{"--local", "JSMITH", "-f"}, EX_USAGE},
      {{"--local", "JSMITH", "--quiet"}, EX_USAGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::ostringstream err;
    // Each case opens the input anew, so every run reads the message from its start.
    int in = ::open(input.c_str(), O_RDONLY);
    EXPECT_EQ(RunLocalDelivery(c.args, in, err), c.exit_code) << err.str();
    ::close(in);
  }
  // The one delivery that succeeds puts its -f sender on the envelope line.
  EXPECT_TRUE(volume.Mailbox("JSMITH").starts_with("From x@far.org "));
}

// A message far longer than the mailer's 255-character lines, with one
// line of 100 KB, arrives byte for byte.
TEST(DeliverLocally, AThirtyMegabyteMessageArrivesWhole) {
  TestVolume volume;
  const std::string before = "From a@b x\r\nSubject: old\r\n\r\n";
  TestVolume::Write(volume.MailDir("JSMITH") / "JSMITH.MSG", before);
  std::string input = "From: big@far.org\r\nSubject: big\r\n\r\n" + std::string(100 * 1024, 'L') +
                      "\r\n";
  // The body is one 100 KB line, then lines of 99 bytes plus CR LF (101 bytes each), until the
  // input reaches 30 MiB.
  const std::string line(99, 'b');
  while (input.size() < 30u * 1024 * 1024) input += line + "\r\n";
  ASSERT_EQ(Deliver(volume, {"JSMITH"}, input).exit_code, EX_OK);
  const std::string mailbox = volume.Mailbox("JSMITH");
  ASSERT_TRUE(mailbox.starts_with(before));
  // EXPECT_TRUE on the comparison reports a mismatch without printing two 30 MB strings. The added
  // "\r\n" is the empty line that closes the entry.
  EXPECT_TRUE(AfterEnvelope(mailbox.substr(before.size())) == input + "\r\n");
}

// What a delivery that ran out of room left behind.
struct FullDiskResult {
  int exit_code = -1;
  bool mailbox_unchanged = false;
  bool lock_file_gone = false;
};

// The existing mailbox ends in a 0x1a byte, which a failed delivery must leave as it is.
constexpr const char* kFullBefore = "From a@b x\r\nSubject: old\r\n\r\nold text\r\n\x1a";

// Paths are built by hand because the tmpfs root is not a TestVolume. The 64 KB message is larger
// than both the room FillUp leaves and the 4096-byte file size limit.
FullDiskResult DeliverBigMessage(const fs::path& root) {
  const fs::path box = root / "MAIL" / "2B" / "JSMITH.MSG";
  LocalRequest request;
  request.volume = VolumeAt(root);
  request.logins = {"JSMITH"};
  const std::string input = "Subject: big\r\n\r\n" + std::string(64 * 1024, 'x') + "\r\n";
  FullDiskResult result;
  result.exit_code = DeliverLocally(request, input).exit_code;
  result.mailbox_unchanged = TestVolume::Read(box) == kFullBefore;
  // The lock file must be removed even when the delivery fails.
  result.lock_file_gone = !fs::exists(root / "MAIL" / "2B" / "JSMITH.LCK");
  return result;
}

// Fills the file system of `root` but for a few pages, fewer than the big
// message needs.
void FillUp(const fs::path& root) {
  const fs::path filler = root / "filler";
  int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
  const std::string block(4096, 'f');
  off_t size = 0;
  // Blocks of 4 KB are written until one fails or falls short. The filler is then cut by 12288
  // bytes: after 60 blocks (245760 bytes) it becomes 233472 bytes, and any partial last write is
  // cut away with it.
  while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
    size += static_cast<off_t>(block.size());
  }
  (void)!::ftruncate(fd, size > 12288 ? size - 12288 : 0);
  ::close(fd);
}

// The child's exit status when it cannot set up the mount. In that case nothing reaches the pipe,
// so the parent's read falls short.
constexpr int kNoMount = 200;

// In a child of its own mount namespace (so the mount goes with it): a
// 256 KB tmpfs holding the volume, filled before the delivery. nullopt
// when mounting is not allowed here.
std::optional<FullDiskResult> DeliverOntoAFullTmpfs() {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return std::nullopt;
  pid_t pid = ::fork();
  if (pid == 0) {
    std::string pattern = (fs::temp_directory_path() / "pelk-full-XXXXXX").string();
    // A new mount namespace comes first. Making "/" recursively private keeps the tmpfs mount from
    // spreading beyond the child. Any failed step exits with kNoMount.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mkdtemp(pattern.data()) == nullptr ||
        ::mount("tmpfs", pattern.c_str(), "tmpfs", 0, "size=256k") != 0) {
      ::_exit(kNoMount);
    }
    const fs::path root = pattern;
    fs::create_directories(root / "MAIL" / "2B");
    fs::create_directories(root / "SYSTEM");
    // A bindery listing a single user, so that the login belongs to this volume.
    TestVolume::Write(root / "SYSTEM" / "BINDERY",
                      netware::emu::FormatBindery({{"JSMITH", 0x2B, 1, "John Smith"}}));
    TestVolume::Write(root / "MAIL" / "2B" / "JSMITH.MSG", kFullBefore);
    FillUp(root);
    // The result goes raw through the pipe. Then the tmpfs is unmounted and removed, and _exit
    // ends the child without running exit handlers.
    FullDiskResult result = DeliverBigMessage(root);
    (void)!::write(pipe_fds[1], &result, sizeof result);
    ::umount(pattern.c_str());
    ::rmdir(pattern.c_str());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  FullDiskResult result;
  // Only a complete read counts as a result. A child that stopped early yields nullopt, and the
  // caller falls back to the file size limit.
  const bool got = ::read(pipe_fds[0], &result, sizeof result) == sizeof result;
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!got) return std::nullopt;
  return result;
}

// The file size limit makes the write fail part of the way, as a full
// disk does, for a test that may not mount one.
FullDiskResult DeliverPastAFileSizeLimit() {
  TestVolume volume;
  TestVolume::Write(volume.MailDir("JSMITH") / "JSMITH.MSG", kFullBefore);
  struct rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the test
  // process.
  struct sigaction ignore{}, old_action{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &old_action);
  struct rlimit limit = saved;
  // The soft limit of 4096 bytes lets the append begin after the existing mailbox, then stop
  // partway. The limit and the signal handler are both restored afterwards.
  limit.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  FullDiskResult result = DeliverBigMessage(volume.root());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &old_action, nullptr);
  return result;
}

TEST(DeliverLocally, AFullDiskIsATemporaryFailureThatLeavesTheMailboxAsItWas) {
  std::optional<FullDiskResult> result;
  // Only root tries to mount. When it is not root, or the mount fails, the file size limit is used
  // instead.
  if (::geteuid() == 0) result = DeliverOntoAFullTmpfs();
  if (!result) {
    std::cout << "[ NOTE     ] no tmpfs could be mounted: a file size limit stands for the full "
                 "disk\n";
    result = DeliverPastAFileSizeLimit();
  }
  EXPECT_EQ(result->exit_code, EX_TEMPFAIL);
  EXPECT_TRUE(result->mailbox_unchanged);
  EXPECT_TRUE(result->lock_file_gone);
}

}  // namespace
}  // namespace pelk::deliver
