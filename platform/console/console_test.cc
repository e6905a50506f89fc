#include "platform/console/console.h"

#include <gtest/gtest.h>

#include "platform/console/headless.h"

namespace pelk::console {
namespace {

TEST(HeadlessConsole, ScriptedKeysAndIdleDuringPauses) {
  auto backend = std::make_unique<HeadlessBackend>();
  HeadlessBackend& script = *backend;
  script.Type("a").Wait(std::chrono::milliseconds(1000)).Key(0x3B, 0);
  Console console(std::move(backend));
  int idle_runs = 0;
  console.SetIdle([&] { ++idle_runs; });

  EXPECT_EQ(std::get<KeyWord>(console.ReadEvent()), KeyWord::Of(0x1E, 'a'));
  EXPECT_EQ(idle_runs, 0);
  EXPECT_EQ(std::get<KeyWord>(console.ReadEvent()), KeyWord::Of(0x3B, 0));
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

}  // namespace
}  // namespace pelk::console
