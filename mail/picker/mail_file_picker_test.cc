// The picker on a folder of real files: newest first, the sort keys and
// the direction, both modes, the keys that move, the sort help box, the
// name box of an empty list, and what it returns.

#include "mail/picker/mail_file_picker.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <gtest/gtest.h>

#include "mail/context/command_test_fixture.h"

namespace pelk::mail {
namespace {

namespace k = toolkit;

// Its folder part, "Z:\MAIL\1A\", is what Enter puts before the chosen name.
constexpr const char* kMask = "Z:\\MAIL\\1A\\*.MSG";
constexpr int kFirstRow = 11;  // the list's first row under a box on row 6

class PickerTest : public testing::ComposeTest {
 protected:
  PickerTest() {
    // Dots fill the whole 80 by 25 screen, so a test can check that the picker put the screen
    // back.
    tk_->Fill(1, 1, 80, 25, 7, 0, '.');
    // The toolkit runs this idle hook while it waits for input, so watch_ sees each screen state
    // between the scripted keys.
    tk_->SetIdle([this] { if (watch_) watch_(); });
  }
  // A mail file written at `hour`:`minute` on 12 December 2026, local time.
  void File(const std::string& name, int hour, int minute = 0, std::size_t size = 10) {
    WriteMailFile(name, std::string(size, 'x'));
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so 11 is December.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 12;
    when.tm_hour = hour;
    when.tm_min = minute;
    // A value of -1 lets mktime work out whether daylight saving applies.
    when.tm_isdst = -1;
    // The access time and the modification time are set to the same moment.
    const timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
    ::utimensat(AT_FDCWD, (MailDir() / name).c_str(), times, 0);
  }
  // The names on the list rows (long mode), one per row.
  std::string ListedNames(int rows = 3) const {
    std::string out;
    for (int r = 0; r < rows; ++r) {
      // Column 15 is two columns past the long box's border at 13, where each line begins with the
      // name; the text is cut at the first space.
      std::string name = Text(15, kFirstRow + r, 12);
      out += (out.empty() ? "" : "|") + name.substr(0, name.find(' '));
    }
    return out;
  }
  // The highlighted entry's name (the cell in the highlight colours).
  std::string Highlighted() const {
    for (int row = kFirstRow; row < kFirstRow + 12; ++row) {
      for (int col = 5; col <= 75; ++col) {
        // The colour picker's highlight attribute; on a monochrome display no cell would match.
        if (CellAt(col, row).attr != console::Attr::Of(screen::kYellow, screen::kRed)) continue;
        // A highlighted cell begins with a space, so the name is read from the next column.
        std::string name = Text(col + 1, row, 12);
        return name.substr(0, name.find(' '));
      }
    }
    return "<none>";
  }
  // Runs the picker; `at_keys` looks at the screen while it waits for the
  // scripted keys (each preceded by a pause).
  PickOutcome Pick(std::initializer_list<int> keys, const std::function<void()>& at_keys = {},
                   int top = kPickerTop) {
    // All the keys are queued before the picker runs. The 1 ms pause before each one lets the idle
    // hook look at the screen between them.
    for (int key : keys) {
      Keys().Wait(std::chrono::milliseconds(1));
      if (key == k::kEsc) {
        Esc();
      } else if (key == k::kEnter) {
        Enter();
      } else if (key >= k::kExtendedBase) {
        Ext(key);
      } else {
        // A plain character is sent with its US scan code.
        Keys().Key(console::UsScanCode(static_cast<char>(key)), static_cast<uint8_t>(key));
      }
    }
    // watch_ is set only for this call, so idle calls outside it do nothing.
    watch_ = at_keys;
    PickOutcome out = PickMailFile(*tk_, kMask, top);
    watch_ = {};
    return out;
  }

  std::function<void()> watch_;
};

TEST_F(PickerTest, NewestFirstThenOldestFirstAndTheSameKeyChangesNothing) {
  File("ALICE.MSG", 9);
  File("NOTES.MSG", 14);
  File("OLD.MSG", 7);
  std::vector<std::string> seen;
  PickOutcome out = Pick({k::kDown, k::AltLetter('T'), k::AltLetter('O'), k::kEsc}, [&] {
    // The first look comes before any key has been read.
    seen.push_back(ListedNames() + " @" + Highlighted());
  });
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], "NOTES.MSG|ALICE.MSG|OLD.MSG @NOTES.MSG");
  EXPECT_EQ(seen[1], "NOTES.MSG|ALICE.MSG|OLD.MSG @ALICE.MSG");
  // Time is already the sort key, so nothing is sorted again and the highlight stays on ALICE.MSG.
  EXPECT_EQ(seen[2], "NOTES.MSG|ALICE.MSG|OLD.MSG @ALICE.MSG") << "Alt-T again does nothing";
  EXPECT_EQ(seen[3], "OLD.MSG|ALICE.MSG|NOTES.MSG @OLD.MSG") << "Alt-O: oldest first, first highlighted";
  EXPECT_EQ(out.result, kPickCancelled);
  EXPECT_EQ(out.path, "");
  EXPECT_EQ(Text(1, 6, 80), std::string(80, '.')) << "the screen is put back";
  EXPECT_EQ(Text(1, 23, 80), std::string(80, '.'));
}

TEST_F(PickerTest, TheBoxAndItsHeader) {
  File("ALICE.MSG", 9, 0, 100);
  File("NOTES.MSG", 13, 5, 23);
  std::string rows[18];
  Pick({k::kEsc}, [&] {
    for (int r = 0; r < 18; ++r) rows[r] = Text(1, 6 + r, 80);
  });
  EXPECT_EQ(static_cast<uint8_t>(rows[0][12]), 201) << "a double frame from column 13";
  EXPECT_EQ(static_cast<uint8_t>(rows[0][66]), 187);
  EXPECT_EQ(rows[1].substr(14, 9), "Mailfiles");
  EXPECT_NE(rows[1].find("Select"), std::string::npos);
  EXPECT_EQ(rows[1].substr(53, 12), "Space Toggle");
  EXPECT_EQ(rows[2].substr(14, 16), "Z:\\MAIL\\1A\\*.MSG");
  EXPECT_EQ(rows[3].substr(14, 17), "Matching files: 2");
  EXPECT_EQ(rows[3].substr(49, 16), "Total bytes: 123");
  EXPECT_EQ(rows[5].substr(13, 53), " NOTES.MSG         23    Dec 12,2026     1:05p     A ");
  EXPECT_EQ(rows[17].substr(21, 37), std::string("\x11 Make selection or [ESC] to cancel \x10"));
}

TEST_F(PickerTest, EnterReturnsTheWholeNameOfTheFileChosen) {
  File("archive2023.MSG", 8);
  File("archive2024.MSG", 9);
  File("NOTES.MSG", 10);
  PickOutcome out = Pick({k::kDown, k::kDown, k::kEnter});
  EXPECT_EQ(out.result, kPickChosen);
  EXPECT_EQ(out.path, "Z:\\MAIL\\1A\\archive2023.MSG");
}

TEST_F(PickerTest, SortKeysAndDirection) {
  File("NOTES.MSG", 9);
  File("ALICE.MSG", 10);
  File("BOB.MSG", 11);
  std::vector<std::string> seen;
  Pick({k::AltLetter('N'), k::AltLetter('O'), k::AltLetter('T'), k::AltLetter('D'), k::kEsc},
       [&] { seen.push_back(ListedNames()); });
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen[0], "BOB.MSG|ALICE.MSG|NOTES.MSG") << "newest first";
  EXPECT_EQ(seen[1], "NOTES.MSG|BOB.MSG|ALICE.MSG") << "by name, still descending";
  EXPECT_EQ(seen[2], "ALICE.MSG|BOB.MSG|NOTES.MSG");
  EXPECT_EQ(seen[3], "NOTES.MSG|ALICE.MSG|BOB.MSG") << "oldest first";
  EXPECT_EQ(seen[4], "ALICE.MSG|BOB.MSG|NOTES.MSG") << "the directory search's order";
}

TEST_F(PickerTest, SpaceTogglesTheModesKeepingTheFileAndTheKeysMoveByRows) {
  // The files F100 to F122 are written at minutes 0 to 22, so F122 is the newest.
  for (int i = 0; i < 23; ++i) File("F" + std::to_string(100 + i) + ".MSG", 0, i);  // F122 newest
  std::vector<std::string> seen;
  std::string short_row;
  Pick({k::kDown, ' ', k::kDown, k::kEnd, k::kHome, k::kRight, ' ', k::kEsc}, [&] {
    // Column 4 holds the short box's left border; the long box starts at column 13.
    seen.push_back(Highlighted() + (Text(4, 6, 1) == "\xC9" ? " short" : " long"));
    // The third look comes after Space; the short list's row starts at Left() + 1, which is 5.
    if (seen.size() == 3) short_row = Text(5, kFirstRow, 70);
  });
  ASSERT_GE(seen.size(), 8u);
  EXPECT_EQ(seen[1], "F121.MSG long");
  EXPECT_EQ(seen[2], "F121.MSG short") << "the same file, now in five columns";
  EXPECT_EQ(short_row.substr(0, 28), " F122.MSG      F121.MSG     ");
  // Down from shown index 1 moves five places, to index 6.
  EXPECT_EQ(seen[3], "F116.MSG short") << "Down: one row of five";
  // End: the row holds indexes 5 to 9, and index 9 is F113.
  EXPECT_EQ(seen[4], "F113.MSG short") << "End: the last of the row";
  EXPECT_EQ(seen[5], "F117.MSG short") << "Home: the first of the row";
  EXPECT_EQ(seen[6], "F116.MSG short");
  EXPECT_EQ(seen[7], "F116.MSG long");
}

TEST_F(PickerTest, PagesScrollAndCtrlEndReachesTheLast) {
  for (int i = 0; i < 30; ++i) File("F" + std::to_string(100 + i) + ".MSG", 1, i);  // F129 newest
  std::vector<std::string> seen;
  Pick({k::kPgDn, k::kPgDn, k::Extended(0x77), k::Extended(0x75), k::kUp, k::kEsc}, [&] {
    seen.push_back(Highlighted() + " " + ListedNames(1));
  });
  ASSERT_GE(seen.size(), 6u);
  EXPECT_EQ(seen[1], "F117.MSG F117.MSG");
  // The second PgDn takes the highlight to index 24, and first_row_ is clamped from 24 to 18,
  // which puts F111 at the top.
  EXPECT_EQ(seen[2], "F105.MSG F111.MSG") << "the last page stays full";
  EXPECT_EQ(seen[3], "F129.MSG F129.MSG");
  // Up from index 29 goes to 28, and the view stays at row 18.
  EXPECT_EQ(seen[4], "F100.MSG F111.MSG");
  EXPECT_EQ(seen[5], "F101.MSG F111.MSG");
}

TEST_F(PickerTest, TheSortHelpBoxTellsTheKeysAndTheOrderInForce) {
  File("A.MSG", 9);
  std::string top, line, bottom;
  bool in_box = false;
  Pick({k::kF1, 'x', k::kEsc}, [&] {
    // In long mode the help box sits at column 13 and row 6, so "Alt-D" is at column 16 on row 7
    // and the bottom border is on row 19.
    if (Text(16, 7, 5) == "Alt-D") {
      in_box = true;
      top = Text(13, 6, 55);
      line = Text(16, 7, 40);
      bottom = Text(13, 19, 55);
    }
  });
  ASSERT_TRUE(in_box);
  EXPECT_NE(top.find(" press any key ... "), std::string::npos);
  EXPECT_EQ(line, "Alt-D   sort in native DOS order        ");
  EXPECT_NE(bottom.find(" Current:  TIME in DESCENDING order (not zoomed) "), std::string::npos) << bottom;
}

TEST_F(PickerTest, AnEmptyListAsksForANameUntilOneCanBeUsed) {
  // The only file is a .txt file, so the *.MSG list is empty and the name box appears.
  WriteMailFile("notes.txt", "x");
  std::string asked;
  // The first name has a separator but no wildcard, so the box asks again; the second is a mask
  // that lists notes.txt.
  for (const char* typed : {"C:\\X.MSG", "Z:\\MAIL\\1A\\*.TXT"}) {
    Keys().Wait(std::chrono::milliseconds(1)).Type(typed);
    Enter();
  }
  Keys().Wait(std::chrono::milliseconds(1)).Key(0x01, 27);  // Esc in the list of *.TXT
  PickOutcome out = PickMailFile(*tk_, kMask);
  EXPECT_EQ(out.result, kPickCancelled) << "a drive asks again; a mask lists again";

  // A bare name comes back exactly as typed.
  Keys().Wait(std::chrono::milliseconds(1)).Type("NEW.MSG");
  Enter();
  tk_->SetIdle([&] { asked = Text(13, 6, 55); });
  out = PickMailFile(*tk_, kMask);
  EXPECT_NE(asked.find("  No files  - enter filename  "), std::string::npos) << asked;
  EXPECT_EQ(out.result, kPickChosen);
  EXPECT_EQ(out.path, "NEW.MSG");

  // Nothing is typed before this key, so the name is empty and the picker returns kPickNoName.
  Keys().Key(0x1C, 13);
  EXPECT_EQ(PickMailFile(*tk_, kMask).result, kPickNoName);
}

TEST_F(PickerTest, ATallScreenHasTheBoxOnRowEleven) {
  auto backend = std::make_unique<console::HeadlessBackend>(console::Size{80, 50});
  backend_ = backend.get();
  // The old toolkit is released before its console is replaced, then a toolkit is built on the 80
  // by 50 console.
  tk_.reset();
  console_ = std::make_unique<console::Console>(std::move(backend), 80, 50);
  tk_ = std::make_unique<toolkit::Toolkit>(*console_);
  File("A.MSG", 9);
  std::string row11, row28;
  backend_->Wait(std::chrono::milliseconds(1)).Key(0x01, 27);
  tk_->SetIdle([&] {
    row11 = Text(1, 11, 80);
    row28 = Text(1, 28, 80);
  });
  PickMailFile(*tk_, kMask, kPickerTallTop);
  EXPECT_EQ(static_cast<uint8_t>(row11[12]), 201);
  // The bottom border is on row 11 + 17 = 28.
  EXPECT_NE(row28.find("Make selection or [ESC] to cancel"), std::string::npos);
}

}  // namespace
}  // namespace pelk::mail
