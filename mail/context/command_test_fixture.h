#pragma once
// Composing and printing over a headless console on a temporary volume
// mapped as drive Z:, for the user JO (mail directory Z:\MAIL\1A), with a
// fake printer status, a fake program launcher and a fixed clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/configuration.h"
#include "mail/context/command_context.h"
#include "platform/console/headless.h"
#include "platform/dos/clock.h"
#include "platform/dos/exec.h"
#include "platform/dos/test_temp_tree.h"
#include "platform/printer/printer.h"
#include "platform/toolkit/key_codes.h"
#include "platform/toolkit/toolkit.h"

namespace pelk::mail::testing {

class ComposeTest : public ::testing::Test {
 protected:
  ComposeTest();
  ~ComposeTest() override;

  /// A context over the fixture; `extract_text` is what the extraction of
  /// the current message writes into JO.TMP.
  CommandContext Context();

  std::filesystem::path MailDir() const { return tree_.root() / "MAIL" / "1A"; }
  /// A file of the mail directory, or "<missing>".
  std::string MailFile(std::string_view name) const;
  bool MailFileExists(std::string_view name) const;
  void WriteMailFile(std::string_view name, std::string_view bytes) const;
  /// The printer file target of LPT1.
  std::string Printout() const;

  std::string Text(int col, int row, int length) const;
  console::Cell CellAt(int col, int row) const;
  console::HeadlessBackend& Keys() { return *backend_; }
  console::HeadlessBackend& Ext(int code);
  console::HeadlessBackend& Enter() { return backend_->Key(0x1C, 13); }
  console::HeadlessBackend& Esc() { return backend_->Key(0x01, 27); }

  dos::TempTree tree_;
  dos::ScopedDrives drives_;
  console::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<console::Console> console_;
  std::unique_ptr<toolkit::Toolkit> tk_;
  config::Configuration config_;
  bool modal_ = false;
  int idle_calls_ = 0;
  int message_count_ = 1;
  int extractions_ = 0;
  std::string extract_text_;
  std::string reply_address_;
  std::string current_subject_;
  printer::FakeStatus status_;
  dos::FakeLauncher launcher_;
  dos::FakeClock clock_;
};

}  // namespace pelk::mail::testing
