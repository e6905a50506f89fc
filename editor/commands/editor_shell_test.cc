// Shell and Dos through a recording runner: the command interpreter's
// command tail, the banner and the key after a command, start failures,
// the swap file while the child runs, ToggleSwap, the PROMPT of the child,
// the entry screen, the line modes and the directory put back at the end.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/screen/editor_fixture.h"
#include "editor/shell/swap_file.h"
#include "platform/dos/exec.h"

namespace pelk::editor {
namespace {

namespace fs = std::filesystem;

// Stands in for the child process. Each Run appends a Call and returns result, so a test can read
// the tail, banner and key wait the editor asked for. The during and taking_back hooks let a test
// inspect files, the environment or the working directory while the child would run and when
// control comes back.
class FakeRunner : public ChildRunner {
 public:
  struct Call {
    std::string tail;
    std::string banner;
    bool wait_key;
  };
  // The hook runs before result is returned, so it runs even when a test has set a failure.
  // wait_key starts false and only a later TakeBack sets it.
  dos::Result<int> Run(std::string_view tail, std::string_view banner) override {
    calls.push_back({std::string(tail), std::string(banner), false});
    if (during) during();
    return result;
  }
  // Writes into the last Call, so it needs a Run before it.
  void TakeBack(bool wait_key) override {
    calls.back().wait_key = wait_key;
    if (taking_back) taking_back();
  }
  void ShowOwnScreen() override { ++own_screen; }

  std::vector<Call> calls;
  dos::Result<int> result = 0;
  std::function<void()> during;  ///< what happens while the child "runs"
  std::function<void()> taking_back;
  int own_screen = 0;
};

// Sets an environment variable for a scope (nullopt: unset).
class ScopedVariable {
 public:
  // Reads the old value before Set, so the destructor restores exactly what was there. nullopt
  // stands for a variable that was not set.
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) saved_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(saved_); }

 private:
  void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> saved_;
};

struct ShellFixture : EditorFixture {
  explicit ShellFixture(console::Size size = {80, 25}) : EditorFixture(size) {}
  // The runner can only be installed once Start has created the editor.
  Editor& Open(const std::string& text = "one\r\ntwo\r\n") {
    Editor& e = Start({dir().Write("a.txt", text)});
    e.set_child_runner(&runner);
    return e;
  }
  // Answers the Alt-F9 prompt. The Pause marks the screen that shows the prompt. Del plus 80
  // Backspaces clear any offered previous command wherever the cursor is, so the typed answer
  // replaces it rather than joining it.
  void Dos(const std::string& answer) {
    Key(key::kAltF9);
    Pause();
    Key(key::kDel);
    for (int i = 0; i < 80; ++i) Key(key::kBackspace);
    Type(answer);
    Key(key::kEnter);
  }
  FakeRunner runner;
};

TEST(EditorShell, F9RunsAShellAndComesBackToTheSameText) {
  ShellFixture f;
  f.Open();
  f.Key(key::kDown);
  f.Key(key::kF9);
  f.Run();
  ASSERT_EQ(f.runner.calls.size(), 1u);
  EXPECT_EQ(f.runner.calls[0].tail, "");
  EXPECT_EQ(f.runner.calls[0].banner, "Type EXIT to return to the editor.");
  EXPECT_FALSE(f.runner.calls[0].wait_key);
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(f.buffer().line, 2);
  EXPECT_EQ(f.Row(3), "two");
}

// Only a non-blank answer becomes " /c " plus the command and waits for a key. An empty or
// all-blank answer runs a bare shell with the banner.
TEST(EditorShell, DosRunsTheCommandThroughTheInterpreter) {
  struct Case {
    const char* answer;
    const char* tail;
    bool banner;
    bool wait_key;
  } cases[] = {
      {"make all", " /c make all", false, true},
      {"", "", true, false},  // an empty answer runs a shell
      {"   ", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ShellFixture f;
    f.Open();
    f.Dos(c.answer);
    f.Run();
    EXPECT_TRUE(f.ShownAtPause(0, "Execute what:"));
    ASSERT_EQ(f.runner.calls.size(), 1u);
    EXPECT_EQ(f.runner.calls[0].tail, c.tail);  // no carriage return after it
    EXPECT_EQ(!f.runner.calls[0].banner.empty(), c.banner);
    EXPECT_EQ(f.runner.calls[0].wait_key, c.wait_key);
  }
}

// The first Dos is pause 0, so pause 1 is the second prompt, which must offer "ls -l". Enter
// reruns it, and Esc at the third prompt adds no call.
TEST(EditorShell, DosOffersThePreviousCommandAndEscapeRunsNothing) {
  ShellFixture f;
  f.Open();
  f.Dos("ls -l");
  f.Key(key::kAltF9);
  f.Pause();
  f.Key(key::kEnter);  // the previous command again
  f.Key(key::kAltF9);
  f.Key(key::kEsc);
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(1, "ls -l"));
  ASSERT_EQ(f.runner.calls.size(), 2u);
  EXPECT_EQ(f.runner.calls[1].tail, " /c ls -l");
}

// Every start failure shows the general message; only kNotEnoughMemory adds the out-of-memory one.
// Each Esc dismisses one message.
TEST(EditorShell, AProgramThatCannotStartIsReported) {
  struct Case {
    int error;
    bool out_of_memory;
  } cases[] = {{dos::kFileNotFound, false}, {dos::kNotEnoughMemory, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ShellFixture f;
    f.Open();
    f.runner.result = dos::Fail(c.error);
    f.Key(key::kF9);
    f.Pause();
    f.Key(key::kEsc);
    f.Pause();
    f.Key(key::kEsc);
    f.Run();
    EXPECT_TRUE(f.ShownAtPause(0, "Error running program. - Press <Esc>"));
    EXPECT_EQ(f.ShownAtPause(1, "Out of memory - Press <Esc>"), c.out_of_memory);
  }
}

// D maps to an empty temporary directory, so drive.Names() lists only what the editor wrote there.
// Modes 0 and 2 must leave it empty even while the child runs.
TEST(EditorShell, TheSwapFileIsThereOnlyWhileTheChildRunsAndOnlyInModeOne) {
  for (uint8_t mode : {0, 1, 2}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TempDir drive;
    dos::DriveMap map;
    map.Map('D', drive.path());
    dos::ScopedDrives drives{dos::DriveState(map)};
    ShellFixture f;
    f.config().SwapMode = mode;
    f.config().SwapDrive = 'D';
    f.Open("private mail\r\n");
    std::vector<std::string> names;
    std::string bytes;
    mode_t file_mode = 0;
    f.runner.during = [&] {
      names = drive.Names();
      if (names.empty()) return;
      bytes = ReadAll(drive.Path(names[0]));
      struct stat st {};
      stat(drive.Path(names[0]).c_str(), &st);
      file_mode = st.st_mode & 0777;
    };
    // Starts non-empty, so the empty check fails unless TakeBack ran and found the swap file
    // already gone.
    std::vector<std::string> at_key = {"not asked"};
    f.runner.taking_back = [&] { at_key = drive.Names(); };
    f.Dos("make");
    f.Run();
    ASSERT_EQ(f.runner.calls.size(), 1u);
    EXPECT_TRUE(at_key.empty());  // gone before "Press any key"
    if (mode == 1) {
      EXPECT_EQ(names, std::vector<std::string>{SwapFileName(f.model().temp_name())});
      EXPECT_EQ(file_mode, 0600u);
      EXPECT_NE(bytes.find("private mail"), std::string::npos);
    } else {
      EXPECT_TRUE(names.empty());
    }
    EXPECT_TRUE(drive.Names().empty());
    EXPECT_EQ(f.Lines(), std::vector<std::string>{"private mail"});
  }
}

// "o" and "s" pick the Other menu and its Swap entry by hot letter. The entry text differs between
// the two pauses, and two toggles return SwapMode to 0.
TEST(EditorShell, ToggleSwapFlipsTheSettingAndItsMenuText) {
  ShellFixture f;
  f.Open();
  f.Key(key::kEsc);
  f.Key(key::kEsc);
  f.Type("o");
  f.Pause();
  f.Type("s");  // set Swap on
  f.Key(key::kEsc);
  f.Pause();
  f.Type("s");  // set Swap off
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "set Swap on "));
  EXPECT_TRUE(f.ShownAtPause(1, "set Swap off"));
  EXPECT_EQ(f.config().SwapMode, 0);
}

// With the tag on and PROMPT set, the child sees "[DR] " in front of it. With the tag off it sees
// PROMPT unchanged, and an unset PROMPT stays unset. In every case the editor's own PROMPT is as
// before afterwards.
TEST(EditorShell, PromptIsTaggedForTheChildOnly) {
  struct Case {
    bool tag;
    std::optional<std::string> prompt;
    std::optional<std::string> child_sees;
  } cases[] = {
      {true, "$P$G", "[DR] $P$G"},
      {false, "$P$G", "$P$G"},
      {true, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt.value_or("(none)"));
    ScopedVariable prompt("PROMPT", c.prompt);
    ShellFixture f;
    f.config().ShellPromptTag = c.tag;
    f.Open();
    std::optional<std::string> seen;
    f.runner.during = [&] { seen = dos::GetEnvironment("PROMPT"); };
    f.Key(key::kF9);
    f.Run();
    EXPECT_EQ(seen, c.child_sees);
    EXPECT_EQ(dos::GetEnvironment("PROMPT"), c.prompt);
  }
}

TEST(EditorShell, TheEntryScreen) {
  {
    ShellFixture f;  // started from a shell: the terminal's own screen
    f.Open();
    f.Key(key::kAltF10);
    f.Run();
    EXPECT_EQ(f.runner.own_screen, 1);
  }
  {
    ShellFixture f;
    f.config().SaveEntryScreen = false;
    f.Open();
    f.Key(key::kAltF10);
    f.Run();
    EXPECT_EQ(f.runner.own_screen, 0);
  }
  {
    ShellFixture f;  // started by a Pelk program: its screen, handed over
    std::string text = "MAILER SCREEN";
    for (size_t i = 0; i < text.size(); ++i) {
      // Cells written before Open count as a screen handed over. Put's row 5 is the row RowAtPause
      // numbers 6.
      f.console().screen().Put(static_cast<int>(i), 5, console::Cell{static_cast<uint8_t>(text[i])});
    }
    f.Open();
    f.Key(key::kAltF10);
    f.Pause();
    f.Type("x");  // the key ends it and types nothing
    f.Run();
    EXPECT_EQ(f.RowAtPause(0, 6), "MAILER SCREEN");
    EXPECT_EQ(f.runner.own_screen, 0);
    EXPECT_EQ(f.Row(2), "one");
    EXPECT_EQ(f.Lines(), (std::vector<std::string>{"one", "two"}));
  }
}

// On a 50-row terminal with two windows, the first Ctrl-F1 switches to 25 lines, so the window
// ends at row 25 and only one window remains. The second Ctrl-F1 returns to 50.
TEST(EditorShell, LineModesFollowTheRowsTheTerminalHas) {
  ShellFixture f({80, 50});
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
  f.Open(text);
  EXPECT_EQ(f.console().screen().Rows(), 50);
  f.Key(key::Ctrl('O'));
  f.Type("h");  // two windows
  f.Key(key::kCtrlF1);
  f.Pause();
  f.Key(key::kCtrlF1);
  f.Run();
  EXPECT_EQ(f.RowAtPause(0, 25), "line 24");  // the window ends on row 25
  EXPECT_EQ(f.RowAtPause(0, 26), "");
  EXPECT_EQ(f.editor().windows().size(), 1u);  // a new size: one window
  EXPECT_EQ(f.console().screen().Rows(), 50);  // VGA: 50 lines
  EXPECT_EQ(f.keys().Shown().Rows(), 50);

  // A 30-row terminal fits 25 lines but neither 43 nor 50, so the second Ctrl-F1 changes nothing.
  ShellFixture small({80, 30});
  small.Open();
  small.Key(key::kCtrlF1);  // 25 lines
  small.Key(key::kCtrlF1);  // 43 or 50 lines do not fit: stays
  small.Run();
  EXPECT_EQ(small.console().screen().Rows(), 25);
  EXPECT_EQ(small.keys().Shown().Rows(), 25);
}

// The child moves the working directory elsewhere. After the editor ends, the process is back in
// the start directory only when RestoreDirectory is set.
TEST(EditorShell, TheStartDirectoryIsPutBackAtTheEnd) {
  for (bool restore : {true, false}) {
    SCOPED_TRACE(restore);
    TempDir elsewhere;
    fs::path start = fs::current_path();
    ShellFixture f;
    f.config().RestoreDirectory = restore;
    f.runner.during = [&] { fs::current_path(elsewhere.path()); };
    std::string path = f.dir().Write("a.txt", "a\r\n");
    f.Key(key::kF9);
    f.Key(key::kF3);  // nothing changed: the editor ends
    // Open is not used here, so the runner is installed through RunProgram's callback once the
    // editor exists.
    int code = f.RunProgram({path}, [&](Editor& editor) { editor.set_child_runner(&f.runner); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(f.runner.calls.size(), 1u);
    EXPECT_EQ(fs::current_path() == start, restore);
    // Goes back by hand so the next pass and later tests start in the start directory.
    fs::current_path(start);
  }
}

}  // namespace
}  // namespace pelk::editor
