/*
 * Tests for the delivery agent. Each test queues jobs in a TestVolume, mostly in ME's mail
 * directory (logged as "1A/<n>"), runs Agent::RunOnce, then checks the PassCounts, the users'
 * mailboxes, which job files remain and the last log line. MakeAgent builds an agent on the
 * fixture's volume and collects its log in log_. Tests that need a fresh volume for every case
 * build their own TestVolume and AgentOptions inside the loop, so nothing one case plants is seen
 * by the next.
 */
#include "tools/deliver/agent.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tools/deliver/test_volume.h"

namespace pelk::deliver {
namespace {

using testing::TestVolume;
namespace fs = std::filesystem;

const std::string kText = "From: me@pelk.test\r\nSubject: Hi\r\n\r\nFrom now on, hello\r\n";

class AgentTest : public ::testing::Test {
 protected:
  // An empty relay means the agent has no relay command. A lock patience of 200 ms, instead of the
  // default 30 s, makes a locked mailbox keep the job quickly.
  Agent MakeAgent(std::vector<std::string> relay = {}) {
    AgentOptions options;
    options.volume = VolumeAt(volume_.root());
    options.local_hosts = LocalHosts(options.volume);
    options.relay = std::move(relay);
    // Whole lines are stored here; LastLog strips their fixed-width start.
    options.log = [this](const std::string& line) { log_.push_back(line); };
    options.lock_patience = std::chrono::milliseconds(200);
    return Agent(options);
  }
  // A relay that records its arguments and the message, then exits `code`.
  std::vector<std::string> RelayScript(int code) {
    // The script writes its arguments to "args" and its standard input to "stdin" in the volume
    // root, then exits with `code`; a test that finds no "args" file knows the relay never ran.
    const fs::path script = volume_.root() / "relay.sh";
    TestVolume::Write(script, "#!/bin/sh\necho \"$@\" > " + (volume_.root() / "args").string() +
                                  "\ncat > " + (volume_.root() / "stdin").string() +
                                  "\nexit " + std::to_string(code) + "\n");
    ::chmod(script.c_str(), 0755);
    return {script.string(), "-t"};
  }
  // Drops the first 20 characters of the last line, leaving "<label>: <text>". With no log lines
  // it returns "".
  std::string LastLog() const { return log_.empty() ? "" : log_.back().substr(20); }

  TestVolume volume_;
  std::vector<std::string> log_;
};

TEST_F(AgentTest, DeliversLocalMailInAnyCase) {
  volume_.PutJob("ME", 1, "pelk.test\r\nme@pelk.test\r\njsmith@pelk.test\r\n", kText);
  volume_.PutJob("ME", 2, "LOCAL.example\r\nme@pelk.test\r\nAnn@Local.Example\r\n", kText, "WRK");
  PassCounts counts = MakeAgent().RunOnce();
  EXPECT_EQ(counts.delivered, 2);
  for (const char* user : {"JSMITH", "ANN"}) {
    SCOPED_TRACE(user);
    const std::string mailbox = volume_.Mailbox(user);
    // Each delivered message opens with a "From <sender> " line taken from the envelope's second
    // line.
    EXPECT_TRUE(mailbox.starts_with("From me@pelk.test ")) << mailbox;
    EXPECT_NE(mailbox.find("\r\n\r\n>From now on, hello\r\n\r\n"), std::string::npos);
  }
  EXPECT_FALSE(volume_.HasJob("ME", 1));
  EXPECT_FALSE(volume_.HasJob("ME", 2));
  EXPECT_EQ(LastLog(), "1A/2: delivered to ANN (from me@pelk.test)");
}

// Each case checks which single mailbox ends up with the message. A redirect loop (JSMITH to ANN
// to JSMITH) stops at the user who would close it. A redirect to an unknown user leaves the
// message with the user who set the redirect, and it still counts as delivered.
TEST_F(AgentTest, FollowsRedirectFiles) {
  struct Case {
    const char* what;
    const char* jsmith_redirect;
    const char* ann_redirect;
    const char* receiver;
  } cases[] = {
      {"to another local user", "ann@pelk.test", nullptr, "ANN"},
      {"a bare name", "  ann  ", nullptr, "ANN"},
      {"a loop stops at the user who closes it", "ANN@pelk.test", "jsmith@pelk.test", "ANN"},
      {"to nobody: kept by the user", "ghost@pelk.test", nullptr, "JSMITH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestVolume volume;
    auto put = [&](const char* user, const char* target) {
      // A redirect.dat holds one target line; case 2 shows that surrounding spaces are ignored and
      // that a bare name is read as a local user.
      if (target) TestVolume::Write(volume.MailDir(user) / "redirect.dat", std::string(target) + "\r\n");
    };
    put("JSMITH", c.jsmith_redirect);
    put("ANN", c.ann_redirect);
    volume.PutJob("ME", 1, "pelk.test\r\nme@pelk.test\r\njsmith@pelk.test\r\n", kText);
    AgentOptions options;
    options.volume = VolumeAt(volume.root());
    options.local_hosts = LocalHosts(options.volume);
    EXPECT_EQ(Agent(options).RunOnce().delivered, 1);
    EXPECT_EQ(TestVolume::Count(volume.Mailbox(c.receiver), "From me@pelk.test"), 1);
  }
}

TEST_F(AgentTest, HandsRemoteMailToTheRelayOrKeepsIt) {
  volume_.PutJob("ME", 7, "far.org\r\nme@pelk.test\r\nbob@far.org\r\n", kText);
  Agent without_relay = MakeAgent();
  // Two passes of the same agent keep the job both times but log it only once, because a kept job
  // is logged once for each reason.
  EXPECT_EQ(without_relay.RunOnce().kept, 1);
  EXPECT_EQ(without_relay.RunOnce().kept, 1);
  EXPECT_EQ(log_.size(), 1u) << "a kept job is logged once";
  EXPECT_EQ(LastLog(), "1A/7: kept: no relay command for bob@far.org");
  EXPECT_TRUE(volume_.HasJob("ME", 7));

  Agent failing = MakeAgent(RelayScript(75));
  EXPECT_EQ(failing.RunOnce().kept, 1);
  EXPECT_EQ(LastLog(), "1A/7: kept: relay command exited with status 75 for bob@far.org");
  EXPECT_TRUE(volume_.HasJob("ME", 7));
  fs::remove(volume_.root() / "args");
  // This second pass of the same agent comes within relay_retry (one minute by default) of the
  // failure, so the relay is not run again and "args" is not written anew.
  EXPECT_EQ(failing.RunOnce().kept, 1);
  EXPECT_FALSE(fs::exists(volume_.root() / "args")) << "the failed relay waits before a retry";

  // A new agent has no record of the failed relay, so it runs the relay at once; exit status 0
  // hands the job on and removes it.
  EXPECT_EQ(MakeAgent(RelayScript(0)).RunOnce().handed_on, 1);
  EXPECT_EQ(TestVolume::Read(volume_.root() / "args"), "-t -oi -f me@pelk.test bob@far.org\n");
  EXPECT_EQ(TestVolume::Read(volume_.root() / "stdin"),
            "From: me@pelk.test\nSubject: Hi\n\nFrom now on, hello\n");
  EXPECT_FALSE(volume_.HasJob("ME", 7));
}

// Bad jobs go back to the owner of the mail directory with the reason;
// nothing crashes and no message is dropped.
TEST_F(AgentTest, ReturnsWhatCannotBeDelivered) {
  struct Case {
    const char* what;
    std::string envelope;
    std::string text;
    std::string reason;
  } cases[] = {
      {"unknown local user", "pelk.test\r\nme@pelk.test\r\nnobody@pelk.test\r\n", kText,
       "no local user NOBODY (nobody@pelk.test)"},
      {"path characters", "pelk.test\r\nme@pelk.test\r\n../../etc@pelk.test\r\n", kText,
       "not a valid local address (../../etc@pelk.test)"},
      {"no user part", "pelk.test\r\nme@pelk.test\r\n@pelk.test\r\n", kText,
       "not a valid local address (@pelk.test)"},
      {"an option for the relay", "evil.org\r\nme@pelk.test\r\n-oQ/tmp@evil.org\r\n", kText,
       "not a valid address (-oQ/tmp@evil.org)"},
      {"short envelope", "pelk.test\r\nme@pelk.test\r\n", kText,
       "its envelope has fewer than three lines"},
      {"empty message", "pelk.test\r\nme@pelk.test\r\njsmith@pelk.test\r\n", "",
       "the message is empty (jsmith@pelk.test)"},
  };
  // Every failed job is returned to ME, so after case n, ME's mailbox holds n returns. Each return
  // starts with "From MAILER-DAEMON@" and carries the original text.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    volume_.PutJob("ME", ++n, c.envelope, c.text);
    EXPECT_EQ(MakeAgent(RelayScript(0)).RunOnce().returned, 1);
    EXPECT_EQ(LastLog(), "1A/" + std::to_string(n) + ": returned to ME: " + c.reason);
    EXPECT_FALSE(volume_.HasJob("ME", n));
    const std::string mailbox = volume_.Mailbox("ME");
    EXPECT_EQ(TestVolume::Count(mailbox, "From MAILER-DAEMON@"), n);
    if (!c.text.empty()) {
      EXPECT_EQ(TestVolume::Count(mailbox, ">From now on, hello"), n);
    }
  }
  // No case reaches JSMITH, not even the empty message addressed to him.
  EXPECT_TRUE(volume_.Mailbox("JSMITH").empty());
}

TEST_F(AgentTest, LeavesUnfinishedAndOwnerlessJobsAlone) {
  volume_.PutJob("ME", 1, "pelk.test\r\nme@pelk.test\r\njsmith@pelk.test\r\n", kText);
  // A .lck file beside job 1 marks the job as unfinished, so the pass leaves it alone and does not
  // count it at all.
  TestVolume::Write(volume_.MailDir("ME") / "1.lck", "");
  // STRAY is a mail directory that no bindery user owns. Its one-line envelope cannot be returned
  // to anyone, so that job is the single kept one.
  fs::create_directories(volume_.root() / "MAIL" / "STRAY");
  TestVolume::Write(volume_.root() / "MAIL" / "STRAY" / "3.wrk", "x\r\n");
  TestVolume::Write(volume_.root() / "MAIL" / "STRAY" / "3.TXT", kText);
  PassCounts counts = MakeAgent().RunOnce();
  EXPECT_EQ(counts.Done(), 0);
  EXPECT_EQ(counts.kept, 1);
  EXPECT_TRUE(volume_.HasJob("ME", 1));
  EXPECT_TRUE(fs::exists(volume_.root() / "MAIL" / "STRAY" / "3.wrk"));
  EXPECT_EQ(LastLog(),
            "STRAY/3: kept: its envelope has fewer than three lines; no user owns this "
            "directory to return it to");
}

// An agent stopped between removing a job's text and its envelope leaves
// the envelope alone; it holds no message and is cleared away.
TEST_F(AgentTest, ClearsEnvelopesLeftWithoutTheirText) {
  // Envelope 5 has no text and no lock, so it is removed. Envelope 6 has a .lck file and is left
  // in place.
  TestVolume::Write(volume_.MailDir("ME") / "5.wrk", "pelk.test\r\nme@pelk.test\r\nann\r\n");
  TestVolume::Write(volume_.MailDir("ME") / "6.wrk", "pelk.test\r\nme@pelk.test\r\nann\r\n");
  TestVolume::Write(volume_.MailDir("ME") / "6.lck", "");
  EXPECT_EQ(MakeAgent().RunOnce().Done(), 0);
  EXPECT_FALSE(fs::exists(volume_.MailDir("ME") / "5.wrk"));
  EXPECT_TRUE(fs::exists(volume_.MailDir("ME") / "6.wrk"));
  EXPECT_EQ(LastLog(), "1A/5: removed the envelope of a job already delivered");
}


// What a user leaves in a mail directory is read and written only as a
// plain file: a planted link or FIFO keeps the job (or the delivery) back
// and harms nothing, and the agent does not hang on it.
TEST_F(AgentTest, FollowsNoLinkAndWaitsOnNoFifo) {
  // The victim lies outside every mail directory; each case checks at the end that its content is
  // unchanged.
  const fs::path victim = volume_.root() / "victim";
  TestVolume::Write(victim, "precious\r\n");
  struct Case {
    const char* what;
    std::function<void(const fs::path& me, const fs::path& jsmith)> plant;
    std::string log;
  } cases[] = {
      {"the text is a link",
       [&](const fs::path& me, const fs::path&) { fs::create_symlink(victim, me / "1.TXT"); },
       "kept: cannot read 1.TXT (File access denied)"},
      {"the text is a FIFO",
       [&](const fs::path& me, const fs::path&) { ::mkfifo((me / "1.TXT").c_str(), 0600); },
       "kept: cannot read 1.TXT (File access denied)"},
      {"the mailbox is a link",
       [&](const fs::path&, const fs::path& jsmith) {
         fs::create_symlink(victim, jsmith / "JSMITH.MSG");
       },
       "kept: cannot write the mailbox of JSMITH (File access denied)"},
      {"the lock file is a link",
       [&](const fs::path&, const fs::path& jsmith) {
         fs::create_symlink(victim, jsmith / "JSMITH.LCK");
       },
       "kept: cannot write the mailbox of JSMITH (File access denied)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestVolume volume;
    log_.clear();
    // The recipient is a bare "jsmith" with no host.
    TestVolume::Write(volume.MailDir("ME") / "1.wrk", "pelk.test\r\nme@pelk.test\r\njsmith\r\n");
    // The two text cases plant 1.TXT themselves, so kText is written only in the other cases.
    if (!std::string(c.what).starts_with("the text")) {
      TestVolume::Write(volume.MailDir("ME") / "1.TXT", kText);
    }
    c.plant(volume.MailDir("ME"), volume.MailDir("JSMITH"));
    AgentOptions options;
    options.volume = VolumeAt(volume.root());
    options.local_hosts = LocalHosts(options.volume);
    options.log = [this](const std::string& line) { log_.push_back(line); };
    EXPECT_EQ(Agent(options).RunOnce().kept, 1);
    EXPECT_EQ(LastLog(), "1A/1: " + c.log);
    EXPECT_TRUE(volume.HasJob("ME", 1));
    EXPECT_EQ(TestVolume::Read(victim), "precious\r\n");
  }
}

// Run by root, the agent works in a mail directory with its owner's
// rights: what it creates there belongs to the owner, and a file the owner
// could not open is out of its reach too.
TEST_F(AgentTest, WorksInAMailDirectoryWithItsOwnersRights) {
  // Only root can give the JSMITH mail directory a different owner.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  constexpr uid_t kOwner = 4242;
  // Other users may pass through the volume root but not list it, so the owner can reach their own
  // mail directory.
  fs::permissions(volume_.root(), fs::perms::owner_all | fs::perms::group_exec |
                                      fs::perms::others_exec);
  const fs::path jsmith = volume_.MailDir("JSMITH");
  ASSERT_EQ(::chown(jsmith.c_str(), kOwner, kOwner), 0);
  volume_.PutJob("ME", 1, "pelk.test\r\nme@pelk.test\r\njsmith\r\n", kText);
  EXPECT_EQ(MakeAgent().RunOnce().delivered, 1);
  struct stat info{};
  ASSERT_EQ(::stat((jsmith / "JSMITH.MSG").c_str(), &info), 0);
  // The mailbox the agent created belongs to the directory's owner, and the agent's own rights are
  // root again afterwards.
  EXPECT_EQ(info.st_uid, kOwner);
  EXPECT_EQ(::geteuid(), 0u) << "root again after the delivery";

  // A hard link to a file of root's that the owner may not write.
  const fs::path victim = volume_.root() / "victim";
  TestVolume::Write(victim, "precious\r\n");
  ::chmod(victim.c_str(), 0600);
  fs::remove(jsmith / "JSMITH.MSG");
  // The hard link passes any check on the name, but the owner cannot open a root file with mode
  // 0600, so the delivery is kept and the victim stays untouched.
  ASSERT_EQ(::link(victim.c_str(), (jsmith / "JSMITH.MSG").c_str()), 0);
  volume_.PutJob("ME", 2, "pelk.test\r\nme@pelk.test\r\njsmith\r\n", kText);
  EXPECT_EQ(MakeAgent().RunOnce().kept, 1);
  EXPECT_EQ(TestVolume::Read(victim), "precious\r\n");
}


// A user whose bindery line is damaged is not unknown: the mail waits for
// the line to be mended instead of going back to the sender.
TEST_F(AgentTest, MailForAUserOnADamagedBinderyLineWaits) {
  volume_.PutJob("ME", 1, "pelk.test\r\nme@pelk.test\r\njsmith@pelk.test\r\n", kText);
  const fs::path bindery = volume_.root() / "SYSTEM" / "BINDERY";
  const std::string good = TestVolume::Read(bindery);
  std::string damaged = good;
  // Renaming JSMITH to "JS/ITH" damages his bindery line, so JSMITH is no longer found but the
  // bindery reports damaged lines.
  damaged.replace(damaged.find("JSMITH"), 6, "JS/ITH");
  TestVolume::Write(bindery, damaged);
  Agent agent = MakeAgent();
  EXPECT_EQ(agent.RunOnce().kept, 1);
  EXPECT_EQ(LastLog(), "1A/1: kept: no local user JSMITH and the bindery has damaged lines");
  EXPECT_TRUE(volume_.HasJob("ME", 1));
  // Nothing was returned to the sender; the job simply waits.
  EXPECT_TRUE(volume_.Mailbox("ME").empty());
  TestVolume::Write(bindery, good);
  // The same agent delivers once the line is mended, so the bindery is read again on a later pass
  // and the earlier keep does not block the job.
  EXPECT_EQ(agent.RunOnce().delivered, 1);
}

}  // namespace
}  // namespace pelk::deliver
