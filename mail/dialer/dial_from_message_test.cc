// The dialer over a headless screen, with a scripted serial device or with
// a test modem at the end of a pseudo-terminal.

#include "mail/dialer/dial_from_message.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "platform/dos/test_temp_tree.h"
#include "platform/serial/fake_serial_device.h"
#include "platform/serial/test_modem.h"
#include "platform/serial/tty_device.h"
#include "platform/toolkit/test_toolkit.h"

namespace pelk::mail {
namespace {

using namespace std::chrono_literals;
using serial::FakeSerialDevice;
using serial::PortError;
using toolkit::ToolkitRig;
using Events = std::vector<std::string>;

// The dialer's own texts, kept here to compare against the box rows.
constexpr std::string_view kHangUpText = "            - Press any key to hangup -            ";
constexpr std::string_view kEndText = "       - Press any key to return to Pelk -       ";
constexpr std::string_view kChoices = "Dial the number   Search for Next number   Quit";
// CRLF line ends, as in a DOS text file.
constexpr std::string_view kPhoneMessage =
    "From: ann@pelk.test\r\nSubject: call me\r\n\r\nMy number is (555) 123-4567.\r\n";

// What the box showed while the dialer waited for a key: the number row and
// the prompt row, one entry each time they changed.
struct Seen {
  // Row r + 2 of the box, trimmed.
  std::string number;
  // Row r + 4 of the box, trimmed.
  std::string prompt;
  friend bool operator==(const Seen&, const Seen&) = default;
};
// Lets gtest print a Seen in failure messages.
void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "[" << seen.number << "|" << seen.prompt << "]";
}

class DialerTest : public ::testing::Test {
 protected:
  // r_ repeats BoxRow's rule; the idle hook makes Look run each time the dialer waits for a key.
  explicit DialerTest(int rows = 25) : rig_(rows), r_(rows == 25 ? 9 : 20) {
    settings_.comport = 1;
    settings_.rows = rows;
    rig_.tk->SetIdle([this] { Look(); });
  }

  // Writes the extract as JO.TMP in the temporary tree and returns its host path.
  std::string Extract(std::string_view text) { return tree_.Write("JO.TMP", text).string(); }
  // Each call makes a fresh device and port, replacing device_ and port_, so every loop case in
  // the open-failure test starts clean; by default COM1 is "/dev/modem".
  serial::SerialPort& FakePort(std::map<std::string, std::string> env = {{"PELK_COM1", "/dev/modem"}}) {
    auto owned = std::make_unique<FakeSerialDevice>();
    device_ = owned.get();
    port_ = std::make_unique<serial::SerialPort>(std::move(owned), dos::FixedEnvironment(env));
    return *port_;
  }
  /// Keys, each after a pause in which the box is looked at.
  void Keys(std::string_view keys) {
    for (char key : keys) {
      rig_.script->Wait(100ms);
      if (key == 27) {
        rig_.script->Key(0x01, 27);
      } else {
        rig_.script->Type(std::string(1, key));
      }
    }
  }
  DialOutcome Run(std::string_view extract_text, serial::SerialPort& port) {
    return DialFromMessage(*rig_.tk, port, Extract(extract_text), settings_);
  }
  // A row pair is recorded only when it differs from the last one, so a key that changes nothing
  // adds no entry.
  void Look() {
    Seen now{Trimmed(rig_.Text(11, r_ + 2, 59)), Trimmed(rig_.Text(11, r_ + 4, 59))};
    if (seen_.empty() || !(seen_.back() == now)) seen_.push_back(now);
    if (on_look_) on_look_();
  }
  // An all-blank text comes out empty: the first erase clears it and the second erases from 0; "
  // Dial  " becomes "Dial".
  static std::string Trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  static std::string Prompt(std::string_view text) { return Trimmed(std::string(text)); }

  ToolkitRig rig_;
  const int r_;
  dos::TempTree tree_;
  DialerSettings settings_;
  FakeSerialDevice* device_ = nullptr;
  std::unique_ptr<serial::SerialPort> port_;
  std::vector<Seen> seen_;
  std::function<void()> on_look_;
};

// The walk: a message with "(555) 123-4567" and a modem on a
// pseudo-terminal as COM1.
TEST_F(DialerTest, DialsTheSecondWordThroughTheModemAndHangsUpOnAKey) {
  // A real modem on a pseudo-terminal, reached through a TtyDevice with its own lock directory.
  serial::testing::TestModem modem;
  ASSERT_FALSE(modem.device().empty());
  dos::TempTree locks;
  serial::SerialPort port(std::make_unique<serial::TtyDevice>(locks.root()),
                          dos::FixedEnvironment({{"PELK_COM1", modem.device()}}));
  const std::string dialled = "\r\r\rATDP123 4567\r";
  bool dial_before_key = false;
  bool up_before_key = false;
  std::size_t answer_before_key = 0;
  // Acts only at the hang-up prompt: it checks that the dial string arrived and the line is still
  // up, then polls for up to 600 × 5 ms = 3 s for the modem's six answer bytes.
  on_look_ = [&] {
    if (seen_.back().prompt != Prompt(kHangUpText)) return;
    dial_before_key = dial_before_key || modem.WaitForReceived(dialled, 3s);
    up_before_key = !modem.LineAtHangUp();
    // The modem's answer is collected while the dialer waits for the key.
    for (int i = 0; i < 600 && port.Received().count < 6; ++i) std::this_thread::sleep_for(5ms);
    answer_before_key = port.Received().count;
  };
  // 'n' passes "(555)", 'd' dials "123 4567", the blank hangs up.
  Keys("nd ");

  EXPECT_EQ(Run(kPhoneMessage, port), DialOutcome::kDialled);
  EXPECT_EQ(seen_, (std::vector<Seen>{{"Dial (555)?", Prompt(kChoices)},
                                      {"Dial 123 4567?", Prompt(kChoices)},
                                      {"Dial 123 4567?", Prompt(kHangUpText)}}));
  EXPECT_EQ(rig_.Text(15, r_ + 4, 51), kHangUpText);
  EXPECT_TRUE(dial_before_key) << modem.Received();
  EXPECT_TRUE(up_before_key);
  ASSERT_TRUE(modem.WaitForHangUp(3s));
  EXPECT_EQ(modem.Received(), dialled + "\r");
  EXPECT_EQ(modem.LineAtFirstByte(),
            (serial::testing::ModemLine{
                .speed = 1200, .data_bits = 8, .parity = 'N', .stop_bits = 1, .local = true}));
  EXPECT_EQ(modem.LineAtHangUp()->speed, 0);
  EXPECT_FALSE(port.is_open());
  // The six bytes are the modem's "\r\nOK\r\n", taken in while the dialer waited for the key.
  EXPECT_EQ(answer_before_key, 6u);
  EXPECT_EQ(port.TakeReceived(), "\r\nOK\r\n");
}

// "555-1234" goes out as "555 1234" after "ATDT"; the last "\r" follows the hang-up key.
TEST_F(DialerTest, DialSendsTheDialTextWithTheLinesUpAndDropsThemAfterTheKey) {
  settings_.dial = "ATDT";
  serial::SerialPort& port = FakePort();
  Keys("D ");
  EXPECT_EQ(Run("Ring 555-1234 now\r\n", port), DialOutcome::kDialled);
  EXPECT_EQ(device_->Written(), "\r\r\rATDT555 1234\r\r");
  Events events = device_->Events();
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events.front(), "open /dev/modem 1200 8N1");
  EXPECT_EQ(Events(events.end() - 4, events.end()),
            (Events{"write CR", "drain", "lines none", "close"}));
  // Between the open and the last four events, every second event shows DTR and RTS up, so the
  // lines stay raised while the dial text goes out.
  for (std::size_t i = 1; i + 4 < events.size(); i += 2) EXPECT_EQ(events[i], "lines DTR RTS");
}

TEST_F(DialerTest, BoxOnTwentyFiveRows) {
  // 'x' and Esc are ignored and an uppercase 'Q' quits, so the box is seen only once.
  Keys("x\x1bQ");  // other keys do nothing
  EXPECT_EQ(Run(kPhoneMessage, FakePort()), DialOutcome::kQuit);
  const int r = 9;
  EXPECT_EQ(rig_.Text(10, r, 21), "\xDA" + std::string(20, '\xC4'));
  EXPECT_EQ(rig_.Text(31, r, 18), " Telephone Dialer ");
  EXPECT_EQ(rig_.Text(70, r + 5, 1), "\xD9");
  EXPECT_EQ(rig_.At(40, r + 1).attr, screen::kColorPalette.box.Attr());
  const console::Attr shadow = console::Attr::Of(screen::kDarkGray, screen::kBlack);
  // The shadow covers column 71 beside the box and row r + 6 from column 12; column 11 of that row
  // and column 71 of the top row keep their colour.
  EXPECT_EQ(rig_.At(71, r + 1).attr, shadow);
  EXPECT_EQ(rig_.At(12, r + 6).attr, shadow);
  EXPECT_NE(rig_.At(11, r + 6).attr, shadow);
  EXPECT_NE(rig_.At(71, r).attr, shadow);
  const console::Attr hot =
      console::Attr::Of(screen::kColorPalette.highlight.fg, screen::kColorPalette.box.bg);
  for (int col : {17, 46, 60}) {
    SCOPED_TRACE(col);
    EXPECT_EQ(rig_.At(col, r + 4).attr, hot);
  }
  EXPECT_EQ(rig_.Text(17, r + 4, 1) + rig_.Text(46, r + 4, 1) + rig_.Text(60, r + 4, 1), "DNQ");
  EXPECT_EQ(seen_.size(), 1u);  // the other key changed nothing
  // Quitting never touches the port.
  EXPECT_TRUE(device_->Events().empty());
}

class TallDialerTest : public DialerTest {
 protected:
  // On 50 rows the box stands at row 20, so its number row is 22.
  TallDialerTest() : DialerTest(50) {}
};

TEST_F(TallDialerTest, BoxStandsLowerOnMoreRows) {
  // The toolkit's screen must be switched to 50 rows as well; settings.rows only moves the box.
  ASSERT_TRUE(rig_.tk->SetRows(50));
  Keys("q");
  EXPECT_EQ(Run(kPhoneMessage, FakePort()), DialOutcome::kQuit);
  EXPECT_EQ(rig_.Text(31, 20, 18), " Telephone Dialer ");
  EXPECT_EQ(rig_.Text(35, 22, 11), "Dial (555)?");
}

// The "From " line with '@' and the Date: line are skipped; in "Room 5 -- see you" the "5" is too
// short and "--" has no digit, so only two numbers are offered.
TEST_F(DialerTest, PassingEveryNumberEndsWithTheEndText) {
  Keys("nn ");
  const std::string_view message =
      "From ann@pelk.test Mon May 12 10:00:00 1994\r\n"
      "Date: 12.05.1994\r\n"
      "Room 5 -- see you\r\n"
      "Call 555-1234 or 555-9876\r\n";
  EXPECT_EQ(Run(message, FakePort()), DialOutcome::kEndOfMessage);
  EXPECT_EQ(seen_, (std::vector<Seen>{{"Dial 555 1234?", Prompt(kChoices)},
                                      {"Dial 555 9876?", Prompt(kChoices)},
                                      {"Dial 555 9876?", Prompt(kEndText)}}));
}

// With no number, the number row stays blank and the end text shows at once; the blank key ends
// the run.
TEST_F(DialerTest, MessageWithoutNumbersShowsTheEndTextAtOnce) {
  Keys(" ");
  EXPECT_EQ(Run("Subject: lunch\r\n\r\nSee you at noon.\r\n", FakePort()), DialOutcome::kEndOfMessage);
  EXPECT_EQ(seen_, (std::vector<Seen>{{"", Prompt(kEndText)}}));
}

// comport 0 returns before the non-existent path is opened: nothing is drawn at (10, 9) and the
// device sees nothing.
TEST_F(DialerTest, NoModemMeansNothing) {
  settings_.comport = 0;
  EXPECT_EQ(DialFromMessage(*rig_.tk, FakePort(), "/nonexistent/JO.TMP", settings_),
            DialOutcome::kNoModem);
  EXPECT_FALSE(rig_.Written(10, 9));
  EXPECT_TRUE(device_->Events().empty());
}

// The environment names only PELK_COM1; the expected text gives /dev/ttyS1 as COM2's device.
TEST_F(DialerTest, PortThatCannotBeOpenedIsToldInTheBox) {
  struct Case {
    int comport;
    PortError error;
    std::string what;
    std::string why;
  } cases[] = {
      {1, PortError::kNoDevice, "Cannot open COM1 (/dev/modem)", "There is no such device"},
      {2, PortError::kNotSerial, "Cannot open COM2 (/dev/ttyS1)", "No serial port answers there"},
      {1, PortError::kNoPermission, "Cannot open COM1 (/dev/modem)", "You have no permission to use it"},
      {1, PortError::kInUse, "Cannot open COM1 (/dev/modem)", "Another program is using it"},
      {1, PortError::kOther, "Cannot open COM1 (/dev/modem)", "The system refuses it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case sees two states: the first offer, then the failure with the end text.
    seen_.clear();
    settings_.comport = c.comport;
    serial::SerialPort& port = FakePort();
    device_->open_error = c.error;
    Keys("d ");
    EXPECT_EQ(Run(kPhoneMessage, port), DialOutcome::kPortFailed);
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[1], (Seen{c.what, Prompt(kEndText)}));
    EXPECT_EQ(Trimmed(rig_.Text(11, r_ + 3, 59)), c.why);
    // A failed open sends nothing.
    EXPECT_EQ(device_->Written(), "");
  }
}

// A real TtyDevice on a path that does not exist reports the no-device text.
TEST_F(DialerTest, MissingDeviceIsToldInTheBox) {
  dos::TempTree locks;
  serial::SerialPort port(std::make_unique<serial::TtyDevice>(locks.root()),
                          dos::FixedEnvironment({{"PELK_COM1", "/dev/pelk-no-such-modem"}}));
  Keys("d ");
  EXPECT_EQ(Run(kPhoneMessage, port), DialOutcome::kPortFailed);
  EXPECT_EQ(seen_.back(), (Seen{"Cannot open COM1 (/dev/pelk-no-such-modem)", Prompt(kEndText)}));
  EXPECT_EQ(Trimmed(rig_.Text(11, r_ + 3, 59)), "There is no such device");
}

// A device that refuses writes gives the send failure, and the port is closed again, its last
// event "close".
TEST_F(DialerTest, LineThatTakesNothingIsToldAndClosed) {
  serial::SerialPort& port = FakePort();
  device_->takes_writes = false;
  Keys("d ");
  EXPECT_EQ(Run(kPhoneMessage, port), DialOutcome::kSendFailed);
  EXPECT_EQ(seen_.back(), (Seen{"Cannot send to COM1 (/dev/modem)", Prompt(kEndText)}));
  EXPECT_EQ(Trimmed(rig_.Text(11, r_ + 3, 59)), "The port does not take the dial command");
  EXPECT_FALSE(port.is_open());
  EXPECT_EQ(device_->Events().back(), "close");
}

}  // namespace
}  // namespace pelk::mail
