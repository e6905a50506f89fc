#pragma once
// A mailer over a headless console on a temporary volume mapped as drive
// Z:, for the user JO (object ID 1A). Simulated time: the toolkit's clock
// runs with the headless console's pauses, and every pause of a busy wait
// moves it on by 100 ms.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "config/configuration.h"
#include "mail/mailer.h"
#include "platform/serial/serial_port.h"
#include "mailbox/test_mailbox_files.h"
#include "platform/console/headless.h"
#include "platform/dos/paths.h"
#include "platform/toolkit/key_codes.h"
#include "platform/toolkit/toolkit.h"

namespace pelk::mail::testing {

class MailerTest : public ::testing::Test {
 protected:
  MailerTest();
  ~MailerTest() override;

  /// Builds the mailer: defaults, MAILER.CFG if one was written, the frame
  /// and the first reading of the mailbox.
  void Start(int rows = 25);

  std::filesystem::path mail_dir() const { return dir_.path() / "MAIL" / "1A"; }
  std::filesystem::path mailbox() const { return mail_dir() / "JO.MSG"; }
  std::filesystem::path lock_file() const { return mail_dir() / "JO.LCK"; }

  /// The 80 characters of screen row `row` (1-based) as shown.
  std::string Row(int row) const;
  /// `length` characters of row `row` from column `col` (1-based).
  std::string Text(int col, int row, std::size_t length) const;
  console::Cell CellAt(int col, int row) const;
  /// Runs keys through the main loop's pass.
  void Keys(std::initializer_list<int> keys);
  /// Waits in the key reader for `seconds` of simulated time, the idle
  /// handler running; then a harmless key ends the wait.
  void IdleFor(int seconds);

  TempDir dir_;
  dos::ScopedDrives drives_;
  console::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<console::Console> console_;
  std::unique_ptr<toolkit::Toolkit> tk_;
  std::chrono::milliseconds extra_{0};  // time spent in busy-wait pauses
  std::function<void()> on_pause_;      // runs at every busy-wait pause
  /// The dialer's serial driver, as Start hands it to the mailer.
  std::function<std::unique_ptr<serial::SerialPort>()> serial_port_;
  config::Configuration config_;
  config::Environment env_;
  std::vector<std::string> args_;  ///< the command line Start passes
  bool colors_ = true;  ///< Start's terminal has colours (false: a monochrome adapter)
  LoneShell shell_;
  std::unique_ptr<Mailer> mailer_;
};

}  // namespace pelk::mail::testing
