#include "platform/dos/exec.h"

#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dos/handoff.h"
#include "platform/dos/test_temp_tree.h"

namespace pelk::dos {
namespace {

namespace fs = std::filesystem;

// Writes each argument in brackets to args.out in the working directory and exits 7, so a test can
// see both the split and the code.
constexpr char kArgsScript[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '[%s]' \"$a\"; done > args.out\n"
    "exit 7\n";

// A volume with programs in PELK, a folder on PATH, and a launcher that
// reads its own environment, with the working directory at the volume root.
class ExecTest : public ::testing::Test {
 protected:
  // The working directory is saved before the constructor moves it, so the destructor can return
  // there.
  ExecTest() : original_cwd_(fs::current_path()) {
    tree_.Write("vol/PELK/namedeck", kArgsScript, 0755);
    // Has no "#!" line, so running it depends on the shell fallback of RunProcess.
    tree_.Write("vol/PELK/plain", "exit 4\n", 0755);
    // Mode 0644: it exists but is not executable.
    tree_.Write("vol/PELK/data", "not a program\n", 0644);
    tree_.Write("vol/PELK/env", "#!/bin/sh\nprintf '%s' \"$PELK_DRIVE_Y\" > env.out\n", 0755);
    // The capital T lets "/C TOOL" test a PATH lookup whose case differs.
    tree_.Write("bin/Tool", "#!/bin/sh\nexit 5\n", 0755);
    // Stands in for SHELL so the interactive case does not wait on a real shell; it leaves a mark
    // and exits 9.
    tree_.Write("bin/fakesh", "#!/bin/sh\necho interactive > shell.out\nexit 9\n", 0755);
    tree_.Mkdir("site");
    fs::current_path(tree_ / "vol");
    // Drives come from PELK_HOME pointing at the volume.
    drives_.emplace(DriveState(DriveMap::FromEnvironment(FixedEnvironment({{"PELK_HOME", (tree_ / "vol").string()}}))));
    // Called with no extras, the launcher's environment holds only PATH and SHELL.
    UseEnvironment({});
    // Each handoff appends to handoffs_, so tests can check that "before" and "after" both
    // happened, in that order.
    SetTerminalHandoff({[this] { handoffs_.push_back("before"); }, [this] { handoffs_.push_back("after"); }});
  }
  ~ExecTest() override {
    // The launcher is uninstalled before launcher_ is destroyed after this body, so no dangling
    // pointer stays installed.
    SetLauncher(nullptr);
    SetTerminalHandoff({});
    drives_.reset();
    fs::current_path(original_cwd_);
  }

  void UseEnvironment(std::map<std::string, std::string> extra) {
    // emplace keeps a key the caller already gave, so a test can override PATH or SHELL.
    extra.emplace("PATH", (tree_ / "bin").string() + ":/usr/bin:/bin");
    extra.emplace("SHELL", (tree_ / "bin/fakesh").string());
    launcher_ = MakeHostLauncher(FixedEnvironment(std::move(extra)));
    SetLauncher(launcher_.get());
  }

  TempTree tree_;
  fs::path original_cwd_;
  std::optional<ScopedDrives> drives_;
  std::unique_ptr<Launcher> launcher_;
  std::vector<std::string> handoffs_;
};

TEST_F(ExecTest, ProgramNameWithExtensionFindsTheHostBinary) {
  // ".EXE" is stripped to reach namedeck, and the doubled blanks and the tab collapse into three
  // arguments.
  Result<int> code = Exec("\\PELK\\NAMEDECK.EXE", " /C  /A\tx ");
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(*code, 7);
  EXPECT_EQ(tree_.Read("vol/args.out"), "[/C][/A][x]");
  EXPECT_EQ(handoffs_, (std::vector<std::string>{"before", "after"}));
}

TEST_F(ExecTest, StartFailuresGiveDosCodesAndStillGiveTheTerminalBack) {
  struct Case {
    const char* program;
    int error;
  };
  // The last two both give kAccessDenied: a directory is refused by FindProgram, while the data
  // file is found but cannot be started.
  const Case cases[] = {
      {"\\PELK\\missing.exe", kFileNotFound},
      {"\\PELK\\missing", kFileNotFound},
      {"\\NODIR\\prog.exe", kPathNotFound},
      {"Q:\\prog.exe", kInvalidDrive},
      {"\\PELK", kAccessDenied},
      {"\\PELK\\data", kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    handoffs_.clear();
    EXPECT_EQ(Exec(c.program, "").error(), c.error);
    EXPECT_EQ(handoffs_, (std::vector<std::string>{"before", "after"}));
  }
}

TEST_F(ExecTest, ScriptWithoutInterpreterLineRunsUnderTheShell) {
  // Lower-case path and a .bat extension: stripped to "plain", which has no "#!" line and exits 4
  // under /bin/sh.
  EXPECT_EQ(*Exec("\\pelk\\plain.bat", ""), 4);
}

TEST_F(ExecTest, CommandInterpreterRunsCommandLines) {
  struct Case {
    const char* tail;
    int code;
  };
  // Covers a shell builtin, a path below the working directory, a PATH match of different case, a
  // shell killed by SIGKILL (128 + 9), the shell's own 127 for an unknown command, and a bare
  // "/C".
  const Case cases[] = {
      {"/C exit 3", 3},
      {"/c pelk\\namedeck.exe a  'b c'", 7},  // a program below the current directory
      {"/C TOOL", 5},                          // found on PATH ignoring case
      {"/C kill -9 $$", 128 + 9},
      {"/C no-such-program-here", 127},
      {"/C", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    Result<int> code = RunCommandInterpreter(c.tail);
    ASSERT_TRUE(code.ok()) << code.error();
    EXPECT_EQ(*code, c.code);
  }
  // Only the namedeck case writes args.out; the shell kept 'b c' as one argument.
  EXPECT_EQ(tree_.Read("vol/args.out"), "[a][b c]");
}

TEST_F(ExecTest, EmptyTailStartsTheInteractiveShell) {
  // A tail of one blank trims to empty, which starts the fake shell (exit 9).
  EXPECT_EQ(*RunCommandInterpreter(" "), 9);
  EXPECT_EQ(tree_.Read("vol/shell.out"), "interactive\n");
}

TEST_F(ExecTest, ComspecIsTheInterpreterWhenSet) {
  // COMSPEC goes through Exec, so the tail is split literally: "/C" stays an argument and *.msg is
  // not expanded.
  UseEnvironment({{"COMSPEC", "Z:\\PELK\\NAMEDECK.EXE"}});
  EXPECT_EQ(*RunCommandInterpreter("/C dir *.msg"), 7);
  EXPECT_EQ(tree_.Read("vol/args.out"), "[/C][dir][*.msg]");
}

TEST_F(ExecTest, ChildrenSeeRootDrives) {
  // The env script writes PELK_DRIVE_Y; the test expects the site folder there after it is made a
  // root drive.
  ASSERT_TRUE(ChangeDirectoryAsRoot((tree_ / "site").string()).ok());
  ASSERT_TRUE(ChangeDirectory("Z:\\").ok());
  EXPECT_EQ(*Exec("\\PELK\\env", ""), 0);
  EXPECT_EQ(tree_.Read("vol/env.out"), (tree_ / "site").string());
}

TEST(SplitCommandTail, BlanksSeparateQuotesGroup) {
  struct Case {
    const char* tail;
    std::vector<std::string> args;
  };
  // Covers an empty tail, runs of blanks and tabs, backslashes kept literally, a double-quoted
  // group, and an empty quoted argument.
  const Case cases[] = {
      {"", {}},
      {"  a  b\t c ", {"a", "b", "c"}},
      {"/C /A", {"/C", "/A"}},
      {"C:\\MAIL\\1A\\ANN.NEW -n12", {"C:\\MAIL\\1A\\ANN.NEW", "-n12"}},
      {"\"x y\" z", {"x y", "z"}},
      {"'it'\"'\"'s' ''", {"it's", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(SplitCommandTail(c.tail), c.args);
  }
}

}  // namespace
}  // namespace pelk::dos
