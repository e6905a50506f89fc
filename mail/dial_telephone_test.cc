// Alt-T in the mailer: the dialer on the current message, with a test
// modem at the end of a pseudo-terminal as COM1.

#include <gtest/gtest.h>

#include <thread>

#include "mail/test_mailer_fixture.h"
#include "platform/dos/test_temp_tree.h"
#include "platform/serial/test_modem.h"
#include "platform/serial/tty_device.h"

namespace pelk::mail {
namespace {

using namespace std::chrono_literals;
using testing::MailerTest;
using testing::Message;
using testing::WriteFile;

// The "From " separator holds '@' and is skipped; the body gives two words, "(555)" and
// "123-4567", offered in that order.
const std::string kCallMe =
    "From ann@x Sat Dec 12 10:00:00 2026\n"
    "From: ann@x\n"
    "Subject: call me\n"
    "\n"
    "My number is (555) 123-4567.\n";

class DialTelephoneTest : public MailerTest {
 protected:
  // Snapshots all 25 rows, so Alt-T can be shown to leave the screen as it found it.
  std::vector<std::string> Screen() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(Row(row));
    return rows;
  }
  // The hook builds a port on a TtyDevice that uses locks_ as its lock directory, with COM1
  // pointed at the test modem's pseudo-terminal.
  void UseModem() {
    serial_port_ = [this] {
      return std::make_unique<serial::SerialPort>(
          std::make_unique<serial::TtyDevice>(locks_.root()),
          dos::FixedEnvironment({{"PELK_COM1", modem_.device()}}));
    };
  }

  serial::testing::TestModem modem_;
  dos::TempTree locks_;
};

TEST_F(DialTelephoneTest, WithoutAModemAltTDoesNothing) {
  WriteFile(mailbox(), kCallMe);
  bool port_made = false;
  // The hook only records that it ran; port_made stays false if DialTelephone returns before it
  // asks for a port.
  serial_port_ = [&] {
    port_made = true;
    return std::unique_ptr<serial::SerialPort>();
  };
  Start();
  ASSERT_EQ(config_.comport, 0);
  const std::vector<std::string> before = Screen();
  Keys({toolkit::AltLetter('T')});  // a key read here would end the test: the script is empty
  EXPECT_EQ(Screen(), before);
  EXPECT_FALSE(port_made);
  EXPECT_FALSE(std::filesystem::exists(mail_dir() / "JO.TMP"));
}

TEST_F(DialTelephoneTest, AltTDialsTheChosenNumberWithNewMailHeldOff) {
  ASSERT_FALSE(modem_.device().empty());
  WriteFile(mailbox(), kCallMe);
  UseModem();
  Start();
  config_.comport = 1;
  const std::vector<std::string> before = Screen();
  // Three wake-up returns, the default "ATDP", the number with its hyphen made a blank, then CR.
  const std::string dialled = "\r\r\rATDP123 4567\r";
  std::vector<std::string> offers;
  bool always_modal = true;
  bool dialled_before_key = false;
  // Runs while the dialer waits for a key: it checks the modal flag, records each change of the
  // number row, and at the hang-up prompt waits for the dial string and drops a late message into
  // the mailbox before the mailer's own idle handler runs.
  tk_->SetIdle([&] {
    always_modal = always_modal && mailer_->modal();
    std::string offer = Text(11, 11, 59);
    if (offers.empty() || offers.back() != offer) offers.push_back(offer);
    if (Text(15, 13, 51).find("hangup") != std::string::npos && !dialled_before_key) {
      dialled_before_key = modem_.WaitForReceived(dialled, 3s);
      // Mail that comes while the dialer waits is not read into the list.
      WriteFile(mailbox(), kCallMe + Message("late"));
    }
    mailer_->IdleHandler();
  });
  // 'n' passes "(555)", 'd' dials "123 4567", the blank hangs up; the 7 s pause covers the wait in
  // the idle hook.
  backend_->Wait(1s).Type("n").Wait(1s).Type("d").Wait(7s).Type(" ");
  Keys({toolkit::AltLetter('T')});

  ASSERT_EQ(offers.size(), 2u);
  EXPECT_NE(offers[0].find("Dial (555)?"), std::string::npos) << offers[0];
  EXPECT_NE(offers[1].find("Dial 123 4567?"), std::string::npos) << offers[1];
  EXPECT_TRUE(dialled_before_key);
  ASSERT_TRUE(modem_.WaitForHangUp(3s));
  // The one extra "\r" is the return sent after the hang-up key.
  EXPECT_EQ(modem_.Received(), dialled + "\r");
  EXPECT_EQ(modem_.LineAtHangUp()->speed, 0);
  EXPECT_TRUE(always_modal);
  EXPECT_FALSE(mailer_->modal());
  // One message, not two: the late mail was not read in while the modal flag was held.
  EXPECT_EQ(mailer_->index().MessageCount(), 1);
  EXPECT_EQ(Screen(), before);
  EXPECT_FALSE(std::filesystem::exists(mail_dir() / "JO.TMP"));
  EXPECT_FALSE(mailer_->changes_pending()) << "dialling does not mark the message read";
}

}  // namespace
}  // namespace pelk::mail
