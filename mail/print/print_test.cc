/*
 * Tests of printing: a table pins how a printer status byte maps to a PrinterState, and PrintTest
 * drives CheckPrinter, WaitForPrinter, PrintCurrentMessage and PrintComposeFile against a scripted
 * run of status readings in status_, a headless console and the printout file. The fixture, built
 * on ComposeTest, supplies the extracted message text, the config, the environment and the screen,
 * and tests set status_ and config_ before taking Context(). Keys reach the program only through
 * QueueFirst, which has to come first because the constructor has already queued an hour-long
 * wait.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "mail/context/command_test_fixture.h"
#include "mail/print/print_check.h"
#include "mail/print/print_command.h"

namespace pelk::mail::testing {
namespace {

using namespace std::chrono_literals;
using printer::kIoError;
using printer::kNotBusy;
using printer::kPaperOut;
using printer::kReadyStatus;
using printer::kSelected;

// The ready bits with paper out added, so only the paper-out bit separates it from kReadyStatus.
constexpr uint8_t kPaperOutStatus = kNotBusy | kSelected | kPaperOut;
// Selected but with the not-busy bit clear, which the table below turns into kBusy.
constexpr uint8_t kBusyStatus = kSelected;
constexpr std::string_view kMessage = "From: ann@pelk.test\r\nSubject: hello\r\n\r\nline one\r\n";

// The cases fix the order of the tests: paper out first, then not selected (off line), then
// not-busy clear (busy), then I/O error; kSelected | kIoError is busy, not error, because busy is
// tested earlier.
TEST(PrinterState, StatusBytesInTheTablesOrder) {
  struct Case {
    uint8_t status;
    PrinterState want;
  } cases[] = {
      {kNotBusy | kSelected, PrinterState::kReady},
      {kNotBusy | kSelected | 0x40 | 0x01, PrinterState::kReady},
      {kNotBusy | kSelected | kPaperOut, PrinterState::kPaperOut},
      {kPaperOut, PrinterState::kPaperOut},  // paper out wins over off line and busy
      {kNotBusy, PrinterState::kOffLine},
      {kIoError, PrinterState::kOffLine},    // off line wins over busy and error
      {kSelected, PrinterState::kBusy},
      {kSelected | kIoError, PrinterState::kBusy},
      {kNotBusy | kSelected | kIoError, PrinterState::kError},
      {printer::kUnreachableStatus, PrinterState::kError},  // a device that cannot be opened
  };
  for (const Case& c : cases) {
    // Names the failing status byte as a number in the test output.
    SCOPED_TRACE(int(c.status));
    EXPECT_EQ(StateOfStatus(c.status), c.want);
  }
}

class PrintTest : public ComposeTest {
 protected:
  // Every print command in these tests extracts kMessage, so each expected printout is built from
  // it.
  PrintTest() {
    extract_text_ = kMessage;
    backend_->Wait(1h);  // no key unless a test queues one before this
  }
  void QueueFirst(std::function<void(console::HeadlessBackend&)> keys) {
    // Keys must come before the long wait, so start from a fresh script.
    auto fresh = std::make_unique<console::HeadlessBackend>(console::Size{80, 25});
    // The raw pointer is kept before ownership of the backend moves into the console.
    backend_ = fresh.get();
    // The toolkit is dropped before the console it was built on is replaced, and is then rebuilt
    // on the new console.
    tk_.reset();
    console_ = std::make_unique<console::Console>(std::move(fresh));
    tk_ = std::make_unique<toolkit::Toolkit>(*console_);
    keys(*backend_);
    backend_->Wait(1h);
  }
};

// Two paper-out readings keep the box up and the third, ready, ends the check without a cancel;
// the single beep shows the box was raised only once.
TEST_F(PrintTest, PaperOutShowsTheBoxAndGoesOnWhenPaperIsAdded) {
  status_ = printer::FakeStatus{kPaperOutStatus, kPaperOutStatus, kReadyStatus};
  CommandContext ctx = Context();
  PrinterCheck check = CheckPrinter(ctx);
  EXPECT_EQ(check.state, PrinterState::kReady);
  EXPECT_FALSE(check.cancelled);
  EXPECT_EQ(Text(15, 10, 3), "\xD5\xCD\xCD");  // single sides, double top
  EXPECT_EQ(Text(30, 12, 21), "Printer Error on LPT1");
  EXPECT_EQ(Text(21, 14, 38), "       Add paper to the printer       ");
  EXPECT_EQ(Text(29, 17, 23), " Press [ESC] to cancel ");
  EXPECT_EQ(CellAt(30, 12).attr, (screen::kColorPalette.alert.Attr()));
  EXPECT_EQ(CellAt(66, 12).attr, (console::Attr::Of(screen::kDarkGray, screen::kBlack)));
  EXPECT_EQ(backend_->Beeps(), 1);
  EXPECT_GE(idle_calls_, 1);
  EXPECT_FALSE(modal_);  // put back as it was
}

TEST_F(PrintTest, BoxFollowsTheStateUntilReady) {
  status_ = printer::FakeStatus{kPaperOutStatus, kBusyStatus, kReadyStatus};
  CommandContext ctx = Context();
  // Set beforehand, so the test tells a flag that is put back from one that is simply cleared.
  modal_ = true;
  std::vector<std::string> shown;
  // Records the box text at each pause: one pause per reading that is not ready, so two here, in
  // reading order.
  ctx.printer_pause = [&] { shown.push_back(Text(21, 14, 38)); };
  EXPECT_EQ(CheckPrinter(ctx).state, PrinterState::kReady);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "       Add paper to the printer       ");
  EXPECT_EQ(shown[1], "     Printer is busy, please wait     ");
  EXPECT_TRUE(modal_);  // a composition's flag survives the check
}

TEST_F(PrintTest, PrintoutLayoutWithAndWithoutEject) {
  for (const char* eject : {"N", "Y"}) {
    SCOPED_TRACE(eject);
    // The printout file is removed before each pass, so the second pass cannot see the first
    // pass's output.
    std::filesystem::remove(tree_.root() / "lpt1.txt");
    config_.eject = eject;
    CommandContext ctx = Context();
    PrintCurrentMessage(ctx);
    std::string want = " \r\n" + std::string(kMessage) + (eject[0] == 'Y' ? "\f" : "");
    EXPECT_EQ(Printout(), want);
    // The temporary extract is gone once the printout is done.
    EXPECT_FALSE(MailFileExists("JO.TMP"));
  }
}

// After the two paper-out readings the fifth, ready, resumes the lines with nothing lost and no
// second beep.
TEST_F(PrintTest, PaperOutWhilePrintingWaitsAndGoesOnByItself) {
  // Ready for the two checks before the first line, then out of paper.
  status_ = printer::FakeStatus{kReadyStatus, kReadyStatus, kPaperOutStatus, kPaperOutStatus,
                                kReadyStatus};
  CommandContext ctx = Context();
  PrintCurrentMessage(ctx);
  EXPECT_EQ(Printout(), " \r\n" + std::string(kMessage));
  EXPECT_EQ(backend_->Beeps(), 1);
}

TEST_F(PrintTest, EscInTheFirstBoxCreatesNothing) {
  QueueFirst([](auto& keys) { keys.Key(0x01, 27); });
  status_ = printer::FakeStatus{kPaperOutStatus};
  // Row 12 is captured before the command, so the final check proves the box was erased and not
  // merely overwritten.
  std::string before = Text(1, 12, 80);
  CommandContext ctx = Context();
  PrintCurrentMessage(ctx);
  // Esc in the first check comes before any extraction, so no message is read and no printout file
  // appears.
  EXPECT_EQ(extractions_, 0);
  EXPECT_EQ(Printout(), "<missing>");
  EXPECT_FALSE(MailFileExists("JO.TMP"));
  EXPECT_EQ(Text(1, 12, 80), before);  // the box is gone
  EXPECT_FALSE(tk_->SlotUsed(kPrintSlot));
}

TEST_F(PrintTest, EscWhilePrintingStopsTheLines) {
  QueueFirst([](auto& keys) { keys.Type("x").Key(0x01, 27); });
  // The first two readings come before the space line and the third before the first header line;
  // the fourth, paper out, raises the box before the second header line, where "x" is dropped and
  // Esc is taken.
  status_ = printer::FakeStatus{kReadyStatus, kReadyStatus, kReadyStatus, kPaperOutStatus};
  CommandContext ctx = Context();
  PrintCurrentMessage(ctx);
  // Other keys are thrown away; Esc ends it after the first header line.
  EXPECT_EQ(Printout(), " \r\nFrom: ann@pelk.test\r\n");
}

TEST_F(PrintTest, UnwatchedNamesAreNotChecked) {
  status_ = printer::FakeStatus{kPaperOutStatus};
  config_.printer = "lpt2";
  CommandContext ctx = Context();
  PrintCurrentMessage(ctx);
  // A printer name other than lpt1 gets no status reading at all, yet the whole printout is still
  // written to that name's file.
  EXPECT_EQ(status_.readings(), 0);
  EXPECT_EQ(tree_.Read("pelk-lpt2.txt"), " \r\n" + std::string(kMessage));
}

TEST_F(PrintTest, APrinterThatStaysBusyOffersEscAfterAWhile) {
  QueueFirst([](auto& keys) { keys.Key(0x01, 27); });
  status_ = printer::FakeStatus{kBusyStatus};
  CommandContext ctx = Context();
  int pauses = 0;
  ctx.printer_pause = [&] { ++pauses; };
  // Returns false because the queued Esc cancels the wait.
  EXPECT_FALSE(WaitForPrinter(ctx));
  // The box, and so the chance to press Esc, comes only after at least 20 pauses of a printer that
  // stays busy.
  EXPECT_GE(pauses, 20);
  EXPECT_EQ(Text(21, 14, 38), "     Printer is busy, please wait     ");
}

TEST_F(PrintTest, AFailingPrinterIsReportedAndTheProgramGoesOn) {
  QueueFirst([](auto& keys) { keys.Wait(1s).Key(0x1C, 13); });
  CommandContext ctx = Context();
  // Points the printer at something that cannot be written, so the failure appears as kDiskWrite.
  ctx.env = dos::FixedEnvironment({{"PELK_LPT1", "|exit 1"}});
  std::string bottom;  // the bottom row while the user is to read it
  // The idle handler copies the bottom row while the program waits for the queued key, which
  // arrives after one second.
  tk_->SetIdle([&] { bottom = Text(1, 25, 80); });
  PrintCurrentMessage(ctx);
  const std::string reason = PrinterErrorText(dos::kDiskWrite);
  EXPECT_NE(bottom.find(reason), std::string::npos) << bottom;
  EXPECT_FALSE(MailFileExists("JO.TMP"));
  EXPECT_FALSE(tk_->SlotUsed(kPrintSlot));
}

TEST_F(PrintTest, ComposeFileIsPrintedWholeAndKept) {
  // The 300-character line checks that a long line goes to the printer whole, never cut.
  const std::string text = "To: ann\r\n" + std::string(300, 'x') + "\r\n";
  WriteMailFile("JO.NEW", text);
  CommandContext ctx = Context();
  PrintComposeFile(ctx);
  EXPECT_EQ(Printout(), " \r\n" + text);
  EXPECT_EQ(MailFile("JO.NEW"), text);
  EXPECT_FALSE(tk_->SlotUsed(kComposePrintSlot));
}

// Only the Ctrl-Z run that ends a file ends the printout; one in the middle
// of the text is printed with the rest.
TEST_F(PrintTest, ACtrlZInTheTextIsPrintedAndAFinalOneEndsIt) {
  const std::string text = "From: ann@pelk.test\r\n\r\nbefore\x1A" "after\r\nlast\r\n";
  // Only the Ctrl-Z run at the end is dropped from the expected printout.
  extract_text_ = text + "\x1A\x1A";
  CommandContext ctx = Context();
  PrintCurrentMessage(ctx);
  EXPECT_EQ(Printout(), " \r\n" + text);
}

TEST_F(PrintTest, EmptyMailboxPrintsNothing) {
  message_count_ = 0;
  CommandContext ctx = Context();
  PrintCurrentMessage(ctx);
  EXPECT_EQ(Printout(), "<missing>");
  // An empty mailbox ends the command before the printer is ever read.
  EXPECT_EQ(status_.readings(), 0);
}

}  // namespace
}  // namespace pelk::mail::testing
