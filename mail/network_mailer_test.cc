// Broadcast messages and the LAN status screen as the mailer's idle work
// and its ? key reach them: with NETCHECK "Y" a message opens the box
// within a second or two and the list comes back after Enter; nothing is
// fetched with NETCHECK off or under a dialog; the box keeps its place over
// new mail and over the open menu; the LAN screen counts the mailers.

#include <gtest/gtest.h>

#include "mail/test_seen_screen.h"

namespace pelk::mail {
namespace {

namespace k = toolkit;
using testing::Message;
using testing::WriteFile;

class NetworkMailerTest : public testing::SeenScreenTest {
 protected:
  void StartWith(std::string_view config_lines) {
    WriteFile(mail_dir() / "MAILER.CFG", config_lines);
    StartSeeing();
    mailer_->set_network(Station(), LoneShell::kMailersHandle);
  }
  static netware::NetWareIdentity Station() {
    netware::NetWareIdentity id;
    id.connection_number = 3;
    id.login_name = "JO";
    id.object_id_text = "1A";
    id.server_name = "OFFICE1";
    id.node_address_text = "00001B023A4C";
    id.login_time_text = "12-DEC-26 09:58";
    return id;
  }
  /// The main loop's key wait: the script's keys, then a blank that ends
  /// the wait.
  void MainLoopWaits() {
    backend_->Type(" ");
    EXPECT_EQ(tk_->ReadKey(), ' ');
  }
  bool BoxSeen() const { return Seen(25, 10, 31) == "Incoming Novell Network Message"; }
};

TEST_F(NetworkMailerTest, AMessageOpensTheBoxWithinTwoSecondsAndEnterBringsTheListBack) {
  WriteFile(mailbox(), Message("a"));
  StartWith("NETCHECK Y\r\n");
  const std::string list_row = Row(7);
  shell_.Send("Meeting at ten");
  Wait(1900);
  Enter();
  MainLoopWaits();
  EXPECT_TRUE(BoxSeen());
  EXPECT_EQ(Seen(11, 13, 14), "Meeting at ten");
  EXPECT_EQ(Seen(25, 25, 30), " Press Control-Enter to clear ");
  EXPECT_EQ(backend_->Beeps(), 1);
  EXPECT_EQ(shell_.waiting(), 0u);
  EXPECT_EQ(Row(7), list_row) << "the list is back";
  EXPECT_EQ(Text(25, 10, 31), std::string(31, ' '));
  EXPECT_EQ(mailer_->broadcast_box().count(), 0);
}

TEST_F(NetworkMailerTest, SixMessagesShowTheLastFive) {
  StartWith("NETCHECK Y\r\n");
  for (int i = 1; i <= 6; ++i) shell_.Send("message " + std::to_string(i));
  Wait(7500);
  Enter();
  MainLoopWaits();
  EXPECT_TRUE(BoxSeen());
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Seen(11, 12 + i, 9), "message " + std::to_string(i + 1));
  }
  EXPECT_EQ(SeenAt(9, 19).ch, 192) << "the box ends below the fifth";
  EXPECT_EQ(Text(5, 7, 15), "No Mail for JO ");
}

TEST_F(NetworkMailerTest, NothingIsFetchedWithNetcheckOffOrUnderADialog) {
  for (const char* lines : {"", "NETCHECK N\r\n", "netcheck y\r\n"}) {
    SCOPED_TRACE(lines);
    StartWith(lines);
    shell_.Send("hello");
    IdleFor(3);
    EXPECT_EQ(shell_.waiting(), 1u);
    EXPECT_FALSE(BoxSeen());
    mailer_.reset();
    shell_.GetBroadcastMessage();
  }
  // The LAN status screen is a dialog: the message waits until it closes.
  StartWith("NETCHECK Y\r\n");
  shell_.Send("hello");
  Wait(3000);
  Enter();
  EXPECT_TRUE(mailer_->RunKey('?'));
  EXPECT_EQ(shell_.waiting(), 1u);
  EXPECT_FALSE(BoxSeen());
  Wait(1500);
  Enter();
  MainLoopWaits();
  EXPECT_TRUE(BoxSeen());
  EXPECT_EQ(shell_.waiting(), 0u);
}

TEST_F(NetworkMailerTest, NewMailReadWhileTheBoxIsOpenDoesNotHideIt) {
  WriteFile(mailbox(), Message("a"));
  StartWith("NETCHECK Y\r\nINTERVAL 2\r\n");
  shell_.Send("hello");
  Wait(500);
  WriteFile(mailbox(), Message("a") + Message("b"));
  Wait(3500);
  Enter();
  MainLoopWaits();
  EXPECT_EQ(mailer_->index().MessageCount(), 2) << "the new mail was read in";
  EXPECT_TRUE(BoxSeen()) << "and the box drawn again over it";
  EXPECT_EQ(Seen(11, 13, 5), "hello");
  EXPECT_EQ(Text(3, 3, 10), "2 messages") << "the new list after Enter";
}

TEST_F(NetworkMailerTest, TheBoxStaysOnTheScreenThroughAResizeAndTheFrameFitsAfterIt) {
  WriteFile(mailbox(), Message("a"));
  StartWith("NETCHECK Y\r\n");
  shell_.Send("hello");
  Wait(1500);  // the box opens inside the main loop's key wait
  backend_->Resize({90, 30}).Snapshot();
  Enter().Resize({80, 25}).Snapshot();
  backend_->Key(0x3D, 0);  // F3
  mailer_->RunMainLoop();

  const std::vector<console::Screen>& shown = backend_->Snapshots();
  ASSERT_EQ(shown.size(), 2u);
  auto text = [](const console::Screen& s, int col, int row, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>(s.Get(col - 1 + i, row - 1).ch);
    return out;
  };
  EXPECT_EQ(text(shown[0], 25, 10, 31), "Incoming Novell Network Message")
      << "a key typed now goes to the box, so the box must be seen";
  EXPECT_EQ(text(shown[0], 11, 13, 5), "hello");
  EXPECT_EQ(text(shown[1], 25, 10, 31), std::string(31, ' ')) << "cleared by Enter";
  EXPECT_EQ(text(shown[1], 12, 7, 3), "a@e") << "the list is back";
}

TEST_F(NetworkMailerTest, ABoxClearedOverTheMenuLeavesTheMenuAsItWas) {
  WriteFile(mailbox(), Message("a"));
  StartWith("NETCHECK Y\r\n");
  shell_.Send("hello");
  Wait(1500);
  Enter();    // clears the box
  Wait(300);  // the menu as it is now
  Esc();
  EXPECT_TRUE(mailer_->RunKey('/'));
  EXPECT_FALSE(BoxSeen());
  EXPECT_TRUE(SeenShows(" Main Menu "));
  EXPECT_EQ(Seen(5, 7, 17), "Help    v92.05.06");
  EXPECT_EQ(Seen(5, 8, 17), "Compose a message") << "not covered by the list";
  EXPECT_EQ(Text(12, 7, 3), "a@e") << "the list once the menu is closed";
}

TEST_F(NetworkMailerTest, LanStatusShowsTheStationAndCountsTheMailersWhileOpen) {
  StartWith("");
  shell_.set_mailers(2);
  Wait(1500);
  Esc();  // the key ends the screen; any key does
  EXPECT_TRUE(mailer_->RunKey('?'));
  EXPECT_EQ(Seen(26, 8, 29), " Novell Network Setup for JO ") << "no full name";
  EXPECT_EQ(Seen(12, 11, 11), "Userid:  JO");
  EXPECT_EQ(Seen(12, 12, 16), "Server:  OFFICE1");
  EXPECT_EQ(Seen(12, 13, 10), "Station: 3");
  EXPECT_EQ(Seen(35, 11, 22), "   Mail directory: ...");
  EXPECT_EQ(Seen(62, 11, 9), "\\MAIL\\1A\xB3") << "the end of the volume's path";
  EXPECT_EQ(Seen(35, 12, 31), " Physical Address: 00001B023A4C");
  EXPECT_EQ(Seen(35, 13, 34), "       Login time: 12-DEC-26 09:58");
  EXPECT_EQ(Seen(23, 15, 35), "Number of copies of Email in use: 2");
  EXPECT_FALSE(mailer_->modal());

  // One of two mailers ends while the screen is open; opened from the menu.
  shell_.set_full_name("Jo Smith");
  shell_.set_mailers(2);
  int seconds = 0;
  tk_->SetIdle([&] {
    See();
    if (tk_->TimeText() != "10:00:04 a.m." || seconds++ > 0) return;
    shell_.set_mailers(1);
  });
  backend_->Type("l");
  Wait(3000);
  Enter();
  EXPECT_TRUE(mailer_->RunKey('/'));
  EXPECT_EQ(Seen(23, 8, 35), " Novell Network Setup for Jo Smith ");
  EXPECT_EQ(Seen(23, 15, 35), "Number of copies of Email in use: 1");
}

}  // namespace
}  // namespace pelk::mail
