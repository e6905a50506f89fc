#pragma once
// Test support for the network screens: a toolkit over a scripted headless
// terminal whose clock runs with the script's pauses, an idle procedure
// that does the program's once-a-second work, and a copy of the screen as
// it stood at the last idle call (what the user saw before the next key).
// For tests only.

#include <functional>
#include <optional>
#include <string>

#include "netware/network_screens.h"
#include "platform/toolkit/test_toolkit.h"

namespace pelk::netware::testing {

inline constexpr NetworkColors kTestColors{{0, 7}, {14, 7}, {15, 7}, {14, 4}};

struct NetworkRig : toolkit::ToolkitRig {
  NetworkRig() {
    tk->SetClock([this] {
      long s = 10 * 3600 + static_cast<long>(script->Elapsed().count() / 1000);
      return toolkit::LocalTime{{2026, 12, 12},
                                {static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                                 static_cast<int>(s % 60)}};
    });
    tk->SetIdle([this] { Idle(); });
  }

  /// Runs `each_second` once a second of script time, then keeps a copy of
  /// the screen.
  void Idle() {
    ++idle_calls;
    std::string now = tk->TimeText();
    if (now != last_time) {
      last_time = now;
      if (each_second) each_second();
    }
    seen = console->screen();
  }

  /// `length` characters of the screen as last seen, from 1-based (col, row).
  std::string Seen(int col, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(seen->Get(col - 1 + i, row - 1).ch);
    return text;
  }
  console::Cell SeenAt(int col, int row) const { return seen->Get(col - 1, row - 1); }

  std::function<void()> each_second;
  std::string last_time = "10:00:00 a.m.";
  std::optional<console::Screen> seen;
  int idle_calls = 0;
};

}  // namespace pelk::netware::testing
