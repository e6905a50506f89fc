/*
 * Exercises pelkadm through Run in-process, with PELKROOT pointing at a volume under a temporary
 * tree, and in some tests through the built binary in a child shell. PelkadmTest holds the tree
 * and the volume path. Its helpers capture exit code and streams, create a volume named SERVER1,
 * open emulated stations on the volume's SYSTEM folder, and run the binary with the volume and a
 * fixed login in its environment. The tests cover adding and removing users, object ID allocation,
 * error lines and exit codes, and damaged binderies. They also cover broadcasts, locked connection
 * records, semaphore counts after processes are killed, and connection numbers shared with child
 * processes.
 */
#include "tools/pelkadm/commands.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ctime>
#include <map>
#include <sstream>

#include "platform/dos/test_temp_tree.h"
#include "platform/netware/emulated_shell.h"
#include "platform/netware/process_shell.h"
#include "platform/netware/state_file.h"
#include "platform/netware/test_processes.h"

namespace pelk::pelkadm {
namespace {

using netware::emu::EmulatedShell;
using netware::emu::StationSettings;

// Exit code of one run, plus all text written to out and to err.
struct Outcome {
  int code = 0;
  std::string out;
  std::string err;
};

class PelkadmTest : public ::testing::Test {
 protected:
  // Each call hands Run an environment built from a map holding only PELKROOT.
  Outcome Pelkadm(std::vector<std::string> args) const {
    std::ostringstream out, err;
    std::map<std::string, std::string> vars = {{"PELKROOT", volume_.string()}};
    Outcome outcome;
    outcome.code = pelkadm::Run(args, dos::FixedEnvironment(vars), out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
  }
  void Init() const { ASSERT_EQ(Pelkadm({"init", "--server", "server1"}).code, kExitOk); }
  EmulatedShell Station(const std::string& login) const {
    StationSettings settings;
    settings.login_name = login;
    // A fixed node address, which the conns listing shows as 00001B023A4C.
    settings.node = {0, 0, 0x1B, 2, 0x3A, 0x4C};
    return EmulatedShell(volume_ / "SYSTEM", settings);
  }
  // Runs the built pelkadm binary with the volume in its environment.
  std::string RunBinary(const std::string& args) const {
    // PELK_BIN names the binary's folder; otherwise the binary is taken from bin beside the test
    // executable's parent folder, so /build/tests/t leads to /build/bin/pelkadm.
    const char* bin = std::getenv("PELK_BIN");
    std::string program = bin ? std::string(bin) + "/pelkadm"
                              : (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
                                 "bin" / "pelkadm").string();
    // 2>&1 merges stderr into the captured text, so callers see errors and output together.
    std::string command = "PELKROOT='" + volume_.string() + "' PELK_LOGIN=JSMITH '" + program + "' " + args + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
      pclose(pipe);
    }
    // Empty when popen could not start the command.
    return output;
  }

  dos::TempTree tree_;
  // tree_ is declared first and so initialised before volume_, which is built from it; the folder
  // itself appears only after init.
  std::filesystem::path volume_ = tree_ / "vol";
};

TEST_F(PelkadmTest, FreshVolumeUsersComeAndGo) {
  Outcome init = Pelkadm({"init", "--server", "server1"});
  EXPECT_EQ(init.code, kExitOk) << init.err;
  EXPECT_EQ(init.out, "pelkadm: volume ready at " + volume_.string() + " (server SERVER1)\n");
  for (const char* folder : {"MAIL", "PELK", "SYSTEM"}) EXPECT_TRUE(std::filesystem::is_directory(volume_ / folder));
  // A second init on an existing volume must still succeed.
  EXPECT_EQ(Pelkadm({"init"}).code, kExitOk);  // again: nothing lost
  EXPECT_EQ(Pelkadm({"server"}).out, "SERVER1\n");

  // The first ID is kFirstObjectId, 0x01000001, printed in hex without leading zeros as 1000001;
  // the mail directory takes that name.
  Outcome add = Pelkadm({"useradd", "jsmith", "Jos\xC3\xA9 Smith"});
  EXPECT_EQ(add.out, "pelkadm: added JSMITH, object ID 1000001, mail directory " +
                         (volume_ / "MAIL" / "1000001").string() + "\n");
  EXPECT_EQ(Pelkadm({"useradd", "bob"}).code, kExitOk);
  struct stat info {};
  // Without --owner, the mail directory belongs to the running user with mode 0700.
  ASSERT_EQ(stat((volume_ / "MAIL" / "1000001").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, getuid());

  const std::string mail = (volume_ / "MAIL").string();
  // Columns are padded, and a user without a full name leaves that column blank.
  EXPECT_EQ(Pelkadm({"users"}).out,
            "LOGIN   OBJECT ID  FULL NAME   MAIL DIRECTORY\n"
            "JSMITH  1000001    Jos\xC3\xA9 Smith  " + mail + "/1000001\n"
            "BOB     1000002                " + mail + "/1000002\n");

  // userdel finds the login in any case and reports it upper-cased.
  EXPECT_EQ(Pelkadm({"userdel", "Bob"}).out,
            "pelkadm: removed BOB; mail directory " + mail + "/1000002 kept\n");
  EXPECT_TRUE(std::filesystem::is_directory(volume_ / "MAIL" / "1000002"));
  // A new user never gets a kept directory of somebody else.
  EXPECT_NE(Pelkadm({"useradd", "carol"}).out.find(", object ID 1000003,"), std::string::npos);
  // An existing directory is adopted on request.
  EXPECT_EQ(Pelkadm({"useradd", "bob", "Bob", "--id", "1000002"}).code, kExitOk);
}

// The real binary links the programs built beside it, among them the
// address book the mailer starts from the program folder with F6, the
// setup programs of F5 and Alt-A, and broadcast; the help file of F1 is a
// copy of its own.
TEST_F(PelkadmTest, InitLinksTheBuiltPrograms) {
  // The command's output is not checked; the files it leaves are.
  RunBinary("init");
  for (const char* program : {"mail", "namedeck", "broadcast", "setpage", "add-on"}) {
    const std::filesystem::path link = volume_ / "PELK" / program;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << program;
    // canonical follows the link to its target, whose file name must be the program's.
    EXPECT_EQ(std::filesystem::canonical(link).filename(), program);
  }
  const std::filesystem::path help = volume_ / "PELK" / "LAN_PELK.HLP";
  // The help file must be a copy, not a link, so the site can edit it.
  EXPECT_TRUE(std::filesystem::is_regular_file(help) && !std::filesystem::is_symlink(help));
  std::ifstream in(help, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The copy uses CR LF line endings.
  EXPECT_NE(text.str().find("~B,Help_Index\r\n"), std::string::npos);
}

// Running init --group on an existing volume changes the volume's folders, but not a folder
// reached through a link inside CONNECT.
TEST_F(PelkadmTest, InitForAGroupLeavesWhatLinksPointAtAlone) {
  Init();
  const std::filesystem::path outside = tree_ / "outside";
  std::filesystem::create_directories(outside);
  // Gives the outside folder a known mode to compare afterwards.
  ASSERT_EQ(chmod(outside.c_str(), 0755), 0);
  std::filesystem::create_directory_symlink(outside, volume_ / "SYSTEM" / "CONNECT" / "link");
  // The process's own group, which the user may assign to files.
  const struct group* own = getgrgid(getgid());
  ASSERT_NE(own, nullptr);
  Outcome init = Pelkadm({"init", "--group", own->gr_name});
  EXPECT_EQ(init.code, kExitOk) << init.err;
  struct stat info {};
  ASSERT_EQ(stat(outside.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  ASSERT_EQ(stat((volume_ / "SYSTEM" / "CONNECT").c_str(), &info), 0);
  // 03770 is setgid (02000) and sticky (01000) with rwx for owner and group.
  EXPECT_EQ(info.st_mode & 07777, 03770u);
}

// With FFFFFFFF in use, highest-plus-one would wrap to 0; allocation instead starts again at
// 1000001, then 1000002.
TEST_F(PelkadmTest, ObjectIdsNeverRunOverToZero) {
  Init();
  ASSERT_EQ(Pelkadm({"useradd", "top", "--id", "FFFFFFFF"}).code, kExitOk);
  ASSERT_EQ(Pelkadm({"useradd", "first"}).code, kExitOk);
  Outcome next = Pelkadm({"useradd", "next"});
  EXPECT_EQ(next.out, "pelkadm: added NEXT, object ID 1000002, mail directory " +
                          (volume_ / "MAIL" / "1000002").string() + "\n");
  Outcome users = Pelkadm({"users"});
  EXPECT_EQ(users.code, kExitOk) << users.err;
  EXPECT_NE(users.out.find("FIRST  1000001 "), std::string::npos) << users.out;
}

// Before init, users fails with kExitFailure and names the missing volume.
TEST_F(PelkadmTest, BadInputGivesOneClearLineAndNonZeroExit) {
  Outcome before = Pelkadm({"users"});
  EXPECT_EQ(before.code, kExitFailure);
  EXPECT_EQ(before.err, "pelkadm: no volume at " + volume_.string() + " (pelkadm init creates one)\n");
  Init();
  ASSERT_EQ(Pelkadm({"useradd", "JSMITH", "John Smith"}).code, kExitOk);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{"useradd", ""}, kExitFailure, "pelkadm: invalid login name \"\": the login name is empty\n"},
      {{"useradd", std::string(48, 'A')}, kExitFailure,
       "pelkadm: invalid login name \"" + std::string(48, 'A') + "\": the login name is longer than 47 characters\n"},
      {{"useradd", "a/b"}, kExitFailure,
       "pelkadm: invalid login name \"a/b\": the login name must not contain path separators\n"},
      {{"useradd", "john smith"}, kExitFailure,
       "pelkadm: invalid login name \"john smith\": the login name must not contain blanks\n"},
      {{"useradd", "jsmith"}, kExitFailure, "pelkadm: user JSMITH already exists\n"},
      {{"useradd", "x", "tab\tname"}, kExitFailure,
       "pelkadm: invalid full name: the full name must not contain control characters\n"},
      {{"useradd", "x", "X", "--id", "1000001"}, kExitFailure, "pelkadm: object ID 1000001 belongs to JSMITH\n"},
      {{"useradd", "x", "X", "--id", "0"}, kExitFailure,
       "pelkadm: invalid object ID \"0\": 1 to 8 hex digits, not 0\n"},
      {{"useradd", "x", "--owner", "no-such-unix-user"}, kExitFailure,
       "pelkadm: no such Unix user: no-such-unix-user\n"},
      {{"userdel", "BOB"}, kExitFailure, "pelkadm: no such user: BOB\n"},
      {{"send", "12", "hello"}, kExitFailure, "pelkadm: no such connection: 12\n"},
      {{"send", "BOB", "hello"}, kExitFailure, "pelkadm: no such user: BOB\n"},
      {{"send", "JSMITH", "hello"}, kExitFailure, "pelkadm: JSMITH is not logged in\n"},
      {{"server", "bad name"}, kExitFailure,
       "pelkadm: invalid server name \"bad name\" (up to 47 letters, digits, - _ and .)\n"},
      {{"frob"}, kExitUsage, "pelkadm: unknown command: frob (pelkadm --help lists the commands)\n"},
      {{"userdel"}, kExitUsage, "usage: pelkadm userdel LOGIN\n"},
      {{"useradd", "x", "--shell", "sh"}, kExitUsage,
       "usage: pelkadm useradd LOGIN [\"FULL NAME\"] [--owner UNIXUSER] [--id HEX]\n"},
  };
  // SCOPED_TRACE prints the failing case's arguments with each failed expectation.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Outcome outcome = Pelkadm(c.args);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.err, c.err);
  }
  // "\nX " matches only a row whose login is X, so no rejected useradd left a user behind.
  EXPECT_EQ(Pelkadm({"users"}).out.find("\nX "), std::string::npos);  // nothing half-added
  // No mail directory exists under the next free ID either.
  EXPECT_FALSE(std::filesystem::exists(volume_ / "MAIL" / "1000002"));
}

TEST_F(PelkadmTest, DamagedBinderyIsReportedByLineNeverUsed) {
  Init();
  tree_.Write("vol/SYSTEM/BINDERY",
              "# heading\nA\t1\t1\tAnn\nB\t2\t1\n\n\n\nbroken line\nC\t3\t1\n");
  for (const char* command : {"users", "useradd", "userdel"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {command};
    // useradd and userdel get a login, D, so they reach the bindery rather than a usage error.
    if (std::string_view(command) != "users") args.push_back("D");
    Outcome outcome = Pelkadm(args);
    EXPECT_EQ(outcome.code, kExitFailure);
    EXPECT_EQ(outcome.err,
              "pelkadm: bindery line 7 is damaged: expected 3 or 4 tab-separated fields, found 1\n");
  }
  // The damaged bindery is not rewritten; its bad line is still there.
  EXPECT_NE(tree_.Read("vol/SYSTEM/BINDERY").find("broken line"), std::string::npos);
}

TEST_F(PelkadmTest, HelpAndNoArguments) {
  Outcome help = Pelkadm({"--help"});
  EXPECT_EQ(help.code, kExitOk);
  // rfind with position 0 tests that the text starts with the prefix.
  EXPECT_EQ(help.out.rfind("usage: pelkadm COMMAND", 0), 0u);
  Outcome none = Pelkadm({});
  EXPECT_EQ(none.code, kExitUsage);
  // No arguments writes the same usage text, but to err.
  EXPECT_EQ(none.err, help.out);
}

TEST_F(PelkadmTest, SendReachesEveryConnectionOfALogin) {
  Init();
  ASSERT_EQ(Pelkadm({"useradd", "JSMITH"}).code, kExitOk);
  ASSERT_EQ(Pelkadm({"useradd", "BOB"}).code, kExitOk);
  // Stations take connection numbers in the order they are opened.
  EmulatedShell first = Station("JSMITH"), second = Station("JSMITH"), bob = Station("BOB");
  ASSERT_EQ(first.GetConnectionNumber(), 1);
  ASSERT_EQ(second.GetConnectionNumber(), 2);
  ASSERT_EQ(bob.GetConnectionNumber(), 3);

  // A lower-case login reaches each connection of that login, one line each.
  Outcome sent = Pelkadm({"send", "jsmith", "Lunch at 12"});
  EXPECT_EQ(sent.out, "pelkadm: sent to connection 1\npelkadm: sent to connection 2\n");
  // A 70-character text is cut to 58 characters, with a notice on err.
  EXPECT_EQ(Pelkadm({"send", "3", std::string(70, 'x')}).err, "pelkadm: the message is cut to 58 characters\n");
  for (EmulatedShell* shell : {&first, &second}) {
    netware::emu::BroadcastReply reply{};
    shell->GetBroadcastMessage(reply);
    // The reply holds a length byte followed by the text.
    EXPECT_EQ(std::string(reply.begin() + 1, reply.begin() + 1 + reply[0]), "Lunch at 12");
  }
  netware::emu::BroadcastReply reply{};
  bob.GetBroadcastMessage(reply);
  EXPECT_EQ(reply[0], 58);

  std::string conns = Pelkadm({"conns"}).out;
  EXPECT_EQ(conns.substr(0, conns.find('\n')), "CONN  LOGIN   LOGIN TIME         NODE ADDRESS");
  // The whole year, as a person reads it (the record keeps years since 1900).
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts years from 1900, so 1900 is added to get the whole year.
  const std::string year = "-" + std::to_string(1900 + local.tm_year) + " ";
  EXPECT_NE(conns.find("\n   1  JSMITH  "), std::string::npos);
  // 15 is the length of "\n   1  JSMITH  ", so the substring is the 17-character login time
  // column, and the year must begin at offset 6 of it.
  EXPECT_EQ(conns.substr(conns.find("\n   1  JSMITH  ") + 15, 17).find(year), 6u) << conns;
  EXPECT_NE(conns.find("\n   1  JSMITH  "), std::string::npos);
  // The node address ends connection 1's row, just before connection 2's.
  EXPECT_NE(conns.find("  00001B023A4C\n   2  JSMITH"), std::string::npos);
  EXPECT_NE(conns.find("\n   3  BOB     "), std::string::npos);
}

// A connection record somebody keeps locked cuts the listing short: conns
// and send say which file and which process, and do not succeed.
TEST_F(PelkadmTest, ARecordKeptLockedIsReportedNotLeftOut) {
  Init();
  ASSERT_EQ(Pelkadm({"useradd", "JSMITH"}).code, kExitOk);
  EmulatedShell station = Station("JSMITH");
  ASSERT_EQ(station.GetConnectionNumber(), 1);
  const std::filesystem::path record = volume_ / "SYSTEM" / "CONNECT" / "001";
  // A child process takes an exclusive lock on byte 0 of connection record 001 and keeps it until
  // the test ends.
  netware::emu::WaitingChild holder([&] {
    netware::emu::StateFile file = netware::emu::StateFile::Open(record, /*create=*/false);
    // The content byte only: the station itself holds the record.
    if (!file.TryLock(netware::emu::StateFile::Kind::kExclusive, 0, 1)) return false;
    (void)file.Release();
    return true;
  });
  ASSERT_TRUE(holder.ready());
  // A short lock wait makes the commands give up quickly; the earlier value is restored at the
  // end.
  const auto saved = netware::emu::SetLockPatience(std::chrono::milliseconds(200));
  for (std::vector<std::string> args : {std::vector<std::string>{"conns"}, {"send", "JSMITH", "hello"}}) {
    SCOPED_TRACE(args[0]);
    Outcome listed = Pelkadm(args);
    EXPECT_EQ(listed.code, kExitFailure);
    // The error must start with the record's path and "is locked by".
    EXPECT_EQ(listed.err.rfind("pelkadm: " + record.string() + " is locked by ", 0), 0u) << listed.err;
  }
  netware::emu::SetLockPatience(saved);
}

// Open count of the mailer's semaphore as `pelkadm sems` shows it.
int SemsCount(const std::string& listing, const std::string& name) {
  size_t at = listing.find("\n" + name + " ");
  if (at == std::string::npos) return 0;
  // The slice runs from just after the name to the end of that row.
  std::istringstream line(listing.substr(at + 1 + name.size(), listing.find('\n', at + 1) - at - 1 - name.size()));
  int value = 0, count = 0;
  line >> value >> count;
  return count;
}

TEST_F(PelkadmTest, KilledMailerStopsCountingInSems) {
  Init();
  ASSERT_EQ(Pelkadm({"useradd", "JSMITH"}).code, kExitOk);
  const std::string name = "PELK: An electronic mail system for Netware";
  auto open_mailer = [&] {
    EmulatedShell shell = Station("JSMITH");
    // The semaphore name is sent as a length byte followed by its characters.
    std::vector<uint8_t> packet = {static_cast<uint8_t>(name.size())};
    packet.insert(packet.end(), name.begin(), name.end());
    if (shell.OpenSemaphore(packet, 1).al != 0) return false;
    // Kept in a static, the shell, and so the open semaphore, lasts until the child is killed.
    static std::optional<EmulatedShell> kept;  // held until the process is killed
    kept.emplace(std::move(shell));
    return true;
  };
  netware::emu::WaitingChild first(open_mailer);
  netware::emu::WaitingChild second(open_mailer);
  ASSERT_TRUE(first.ready() && second.ready());
  // The binary runs in its own process, so it counts the children's opens from outside.
  std::string listing = RunBinary("sems");
  EXPECT_EQ(SemsCount(listing, name), 2) << listing;
  EXPECT_NE(listing.find(name + "      1     2\n"), std::string::npos) << listing;
  first.Kill();
  listing = RunBinary("sems");
  EXPECT_EQ(SemsCount(listing, name), 1) << listing;
  second.Kill();
  // With both holders killed, only the heading remains.
  EXPECT_EQ(RunBinary("sems"), "NAME  VALUE  OPEN\n");
}

TEST_F(PelkadmTest, ProgramStartedByAnotherIsTheSameStation) {
  Init();
  ASSERT_EQ(Pelkadm({"useradd", "JSMITH", "John Smith"}).code, kExitOk);
  // Set in the real environment because ProcessShell and child processes read it from there.
  setenv("PELKROOT", volume_.c_str(), 1);
  setenv("PELK_LOGIN", "JSMITH", 1);
  unsetenv("PELK_CONNECTION");
  unsetenv("PELK_SERVER");
  // Drops any earlier process shell so the next one is built from these variables.
  netware::emu::SetProcessShell(nullptr);
  EmulatedShell other = Station("BOB");  // takes number 1, so ours is not 1 by chance
  ASSERT_EQ(other.GetConnectionNumber(), 1);
  const int mine = netware::emu::ProcessShell().GetConnectionNumber();
  EXPECT_EQ(mine, 2);
  // ProcessShell stores its connection number in PELK_CONNECTION.
  EXPECT_EQ(std::getenv("PELK_CONNECTION"), std::string("2"));

  // The child inherits the environment, PELK_CONNECTION included.
  const std::string whoami = RunBinary("whoami");
  // Compares the output up to the end of the full name line.
  EXPECT_EQ(whoami.substr(0, whoami.find('\n', whoami.find("full name"))),
            "connection: 2\nlogin name: JSMITH\nobject ID: 1000001\nfull name: John Smith");

  // Resets the process shell and the variables so later tests do not inherit this station.
  netware::emu::SetProcessShell(nullptr);
  unsetenv("PELK_CONNECTION");
  unsetenv("PELK_LOGIN");
  unsetenv("PELKROOT");
}

}  // namespace
}  // namespace pelk::pelkadm
