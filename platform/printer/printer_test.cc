/*
 * Exercises the printer module: name matching, targets from the environment, status translation,
 * the injected status source, and real printouts to files, DOS paths and pipes. Each test uses its
 * own temporary tree and a fixed environment. A test that installs a status source clears it
 * again, because the source is shared by the whole process.
 */
#include "platform/printer/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/dos/test_temp_tree.h"

namespace pelk::printer {
namespace {

using dos::FixedEnvironment;

// Only the four names in upper case are watched, while any case opens a device; an extension,
// LPT4, an empty name, COM1 and a path map to neither.
TEST(Printer, PortNames) {
  struct Case {
    const char* name;
    std::optional<int> watched;
    std::optional<int> device;
  } cases[] = {
      {"PRN", 0, 0},   {"LPT1", 0, 0},  {"LPT2", 1, 1},          {"LPT3", 2, 2},
      {"lpt2", {}, 1}, {"Prn", {}, 0},  {"LPT4", {}, {}},        {"LPT1.TXT", {}, {}},
      {"", {}, {}},    {"COM1", {}, {}}, {"C:\\OUT.TXT", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WatchedPort(c.name), c.watched);
    EXPECT_EQ(DevicePort(c.name), c.device);
  }
}

// Unset port 0 falls back to HOME, the set PELK_LPT2 passes through with its '|', and an empty
// environment gives /tmp.
TEST(Printer, TargetsFromTheEnvironment) {
  auto env = FixedEnvironment({{"HOME", "/home/jo"}, {"PELK_LPT2", "|lp -d office"}});
  EXPECT_EQ(PortTarget(0, env), "/home/jo/pelk-lpt1.txt");
  EXPECT_EQ(PortTarget(1, env), "|lp -d office");
  EXPECT_EQ(PortTarget(2, FixedEnvironment({})), "/tmp/pelk-lpt3.txt");
}

// Trace of the last row: 0x88 & 0xF8 = 0x88, then 0x88 ^ 0x48 = 0xC0, which is not busy and
// acknowledge with selected clear, i.e. off line.
TEST(Printer, LinuxStatusRegisterBecomesTheBiosByte) {
  struct Case {
    int linux_status;  // LPGETSTATUS: busy, ack, error lines as the port shows them
    uint8_t bios;
  } cases[] = {
      {0x80 | 0x40 | 0x10 | 0x08, kNotBusy | kSelected},               // ready
      {0x80 | 0x40 | 0x20 | 0x10 | 0x08, kNotBusy | kSelected | kPaperOut},
      {0x40 | 0x10 | 0x08, kSelected},                                 // busy
      {0x80 | 0x40 | 0x10, kNotBusy | kSelected | kIoError},           // error line low
      {0x80 | 0x08, kNotBusy | kAcknowledge},                          // off line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linux_status);
    EXPECT_EQ(BiosStatusFromLinux(c.linux_status), c.bios);
  }
}

// A file, a pipe and /dev/null (a character device that rejects LPGETSTATUS) all read as ready.
TEST(Printer, StatusOfTargetsWithoutADriverIsReady) {
  dos::TempTree tree;
  auto env = FixedEnvironment({{"PELK_LPT1", (tree / "out.txt").string()},
                               {"PELK_LPT2", "|cat"},
                               {"PELK_LPT3", "/dev/null"}});
  for (int port = 0; port < kPorts; ++port) EXPECT_EQ(ReadStatus(port, env), kReadyStatus);
}

// The fourth reading repeats the last byte after the list runs out.
TEST(Printer, InjectedStatusPlaysInOrderThenKeepsTheLast) {
  FakeStatus fake{kPaperOut, kSelected, kReadyStatus};
  SetStatusSource(&fake);
  auto env = FixedEnvironment({});
  EXPECT_EQ(ReadStatus(1, env), kPaperOut);
  EXPECT_EQ(ReadStatus(1, env), kSelected);
  EXPECT_EQ(ReadStatus(1, env), kReadyStatus);
  EXPECT_EQ(ReadStatus(1, env), kReadyStatus);
  EXPECT_EQ(fake.last_port(), 1);
  // The source is cleared so later tests read the real status again.
  SetStatusSource(nullptr);
}

// Returns "" on success; otherwise it names the step that failed, and an open failure carries the
// DOS code.
std::string Print(std::string_view name, const dos::EnvLookup& env, std::string_view text) {
  auto out = OpenPrinter(name, env);
  if (!out) return "open failed " + std::to_string(out.error());
  if (!(*out)->Write(text)) return "write failed";
  if (!(*out)->Close()) return "close failed";
  return "";
}

// Two opens append to the same default file, and lowercase "prn" reaches LPT1.
TEST(Printer, FileTargetsCollectPrintouts) {
  dos::TempTree tree;
  auto env = FixedEnvironment({{"HOME", tree.root().string()}});
  EXPECT_EQ(Print("LPT1", env, "one\r\n"), "");
  EXPECT_EQ(Print("prn", env, "two\r\n"), "");
  EXPECT_EQ(tree.Read("pelk-lpt1.txt"), "one\r\ntwo\r\n");
  // Mail printed into a file is readable by its owner only.
  struct stat st {};
  ASSERT_EQ(::stat((tree / "pelk-lpt1.txt").c_str(), &st), 0);
  // 0600 comes from kPrintoutFileMode when the file is first created.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The current directory is the tree root, so the relative name "out.prn" reaches OUT.PRN and
// replaces its old text; a missing directory gives kPathNotFound.
TEST(Printer, OtherNamesAreFilesWrittenAnew) {
  dos::TempTree tree;
  dos::ScopedDrives drives(dos::DriveState(dos::DriveMap{}));
  ASSERT_TRUE(dos::ChangeDirectory(tree.root().string()));
  tree.Write("OUT.PRN", "old text that goes");
  EXPECT_EQ(Print("out.prn", FixedEnvironment({}), "new\r\n"), "");
  EXPECT_EQ(tree.Read("OUT.PRN"), "new\r\n");
  EXPECT_EQ(Print("NO\\SUCH\\DIR.TXT", FixedEnvironment({}), "x"),
            "open failed " + std::to_string(dos::kPathNotFound));
}

TEST(Printer, PipeTargetFeedsTheCommand) {
  dos::TempTree tree;
  std::string sink = (tree / "piped.txt").string();
  auto env = FixedEnvironment({{"PELK_LPT3", "|cat > '" + sink + "'"}});
  EXPECT_EQ(Print("LPT3", env, "through the pipe\r\n"), "");
  EXPECT_EQ(tree.Read("piped.txt"), "through the pipe\r\n");
  // A command that fails, or stops reading, is a failed printout, not a crash.
  auto failing = FixedEnvironment({{"PELK_LPT3", "|exit 3"}});
  // The command exits without reading, so writing 1 MiB (1 << 20 bytes) fails at Write; the test
  // process stays alive because SIGPIPE is ignored.
  EXPECT_EQ(Print("LPT3", failing, std::string(1 << 20, 'x')).substr(0, 5), "write");
}

}  // namespace
}  // namespace pelk::printer
