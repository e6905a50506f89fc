#pragma once
// Test support for screens that wait for a key inside a command (the
// menu, the credits, the LAN status screen, the broadcast box): the
// mailer's idle work keeps running and a copy of the screen is kept at
// every idle call, so a test reads what the user saw before the last key.
// For tests only.

#include <optional>
#include <string>

#include "mail/test_mailer_fixture.h"

namespace pelk::mail::testing {

class SeenScreenTest : public MailerTest {
 protected:
  /// Starts the mailer and keeps the screen copy from then on.
  void StartSeeing(int rows = 25) {
    Start(rows);
    tk_->SetIdle([this] { See(); });
  }
  /// Keeps the screen, then does the idle work: a box that idle work opens
  /// is seen by the nested calls of its own key wait, and not hidden by
  /// this call once it is cleared.
  void See() {
    seen_ = console_->screen();
    mailer_->IdleHandler();
  }
  /// `length` characters from 1-based (col, row) of the screen last seen.
  std::string Seen(int col, int row, std::size_t length) const {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      text += static_cast<char>(seen_->Get(col - 1 + static_cast<int>(i), row - 1).ch);
    }
    return text;
  }
  console::Cell SeenAt(int col, int row) const { return seen_->Get(col - 1, row - 1); }
  /// Whether the screen last seen shows `text` anywhere.
  bool SeenShows(std::string_view text) const {
    if (!seen_) return false;
    for (int row = 1; row <= seen_->Rows(); ++row) {
      if (Seen(1, row, 80).find(text) != std::string::npos) return true;
    }
    return false;
  }
  /// Scripts the extended key `code`.
  console::HeadlessBackend& Ext(int code) {
    return backend_->Key(static_cast<uint8_t>(code - toolkit::kExtendedBase), 0);
  }
  console::HeadlessBackend& Enter() { return backend_->Key(0x1C, 13); }
  console::HeadlessBackend& Esc() { return backend_->Key(0x01, 27); }
  console::HeadlessBackend& Wait(int milliseconds) {
    return backend_->Wait(std::chrono::milliseconds(milliseconds));
  }

  std::optional<console::Screen> seen_;
};

}  // namespace pelk::mail::testing
