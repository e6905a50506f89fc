/*
 * Tests the console over the scripted headless backend: scripted keys and pauses drive ReadEvent
 * and the idle procedure, Present sends only written cells, a terminal below the minimum size
 * shows the message and swallows keys, and a hang-up ends the program through the end handler.
 */
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/console/headless.h"

namespace pelk::console {
namespace {

// The words a screen shows, in reading order, one blank apart.
std::string Words(const Screen& screen) {
  std::string text;
  // Each row ends with a blank so that words on neighbouring rows stay apart; the stream read
  // below then collapses runs of blanks, so centring and wrapping do not affect the result.
  for (int r = 0; r < screen.Rows(); ++r) {
    for (int c = 0; c < screen.Cols(); ++c) text += static_cast<char>(screen.Get(c, r).ch);
    text += ' ';
  }
  std::istringstream in(text);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

TEST(HeadlessConsole, ScriptedKeysAndIdleDuringPauses) {
  auto backend = std::make_unique<HeadlessBackend>();
  HeadlessBackend& script = *backend;
  script.Type("a").Wait(std::chrono::milliseconds(1000)).Key(0x3B, 0);
  Console console(std::move(backend));
  int idle_runs = 0;
  console.SetIdle([&] { ++idle_runs; });

  EXPECT_EQ(std::get<KeyWord>(console.ReadEvent()), KeyWord::Of(0x1E, 'a'));
  // The "a" is already waiting, so it is returned before any idle slice passes.
  EXPECT_EQ(idle_runs, 0);
  EXPECT_EQ(std::get<KeyWord>(console.ReadEvent()), KeyWord::Of(0x3B, 0));
  // The one-second pause spans at least ten 100 ms idle slices.
  EXPECT_GE(idle_runs, 10);  // ten times a second at least
  EXPECT_THROW(console.ReadEvent(), ScriptExhausted);
}

TEST(HeadlessConsole, PresentKeepsCellsNeverWritten) {
  auto backend = std::make_unique<HeadlessBackend>();
  HeadlessBackend& term = *backend;
  Console console(std::move(backend));
  console.screen().Put(5, 3, Cell{'X', Attr::Of(14, 4)});
  console.Present();
  EXPECT_EQ(term.Shown().Get(5, 3), (Cell{'X', Attr::Of(14, 4)}));
  EXPECT_FALSE(term.Shown().Written(6, 3));
}

TEST(HeadlessConsole, ATerminalTooSmallShowsWhyAndTakesNoKeysUntilItGrows) {
  auto backend = std::make_unique<HeadlessBackend>(Size{80, 50});
  HeadlessBackend& term = *backend;
  Console console(std::move(backend), 80, 50);
  console.set_minimum_size({80, 25});
  console.screen().Put(0, 0, Cell{'A', Attr()});
  // Row 45 lies below the 25 rows kept when the screen is cut back.
  console.screen().Put(0, 45, Cell{'Z', Attr()});
  // 70 x 20 and 79 x 30 are both under the 80 x 25 minimum, so the "x" typed between them only
  // beeps; 100 x 40 fits.
  term.Resize({70, 20}).Snapshot().Type("x").Resize({79, 30}).Snapshot();
  term.Resize({100, 40}).Snapshot().Type("y");

  // The program gets nothing until the terminal is large enough: the "x"
  // typed meanwhile is not passed on.
  EXPECT_EQ(std::get<ResizeEvent>(console.ReadEvent()), (ResizeEvent{100, 40}));
  EXPECT_EQ(console.screen().Rows(), 25) << "50 rows do not fit 40: back to 25";
  EXPECT_EQ(std::get<KeyWord>(console.ReadEvent()).Char(), 'y');
  // Only the "x" beeped; the "y" came after the terminal was large enough.
  EXPECT_EQ(term.Beeps(), 1);

  const std::vector<Screen>& shown = term.Snapshots();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(Words(shown[0]),
            "Pelk needs a terminal of at least 80 columns and 25 rows; this one has 70 x 20. "
            "Make the window larger to go on.");
  EXPECT_EQ(shown[0].Cols(), 70);
  EXPECT_NE(Words(shown[1]).find("this one has 79 x 30."), std::string::npos);
  EXPECT_EQ(shown[2].Get(0, 0).ch, 'A') << "the program's screen, whole again";
  EXPECT_EQ(shown[2].Rows(), 25);
}

TEST(HeadlessConsoleDeathTest, AHangUpEndsThroughTheEndHandlerAtTheNextWait) {
  // The hang-up is acted on at the second wait, before "b" is read: the handler's line is the only
  // output, and the process dies by SIGHUP rather than exiting.
  EXPECT_EXIT(
      {
        auto backend = std::make_unique<HeadlessBackend>();
        HeadlessBackend& script = *backend;
        script.Type("a").Signal(SIGHUP).Type("b");
        Console console(std::move(backend));
        console.SetEndHandler([] { std::fputs("end handler\n", stderr); });
        (void)console.ReadEvent();  // "a"
        (void)console.ReadEvent();  // the hang-up comes first
        std::fputs("b was read\n", stderr);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGHUP), "^end handler\n$");
}

}  // namespace
}  // namespace pelk::console
