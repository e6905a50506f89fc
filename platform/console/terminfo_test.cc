// The bytes real terminfo entries give: no padding marks left as text, and
// full-screen programs leaving a terminal without an alternate screen clean.

#include "platform/console/terminfo.h"

#include <gtest/gtest.h>

#include "platform/console/terminal_modes.h"

namespace pelk::console {
namespace {

TEST(Terminfo, PaddingMarksAreRemovedAndNothingElse) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\x1B[H\x1B[J$<50>", "\x1B[H\x1B[J"},
      {"\x1B[%i%p1%d;%p2%dH$<5>", "\x1B[%i%p1%d;%p2%dH"},
      {"$<2>\x1B[1m$<2.5*/>x$<3/>", "\x1B[1mx"},
      {"$<>", "$<>"},
      {"$<x>", "$<x>"},
      {"$<12", "$<12"},
      {"cost $5", "cost $5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(StripPadding(c.in), c.out);
  }
}

// Loads a terminal type of the system's database; false when it lacks one.
bool Load(const char* term) {
  std::string error;
  return LoadTerminfo(term, -1, &error);
}

TEST(Terminfo, RendererSendsNoPaddingOnRealTerminalTypes) {
  struct Case {
    const char* term;
    const char* expected;  // the whole output, where it is worth spelling out
  } cases[] = {
      // vt100 pads cup, sgr0 and bold; it has no colours and no cursor
      // visibility or shape sequences.
      {"vt100", "\x1B[3;11H\x1B[m\x0F\x1B[1mA\x1B[8;6H"},
      {"linux", nullptr},
      {"xterm", nullptr},
      {"screen", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    if (!Load(c.term)) GTEST_SKIP() << "no terminfo entry for " << c.term;
    TerminfoCodes codes(/*mono=*/false);
    TerminalRenderer renderer(codes);
    Screen screen;
    screen.Put(10, 2, Cell{'A', Attr::Of(15, 1)});
    screen.cursor() = Cursor{5, 7, CursorShape::kUnderline, true};
    std::string out;
    renderer.Render(screen, Size{80, 25}, &out);
    EXPECT_EQ(out.find("$<"), std::string::npos) << out;
    EXPECT_EQ(out.rfind("\x1B[3;11H", 0), 0u) << out;
    if (c.expected) {
      EXPECT_EQ(out, c.expected);
    }
    for (bool alternate : {true, false}) {
      TerminalOptions options;
      options.alternate_screen = alternate;
      ScreenModes modes = MakeScreenModes(codes, options, /*mouse=*/true, 25);
      EXPECT_EQ((modes.enter + modes.leave).find("$<"), std::string::npos);
    }
  }
}

TEST(Terminfo, FullScreenProgramsLeaveTheTerminalClean) {
  struct Case {
    const char* term;
    bool alternate;      // what the program asks for
    bool prompt_below;
    const char* leave;   // the whole leave sequence (no mouse)
  } cases[] = {
      // No alternate screen: attributes reset first (so the clear is in the
      // terminal's own colours), cleared, the cursor on the last row.
      {"vt100", true, false, "\x1B[m\x0F\x1B[H\x1B[J\x1B[25;1H\x1B[?1l\x1B>"},
      {"linux", true, false,
       "\x1B[m\x0F\x1B[H\x1B[J\x1B[25;1H\x1B[?25h\x1B[?0c"},
      // The alternate screen gives the shell's screen back instead.
      {"xterm", true, false, nullptr},
      {"screen", true, false, nullptr},
      // A program that draws over the shell's screen keeps its drawing, and
      // the shell's prompt comes below it, on the last row, not over it.
      {"vt100", false, true, "\x1B[m\x0F\x1B[25;1H\x1B[?1l\x1B>"},
      {"linux", false, true, "\x1B[m\x0F\x1B[25;1H\x1B[?25h\x1B[?0c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.alternate ? " full screen" : " over the shell"));
    if (!Load(c.term)) GTEST_SKIP() << "no terminfo entry for " << c.term;
    TerminfoCodes codes(false);
    TerminalOptions options;
    options.alternate_screen = c.alternate;
    options.prompt_below = c.prompt_below;
    ScreenModes modes = MakeScreenModes(codes, options, /*mouse=*/false, 25);
    if (c.leave) {
      EXPECT_EQ(modes.leave, c.leave);
    } else {
      EXPECT_NE(modes.enter.find(TerminfoString("smcup")), std::string::npos);
      EXPECT_NE(modes.leave.find(TerminfoString("rmcup")), std::string::npos);
      EXPECT_EQ(modes.leave.find("\x1B[J"), std::string::npos) << "cleared the shell's screen";
    }
  }
}

TEST(Terminfo, AKeyboardProtocolIsOnInsideTheScreenModeAndOffFirst) {
  ASSERT_TRUE(Load("xterm"));
  TerminfoCodes codes(false);
  TerminalOptions options;
  struct Case {
    KeyboardProtocol protocol;
    std::string on, off;
  } cases[] = {
      {KeyboardProtocol::kKitty, "\x1B[>1u", "\x1B[<u"},
      {KeyboardProtocol::kModifyOtherKeys, "\x1B[>4;2m", "\x1B[>4m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KeyboardProtocolName(c.protocol));
    ScreenModes modes = MakeScreenModes(codes, options, /*mouse=*/true, 25, c.protocol);
    ScreenModes legacy = MakeScreenModes(codes, options, /*mouse=*/true, 25);
    EXPECT_EQ(modes.enter, legacy.enter + c.on);  // after the alternate screen is entered
    EXPECT_EQ(modes.leave, c.off + legacy.leave);  // before it is left
  }
}

TEST(Terminfo, TheKeyboardProtocolFollowsTheTerminalsAnswers) {
  struct Case {
    bool kitty, attributes;
    const char* term;
    KeyboardProtocol protocol;
  } cases[] = {
      {true, true, "xterm-kitty", KeyboardProtocol::kKitty},
      {true, false, "foot", KeyboardProtocol::kKitty},  // the attributes still on their way
      {false, true, "tmux-256color", KeyboardProtocol::kModifyOtherKeys},
      {false, true, "xterm-256color", KeyboardProtocol::kModifyOtherKeys},
      {false, true, "linux", KeyboardProtocol::kLegacy},
      {false, false, "xterm", KeyboardProtocol::kLegacy},  // no answer at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(ChooseKeyboardProtocol(c.kitty, c.attributes, c.term), c.protocol);
  }
}

}  // namespace
}  // namespace pelk::console
