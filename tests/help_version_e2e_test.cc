// Every program and tool answers --help and --version without starting:
// usage or version on standard output, exit code 0, nothing written to the
// user's home or a volume, no terminal needed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "platform/dos/help_version.h"
#include "tests/tmux_harness.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;
using testing::BinDir;
using testing::Quote;

// The programs a user can run; a new one joins this table.
constexpr const char* kPrograms[] = {"mail",    "dr",      "namedeck",     "broadcast", "boxtest",   "setpage",
                                     "add-on",  "pelkadm", "pelk-deliver", "pelk-keys", "pelk-start"};
// "usage: <program>" or "Usage: <program>" at the start of the text.
bool StartsWithUsage(const std::string& text, const std::string& program) {
  const std::string want = "usage: " + program;
  if (text.size() < want.size()) return false;
  std::string start = text.substr(0, want.size());
  start[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(start[0])));
  return start == want;
}

struct Answer {
  std::string out;
  std::string err;
  int code = -1;
};

// Runs `program option` with an empty HOME and no volume, detached from any
// terminal, and collects what it wrote.
Answer Ask(const fs::path& home, const std::string& program, const std::string& option) {
  const fs::path out = home.parent_path() / "out", err = home.parent_path() / "err";
  std::string code = testing::Run(
      "cd " + Quote(home.string()) + " && env -u PELKROOT -u PELK_HOME HOME=" + Quote(home.string()) +
      " setsid " + Quote((BinDir() / program).string()) + " " + option + " </dev/null >" +
      Quote(out.string()) + " 2>" + Quote(err.string()) + "; echo $?");
  return {testing::ReadFile(out), testing::ReadFile(err), std::stoi(code)};
}

TEST(HelpVersion, EveryProgramAnswersWithoutStarting) {
  const fs::path base = fs::temp_directory_path() / ("pelk-help-" + std::to_string(::getpid()));
  const fs::path home = base / "home";
  fs::create_directories(home);
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    Answer help = Ask(home, program, "--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(StartsWithUsage(help.out, program)) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    Answer version = Ask(home, program, "--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind(std::string(program) + " (Pelk) ", 0), 0u) << version.out;
    EXPECT_EQ(version.out, dos::VersionLine(program)) << "every program tells the same version";
    EXPECT_EQ(version.err, "");
    EXPECT_TRUE(fs::is_empty(home)) << "something was started in " << home;
  }
  fs::remove_all(base);
}

}  // namespace
}  // namespace pelk
