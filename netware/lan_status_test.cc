// The LAN status screen: the station's texts in the box, the title with
// the full name or the login name, and the count of mailers kept up to
// date about once a second while the screen waits, without spinning.

#include "netware/lan_status.h"

#include <gtest/gtest.h>

#include "netware/test_network_rig.h"

namespace pelk::netware {
namespace {

using console::Attr;
using testing::kTestColors;

// Every field is short enough to fit its place in the box, so each text can be checked whole; the
// 15-character mail directory fits the 16 columns the box leaves after its label.
LanStatus Station() {
  return LanStatus{.full_name = "Alice Liddell",
                   .login_name = "ALICE",
                   .server_name = "OFFICE1",
                   .connection_number = 3,
                   .mail_directory = "Z:\\MAIL\\A00001F",
                   .node_address_text = "00001B023A4C",
                   .login_time_text = "06-MAY-92 09:05"};
}

// With the box's top row at 7, the corners land on rows 7 and 17, the shadow reaches row 18 and
// column 71, the title is on row 8, the line on row 9, the texts on rows 11 to 13, the count on
// row 15 and the prompt on the bottom row, 25 here.
TEST(LanStatus, ShowsTheStationInItsBoxAndPutsTheScreenBack) {
  testing::NetworkRig rig;
  // Text under the box, checked again after the key to show the saved screen came back.
  rig.tk->WriteAt(1, 12, 7, 0, "the message list");
  int idles = 0;
  // The test's own idle procedure; it must keep running while the screen waits, since the screen's
  // refresh calls it first.
  rig.tk->SetIdle([&] { ++idles; rig.Idle(); });
  rig.script->Wait(std::chrono::milliseconds(300)).Key(0x1C, 13);
  ShowLanStatus(*rig.tk, kTestColors, Station(), [] { return 2; });

  EXPECT_EQ(rig.SeenAt(10, 7), (console::Cell{213, Attr::Of(0, 7)}));
  EXPECT_EQ(rig.SeenAt(70, 17), (console::Cell{190, Attr::Of(0, 7)}));
  EXPECT_EQ(rig.SeenAt(12, 18).attr, Attr::Of(8, 0)) << "shadow";
  EXPECT_EQ(rig.SeenAt(71, 8).attr, Attr::Of(8, 0));
  EXPECT_EQ(rig.Seen(21, 8, 38), "Novell Network Setup for Alice Liddell");
  EXPECT_EQ(rig.SeenAt(21, 8).attr, Attr::Of(15, 7));
  EXPECT_EQ(rig.SeenAt(11, 9), (console::Cell{196, Attr::Of(14, 7)}));
  EXPECT_EQ(rig.Seen(12, 11, 14), "Userid:  ALICE");
  EXPECT_EQ(rig.Seen(12, 12, 16), "Server:  OFFICE1");
  EXPECT_EQ(rig.Seen(12, 13, 10), "Station: 3");
  EXPECT_EQ(rig.Seen(35, 11, 34), "   Mail directory: Z:\\MAIL\\A00001F");
  EXPECT_EQ(rig.Seen(35, 12, 31), " Physical Address: 00001B023A4C");
  EXPECT_EQ(rig.Seen(35, 13, 34), "       Login time: 06-MAY-92 09:05");
  EXPECT_EQ(rig.Seen(23, 15, 35), "Number of copies of Email in use: 2");
  EXPECT_EQ(rig.Seen(28, 25, 25), " Press ENTER to continue ");
  EXPECT_GT(idles, 0) << "the program's idle work went on";

  EXPECT_TRUE(rig.script->ScriptDone());
  // The screen from before is back and the prompt row is blank again.
  EXPECT_EQ(rig.Text(1, 12, 16), "the message list");
  EXPECT_EQ(rig.Text(28, 25, 25), std::string(25, ' '));
  EXPECT_FALSE(rig.tk->SlotUsed(kLanStatusSlot));
  // The program's idle procedure is the toolkit's again.
  idles = 0;
  // A later key read, outside the screen, still runs the counting procedure, so the screen handed
  // the old idle procedure back.
  rig.script->Wait(std::chrono::milliseconds(300)).Key(0x39, ' ');
  (void)rig.tk->ReadKey();
  EXPECT_GT(idles, 0);
}

TEST(LanStatus, WithoutAFullNameTheTitleNamesTheLogin) {
  testing::NetworkRig rig;
  LanStatus station = Station();
  station.full_name.clear();
  rig.script->Wait(std::chrono::milliseconds(200)).Key(0x1C, 13);
  ShowLanStatus(*rig.tk, kTestColors, station, [] { return 1; });
  // The 30-character title in the 59 columns inside the box (11 to 69) leaves 29 blanks, 14 before
  // it and 15 after.
  EXPECT_EQ(rig.Seen(11, 8, 59), std::string(14, ' ') + "Novell Network Setup for ALICE" +
                                       std::string(15, ' '));
}

TEST(LanStatus, TheCountFollowsTheMailersAboutOnceASecondWithoutSpinning) {
  testing::NetworkRig rig;
  int looks = 0;
  int mailers = 2;
  std::vector<std::string> shown;
  // Takes a snapshot of the count row each second; after the second snapshot the count drops to 1
  // and after the third it rises to 10, a longer count than before.
  rig.each_second = [&] {
    shown.push_back(rig.Seen(11, 15, 59));
    if (shown.size() == 2) mailers = 1;  // one of the two ends
    if (shown.size() == 3) mailers = 10;
  };
  auto copies = [&] {
    ++looks;
    return mailers;
  };
  rig.script->Wait(std::chrono::milliseconds(5500)).Key(0x1C, 13);
  ShowLanStatus(*rig.tk, kTestColors, Station(), copies);

  ASSERT_EQ(shown.size(), 5u);
  auto centred = [](const std::string& text) {
    // Blanks before a centred text within the 59 inner columns: for the 35-character count line,
    // (79 - 35) / 2 - 10 = 12, so it starts at column 23, with 59 - 12 - 35 = 12 blanks after.
    const size_t left = (79 - text.size()) / 2 - 10;
    return std::string(left, ' ') + text + std::string(59 - left - text.size(), ' ');
  };
  EXPECT_EQ(shown[0], centred("Number of copies of Email in use: 2"));
  EXPECT_EQ(shown[2], centred("Number of copies of Email in use: 1"));
  EXPECT_EQ(shown[4], centred("Number of copies of Email in use: 10"));
  EXPECT_EQ(rig.Seen(11, 15, 59), centred("Number of copies of Email in use: 10"));
  // Once at the start and once for each of the five seconds, though the
  // idle procedure ran some fifty times.
  EXPECT_EQ(looks, 6);
  EXPECT_GT(rig.idle_calls, 50);
}

TEST(LanStatus, ALongMailDirectoryShowsItsEndInsideTheBox) {
  struct Case {
    std::string directory;
    int room;
    std::string shown;
  };
  // A directory no longer than its room (10 in 16, 17 in 17) is kept whole, a longer one keeps its
  // last room - 3 characters behind "...", and a room of 3 or less gets only that much of "...".
  const Case cases[] = {
      {"Z:\\MAIL\\1A", 16, "Z:\\MAIL\\1A"},
      {"/srv/pelk\\MAIL\\1A", 17, "/srv/pelk\\MAIL\\1A"},
      {"/home/someone/.local/share/pelk\\MAIL\\A00001F", 16, "...\\MAIL\\A00001F"},
      {"abcdef", 2, ".."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    EXPECT_EQ(MailDirectoryText(c.directory, c.room), c.shown);
  }
  testing::NetworkRig rig;
  LanStatus station = Station();
  station.mail_directory = "/home/someone/.local/share/pelk\\MAIL\\A00001F";
  station.full_name = std::string(80, 'N');
  rig.script->Wait(std::chrono::milliseconds(200)).Key(0x1C, 13);
  ShowLanStatus(*rig.tk, kTestColors, station, [] { return 1; });
  // In the box the room is 69 - 35 + 1 - 19 = 16, so the 44-character directory shows as "..." and
  // its last 13 characters.
  EXPECT_EQ(rig.Seen(35, 11, 35), "   Mail directory: ...\\MAIL\\A00001F");
  EXPECT_EQ(rig.SeenAt(70, 11).ch, 179) << "the box's side stays";
  EXPECT_EQ(rig.SeenAt(70, 8).ch, 179);
  // An 80-character full name makes the title wider than the box, so it is cut to the 59 inner
  // columns and starts at column 11.
  EXPECT_EQ(rig.Seen(11, 8, 25), "Novell Network Setup for ");
}

}  // namespace
}  // namespace pelk::netware
