// The address book program through the headless console: keys in, the
// form's cells and the book's bytes out.

#include <gtest/gtest.h>

#include "namedeck/address_book_file.h"
#include "namedeck/book_session.h"
#include "namedeck/namedeck_app.h"
#include "namedeck/test_deck_rig.h"
#include "platform/toolkit/key_codes.h"

namespace pelk::namedeck {
namespace {

namespace tkc = toolkit;
using console::HeadlessBackend;
using testing::DeckRig;
using toolkit::Ext;

// With T = 6 on a 25-row screen.
constexpr int kT = 6;
// The message row, 23 on a 25-row screen, is where the program's notices and prompts are centred.
constexpr int kMessageRow = kT + 17;

// Each helper returns the backend it was given, so key sequences chain as Enter(Ext(k, ...)) and
// run in order from the innermost call.
HeadlessBackend& Enter(HeadlessBackend& s) { return s.Key(0x1C, 13); }
HeadlessBackend& Esc(HeadlessBackend& s) { return s.Key(0x01, 27); }
HeadlessBackend& Quit(HeadlessBackend& s) { return Ext(s, tkc::kF3); }

AddressEntry Person(const std::string& nick, const std::string& name, const std::string& mailbox) {
  AddressEntry e;
  e.nickname = nick;
  e.real_name = name;
  e.mailbox = mailbox;
  return e;
}

// BookBytes serialises entries through AddressBook and BookFileBytes, so a test's file on disk
// matches what the program itself writes.
std::string BookBytes(const std::vector<AddressEntry>& entries) {
  AddressBook book;
  book.Replace(entries);
  return BookFileBytes(book);
}

// Seven people; only Eve's mailbox holds "zeta".
std::vector<AddressEntry> Seven() {
  return {Person("ann", "Ann Lee", "ann@x"),   Person("bob", "Bob Stone", "bob@x"),
          Person("cy", "Cy Young", "cy@x"),    Person("di", "Di Prince", "di@x"),
          Person("eve", "Eve Adams", "zeta@x"), Person("fay", "Fay Wray", "fay@x"),
          Person("gus", "Gus Grissom", "gus@x")};
}

// What the message row shows where `text` would stand.
std::string MessageAt(const DeckRig& rig, std::string_view text) {
  const int length = static_cast<int>(text.size());
  // Text is centred on column 40: a 20-character notice is read from columns 30 to 49.
  return rig.Text(40 - length / 2, kMessageRow, length);
}

// Position reads the "n/m" counter at columns 7 to 12 of the row below the window's top; Nickname
// reads the 10-cell nickname field.
std::string Position(const DeckRig& rig) { return rig.Text(7, kT + 1, 6); }
std::string Nickname(const DeckRig& rig) { return rig.Text(20, kT + 3, 10); }

TEST(NamedeckProgram, WithoutABookShowsTheSampleAndWritesNothingUnchanged) {
  DeckRig rig;
  Quit(rig.keys());
  // Run returns true once the program has ended; false means the queued keys ran out while it was
  // still waiting.
  ASSERT_TRUE(rig.Run());
  EXPECT_EQ(rig.code(), 0);
  EXPECT_FALSE(rig.folder().Exists("namedeck.dat"));

  // With no keys at all the program stays running, so the screen shows the single sample entry
  // that an absent book starts with.
  DeckRig stopped;
  EXPECT_FALSE(stopped.Run());
  EXPECT_EQ(Position(stopped), "1/1   ");
  EXPECT_EQ(Nickname(stopped), "sample    ");
}

// F2 adds an entry, and each Enter moves to the next of the nine fields.
TEST(NamedeckProgram, AddFillsTheFieldsInOrderAndQuitSavesVersion3) {
  DeckRig rig;
  HeadlessBackend& k = rig.keys();
  Ext(k, tkc::kF2);
  Enter(k.Type("bobby"));                          // nickname
  Enter(k.Type("Bob Stone"));                      // real name
  Enter(k.Type("555-1234"));                       // phone
  Enter(k.Type("1 Main St"));                      // address 1
  Enter(Enter(Enter(k)));                          // address 2-4
  Enter(k.Type("BOB"));                            // mailbox
  Enter(k.Type("  a friend  "));                   // comments, trimmed
  Quit(k);
  ASSERT_TRUE(rig.Run());
  AddressBook saved;
  ASSERT_TRUE(Load(saved, rig.env()["NAMEDECK"]).ok());
  // The saved book holds two entries, the sample and the new one at position 2.
  ASSERT_EQ(saved.count(), 2);
  const AddressEntry& e = saved.entry(2);
  EXPECT_EQ(e.nickname.str(), "bobby");
  EXPECT_EQ(e.real_name.str(), "Bob Stone");
  EXPECT_EQ(e.phone.str(), "555-1234");
  EXPECT_EQ(e.address[0].str(), "1 Main St");
  EXPECT_EQ(e.mailbox.str(), "BOB");
  EXPECT_EQ(e.comments.str(), "a friend");
  EXPECT_EQ(rig.folder().Read("namedeck.dat").substr(0, 4), "v3\r\n");
}

// The scrolling fields take control keys as characters (Ctrl-Z, Ctrl-J,
// an Esc run into Enter): in the book file one would end the record's line
// or, a Ctrl-Z, the whole book, and the entries after it would be lost.
TEST(NamedeckProgram, ControlCharactersTypedIntoAFieldNeverReachTheBook) {
  DeckRig rig;
  rig.folder().Write("namedeck.dat", BookBytes(Seven()));
  HeadlessBackend& k = rig.keys();
  Ext(k, tkc::kF6);
  Enter(k);                                                         // nickname
  // 0x2C with character 26 is Ctrl-Z, typed after the existing "Ann Lee"; the expected value below
  // shows it stored as a space.
  Enter(k.Key(0x2C, 26).Type("Jr"));                                // real name: Ctrl-Z
  Enter(Enter(Enter(Enter(Enter(k)))));                             // phone, addresses
  // Ctrl-J and Ctrl-C each become a space, giving "ann@x  x" in the saved mailbox.
  Enter(k.Key(0x24, 10).Key(0x2E, 3).Type("x"));                    // mailbox: Ctrl-J, Ctrl-C
  Enter(k);                                                         // comments
  Quit(k);
  ASSERT_TRUE(rig.Run());
  AddressBook saved;
  ASSERT_TRUE(Load(saved, rig.env()["NAMEDECK"]).ok());
  ASSERT_EQ(saved.count(), 7);
  EXPECT_EQ(saved.entry(1).real_name.str(), "Ann Lee Jr");
  EXPECT_EQ(saved.entry(1).mailbox.str(), "ann@x  x");
  // The seventh entry surviving shows that no control character cut the book short.
  EXPECT_EQ(saved.entry(7).nickname.str(), "gus");
}

TEST(NamedeckProgram, KeysOfTheCommandTable) {
  struct Case {
    const char* what;
    std::function<void(HeadlessBackend&)> keys;
    // The position is checked only when the program is expected to still be running.
    const char* position;  // after the keys; nullptr: the program ended
  } cases[] = {
      {"3 quits like F3", [](auto& k) { k.Type("3"); }, nullptr},
      {"Esc quits", [](auto& k) { Esc(k); }, nullptr},
      {"Alt-X quits", [](auto& k) { Ext(k, tkc::AltLetter('X')); }, nullptr},
      {"Enter, Down, Right and PgDn move on",
       [](auto& k) { Ext(Ext(Ext(Enter(k), tkc::kDown), tkc::kRight), tkc::kPgDn); }, "5/7   "},
      {"End, then Enter stays on the last", [](auto& k) { Enter(Ext(k, tkc::kEnd)); }, "7/7   "},
      {"PgUp and Up on entry 1 stay", [](auto& k) { Ext(Ext(k, tkc::kPgUp), tkc::kUp); }, "1/7   "},
      {"Home goes back to 1", [](auto& k) { Ext(Ext(k, tkc::kEnd), tkc::kHome); }, "1/7   "},
      {"the wheel moves like the arrows",
       [](auto& k) {
         using Kind = console::MouseEvent::Kind;
         // Two wheel-downs and one wheel-up from entry 1 leave entry 2.
         k.Mouse({Kind::kWheelDown, console::MouseButton::kNone, 40, 12});
         k.Mouse({Kind::kWheelDown, console::MouseButton::kNone, 40, 12});
         k.Mouse({Kind::kWheelUp, console::MouseButton::kNone, 40, 12});
       },
       "2/7   "},
      {"F7 to F10 and other keys do nothing",
       [](auto& k) { Ext(Ext(Ext(k, tkc::kF7), tkc::kF10), tkc::kIns).Type("x0"); }, "1/7   "},
      {"a typed 129 is no mouse-down", [](auto& k) { k.Key(0, 129); }, "1/7   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeckRig rig;
    // Each case gets a fresh rig and book, so one case's moves never carry into the next.
    rig.folder().Write("namedeck.dat", BookBytes(Seven()));
    c.keys(rig.keys());
    const bool ended = rig.Run();
    EXPECT_EQ(ended, c.position == nullptr);
    if (c.position) {
      EXPECT_EQ(Position(rig), c.position);
    }
  }
}

TEST(NamedeckProgram, FindSearchesForwardWithoutWrapping) {
  struct Case {
    const char* what;
    int start;  // entry shown before F4
    std::function<void(HeadlessBackend&)> search;
    const char* position;
  } cases[] = {
      {"a text only in entry 5's mailbox, from 2", 2, [](auto& k) { Enter(k.Type("ZETA")); }, "5/7   "},
      {"from 5 nothing more matches: the last", 5, [](auto& k) { Enter(k.Type("zeta")); }, "7/7   "},
      {"a piece of a real name in other case", 1, [](auto& k) { Enter(k.Type("wRAY")); }, "6/7   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeckRig rig;
    rig.folder().Write("namedeck.dat", BookBytes(Seven()));
    HeadlessBackend& k = rig.keys();
    // Down is pressed start - 1 times, so start 2 means one Down before F4.
    for (int i = 1; i < c.start; ++i) Ext(k, tkc::kDown);
    Ext(k, tkc::kF4);
    c.search(k);
    EXPECT_FALSE(rig.Run());
    EXPECT_EQ(Position(rig), c.position);
  }
}

TEST(NamedeckProgram, FindShowsItsBoxAndEscKeepsTheLastSearchText) {
  DeckRig rig;
  rig.folder().Write("namedeck.dat", BookBytes(Seven()));
  HeadlessBackend& k = rig.keys();
  Enter(Ext(k, tkc::kF4).Type("@x"));   // entry 2
  // Esc in the second search box discards "qqq" and repeats "@x" from entry 2, landing on entry 3.
  Esc(Ext(k, tkc::kF4).Type("qqq"));   // Esc: "@x" again, entry 3
  // The third F4 leaves the search box open when the keys run out, so its prompt and the last text
  // are on screen.
  Ext(k, tkc::kF4);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.Text(13, kT + 15, 18), "Enter search text:");
  EXPECT_EQ(rig.Text(32, kT + 15, 2), "@x");
  EXPECT_EQ(rig.At(11, kT + 14).ch, 218);  // the single-line box
  EXPECT_EQ(Position(rig), "3/7   ");
}

TEST(NamedeckProgram, DeleteOnlyOnY) {
  struct Case {
    const char* what;
    std::function<void(HeadlessBackend&)> answer;
    int count;
  } cases[] = {
      {"Y", [](auto& k) { k.Type("Y"); }, 6},
      {"y", [](auto& k) { k.Type("y"); }, 6},
      {"N", [](auto& k) { k.Type("N"); }, 7},
      {"Esc", [](auto& k) { Esc(k); }, 7},
      {"a click", [](auto& k) { toolkit::Click(k, console::MouseButton::kLeft, 40, 12); }, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeckRig rig;
    rig.folder().Write("namedeck.dat", BookBytes(Seven()));
    HeadlessBackend& k = rig.keys();
    // Down selects entry 2, "bob", before Del asks; only Y or y removes it, and "cy" then moves up
    // to position 2.
    Ext(Ext(k, tkc::kDown), tkc::kDel);
    c.answer(k);
    Quit(k);
    ASSERT_TRUE(rig.Run());
    AddressBook saved;
    ASSERT_TRUE(Load(saved, rig.env()["NAMEDECK"]).ok());
    EXPECT_EQ(saved.count(), c.count);
    EXPECT_EQ(saved.entry(2).nickname.str(), c.count == 6 ? "cy" : "bob");
  }
}

TEST(NamedeckProgram, DeleteAsksInItsBoxWithTheCursorAfterTheQuestion) {
  DeckRig rig;
  rig.folder().Write("namedeck.dat", BookBytes(Seven()));
  // F5 asks the same question as Del; the run stops with the question still on the screen.
  Ext(rig.keys(), tkc::kF5);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.Text(13, kT + 15, 39), "Do you want to remove this entry (Y/N)?");
}

// Esc leaves a toolkit field as it was but keeps what was typed in a
// scrolling one; a 30-character name shows 20 and is stored whole.
TEST(NamedeckProgram, EditKeepsOrReplacesEachFieldByItsInput) {
  DeckRig rig;
  rig.folder().Write("namedeck.dat", BookBytes({Person("old", "Old Name", "old@x")}));
  HeadlessBackend& k = rig.keys();
  Ext(k, tkc::kF6);
  // Esc in the nickname field discards "new" and keeps "old".
  Esc(k.Type("new"));                                                   // nickname: kept
  // Home and Ins put the typed text before the old name; Esc keeps it, and the field shows only
  // its first 20 characters.
  Esc(Ext(Ext(k, tkc::kHome), tkc::kIns).Type("A Name Of Thirty Characters "));  // real name
  Enter(Enter(Enter(Enter(Enter(k)))));                                 // phone, addresses
  // Esc in the scrolling mailbox keeps the typed "2", so "old@x" becomes "old@x2".
  Esc(k.Type("2"));                                                     // mailbox: "old@x2"
  Enter(k);                                                             // comments
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(Nickname(rig), "old       ");
  EXPECT_EQ(rig.Text(51, kT + 3, 20), "A Name Of Thirty Cha");
  EXPECT_EQ(rig.Text(21, kT + 11, 6), "old@x2");
  // After the last field the key line is back on the window's lower row.
  EXPECT_EQ(rig.Text(8, kT + 15, 64), std::string(kKeyLine));
}

TEST(NamedeckProgram, EditShowsItsLineAndTheFieldInTheInputColours) {
  DeckRig rig;
  Ext(rig.keys(), tkc::kF6);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.Text(11, kT + 15, 59), std::string(kEditLine));
  // The nickname field being edited shows in yellow on red, attribute 14 on 4.
  EXPECT_EQ(rig.At(20, kT + 3).attr.value, console::Attr::Of(14, 4).value);
}

TEST(NamedeckProgram, PrintWritesTheFourteenLines) {
  struct Case {
    const char* what;
    const char* eject;
    const char* end;
  } cases[] = {{"eject yes", "Eject: yes  {form feed}", "\f"}, {"eject no", "Eject: No", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeckRig rig;
    AddressEntry e = Person("bobby", "A Name Of Exactly Thirty Chars", "BOB");
    e.comments = "note";
    e.phone = "555";
    e.address = {"l1", "l2", "l3", "l4"};
    rig.folder().Write("namedeck.dat", BookBytes({e}));
    // MAILER.CFG beside the book names LPT2, and PELK_LPT2 sends that port's output to a host
    // file.
    rig.folder().Write("MAILER.CFG", "Printer: LPT2\r\n" + std::string(c.eject) + "\r\n");
    rig.env()["PELK_LPT2"] = (rig.folder().path() / "lpt2.txt").string();
    HeadlessBackend& k = rig.keys();
    Ext(k, tkc::AltLetter('P'));
    // F1 then Enter opens help page 2, whose printer line is checked below.
    Ext(k, tkc::kF1);
    Enter(k);  // page 2 of the help
    EXPECT_FALSE(rig.Run());
    // Fourteen CR-LF lines are written, and "Eject: yes" adds a form feed after them.
    EXPECT_EQ(rig.folder().Read("lpt2.txt"),
              "\r\n  Name: A Name Of Exactly Thirty Chars\r\n Email: BOB, (bobby)\r\n"
              "        note\r\n \r\n Phone: 555\r\n \r\n Address: l1\r\n          l2\r\n"
              "          l3\r\n          l4\r\n \r\n \r\n \r\n" +
                  std::string(c.end));
    EXPECT_EQ(rig.Text(9, kT + 6, 56), "ALT-P will print the current entry to the LPT2: printer.");
  }
}

TEST(NamedeckProgram, AFailedPrintoutIsTold) {
  DeckRig rig;
  // A printer path inside a directory that does not exist makes the write fail with "Path not
  // found".
  rig.folder().Write("MAILER.CFG", "PRINTER " + (rig.folder().path() / "no" / "such").string() + "\r\n");
  Ext(rig.keys(), tkc::AltLetter('P'));
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(MessageAt(rig, " Could not print: Path not found "), " Could not print: Path not found ");
}

TEST(NamedeckProgram, HelpPagesInTurn) {
  DeckRig rig;
  HeadlessBackend& k = rig.keys();
  // The character "1" opens help just as F1 does.
  k.Type("1");
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.Text(9, kT + 4, 60), "NAMEDECK was designed to allow you to maintain a database of");
  EXPECT_EQ(MessageAt(rig, kPressAnyKey), kPressAnyKey);

  DeckRig two;
  Enter(Ext(two.keys(), tkc::kF1));
  EXPECT_FALSE(two.Run());
  const std::string path = two.env()["NAMEDECK"];
  EXPECT_EQ(two.Text(9, kT + 13, 36), "NAMEDECK will store information in: ");
  // The book path is split after 30 characters, and the rest continues on the next row from column
  // 9.
  EXPECT_EQ(two.Text(45, kT + 13, 30), path.substr(0, 30));
  EXPECT_EQ(two.Text(9, kT + 14, static_cast<int>(path.size()) - 30), path.substr(30));
  EXPECT_TRUE(two.Contains("C>NAMEDECK /W    {Disable the onscreen clock}"));

  DeckRig three;
  // Each further Enter turns to the next help page.
  Enter(Enter(Ext(three.keys(), tkc::kF1)));
  EXPECT_FALSE(three.Run());
  EXPECT_EQ(three.At(8, kT + 4).ch, 192);
  EXPECT_EQ(three.At(10, kT + 4).ch, 16);
  EXPECT_EQ(three.At(59, kT + 9).ch, 17);
  EXPECT_EQ(three.At(73, kT + 9).ch, 217);
  EXPECT_TRUE(three.Contains("    This copy of the program can store up to 100 entries."));

  DeckRig four;
  Enter(Enter(Enter(Ext(four.keys(), tkc::kF1))));
  EXPECT_FALSE(four.Run());
  EXPECT_TRUE(four.Contains("NAMEDECK - Personal database for the PELK Mailer"));
}

// A printer that is a host file easily passes the end of the window: the
// line goes on below it rather than over the frame.
TEST(NamedeckProgram, HelpPageTwoKeepsALongPrinterInsideTheWindow) {
  DeckRig rig;
  rig.folder().Write("MAILER.CFG", "Printer:   /home/jsmith/printouts/namedeck-entries.txt\r\n");
  Enter(Ext(rig.keys(), tkc::kF1));
  EXPECT_FALSE(rig.Run());
  // The printer path breaks at the window's inner edge, and the rest continues on the row below,
  // so the frame at column 75 and the background at 76 stay intact.
  EXPECT_EQ(rig.Inside(kT + 6),
            "   ALT-P will print the current entry to the /home/jsmith/printouts/n");
  EXPECT_EQ(rig.Text(9, kT + 7, 34), "amedeck-entries.txt: printer.     ");
  EXPECT_EQ(rig.At(75, kT + 6).ch, 186);  // the frame
  EXPECT_EQ(rig.At(76, kT + 6).ch, 177);  // the shaded background
  EXPECT_TRUE(rig.Contains("C>NAMEDECK /B    {forces black&white mode}"));
}

TEST(NamedeckProgram, HelpPageTwoHintsOutsideNetworkModeOnly) {
  DeckRig rig;
  // A DOS-style NAMEDECK is shown in upper case, followed by the hint for setting it from DOS.
  rig.env()["NAMEDECK"] = "\\spool\\namedeck.dat";
  Enter(Ext(rig.keys(), tkc::kF1));
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.Text(9, kT + 13, 55), "NAMEDECK will store information in: \\SPOOL\\NAMEDECK.DAT");
  EXPECT_EQ(rig.Text(9, kT + 14, 52), "From DOS, Type  C>SET NAMEDECK=c:\\spool\\namedeck.dat");

  DeckRig network;
  network.env()["PELKROOT"] = "Z:";
  Enter(Ext(network.keys(), tkc::kF1));
  // With /n and PELKROOT set to Z:, the book lies in the mail directory of the rig's identifier,
  // and no DOS hint is shown.
  EXPECT_FALSE(network.Run({"/n"}));
  EXPECT_EQ(network.Text(9, kT + 13, 59),
            "NAMEDECK will store information in: Z:\\MAIL\\1A\\NAMEDECK.DAT");
  EXPECT_FALSE(network.Contains("From DOS"));
}

TEST(NamedeckProgram, ColourOptions) {
  struct Case {
    std::vector<std::string> args;
    bool colors;  // of the terminal
    int label_attr;
  } cases[] = {
      {{}, true, console::Attr::Of(1, 7).value},
      {{"/C", "/B"}, true, console::Attr::Of(7, 0).value},
      {{"/b", "/c"}, true, console::Attr::Of(1, 7).value},
      {{}, false, console::Attr::Of(7, 0).value},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    DeckRig rig(25, c.colors);
    EXPECT_FALSE(rig.Run(c.args));
    EXPECT_EQ(rig.At(10, kT + 3).attr.value, c.label_attr);
  }
}

TEST(NamedeckProgram, BannerBackgroundShadowAndClock) {
  DeckRig rig;
  // The 200 ms wait gives the idle hook time to draw the clock; date and time come from the rig.
  rig.keys().Wait(std::chrono::milliseconds(200));
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.Text(36, 2, 8), "NameDeck");
  EXPECT_TRUE(rig.Text(1, 3, 80).find("Saturday December 12, 2026") != std::string::npos);
  EXPECT_EQ(rig.At(1, 5).ch, 177);
  EXPECT_EQ(rig.At(76, kT + 18).attr.value, console::Attr::Of(8, 0).value);
  EXPECT_EQ(rig.Text(71, 3, 8), " 2:05:09");
  EXPECT_EQ(rig.At(71, 3).attr.value, console::Attr::Of(3, 1).value);
}

TEST(NamedeckProgram, WithoutBannerOnlyTheWindowAndTheClockAreDrawn) {
  struct Case {
    std::vector<std::string> args;
    bool clock;
  } cases[] = {{{"/A"}, true}, {{"/a", "/w"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    DeckRig rig;
    rig.keys().Wait(std::chrono::milliseconds(200));
    EXPECT_FALSE(rig.Run(c.args));
    // With /A, nothing is written on the banner rows or in the background below the window, while
    // the window at row 6 is always drawn.
    for (int row : {1, 2, 4, 5}) EXPECT_FALSE(rig.Written(40, row)) << row;
    EXPECT_FALSE(rig.Written(1, 20));
    // The clock at column 71 of row 3 is drawn unless /w is given.
    EXPECT_EQ(rig.Written(71, 3), c.clock);
    EXPECT_TRUE(rig.Written(5, kT));
  }
}

TEST(NamedeckProgram, AFiftyRowScreenPutsTheWindowAtRow10) {
  DeckRig rig(50);
  EXPECT_FALSE(rig.Run());
  // On a 50-row screen the window's top is row 10 rather than row 6.
  EXPECT_EQ(rig.At(5, 10).ch, 201);
  EXPECT_EQ(rig.Text(7, 11, 3), "1/1");
}

TEST(NamedeckProgram, OlderLayoutsConvertAfterEnterAndAreWrittenAsVersion3) {
  // v2 begins with a "v2" line, while v1 uses fixed-width fields padded with spaces; both hold one
  // entry.
  const std::string v2 = "v2\r\n" + std::string("Bartholomew Q Public") + "bart" + "\r\nb@y\r\n";
  const std::string v1 = std::string("Cy") + std::string(18, ' ') + "cy" + std::string(58, ' ') +
                         "cy@x\r\n1 Main St\r\n";
  for (const std::string& old : {v1, v2}) {
    SCOPED_TRACE(old.substr(0, 2));
    DeckRig rig;
    rig.folder().Write("namedeck.dat", old);
    // Enter accepts the conversion prompt, and quitting then writes the book as version 3.
    Quit(Enter(rig.keys()));
    ASSERT_TRUE(rig.Run());
    EXPECT_EQ(rig.folder().Read("namedeck.dat").substr(0, 4), "v3\r\n");
    // The original bytes are kept unchanged in namedeck.bak.
    EXPECT_EQ(rig.folder().Read("namedeck.bak"), old);
    AddressBook saved;
    ASSERT_TRUE(Load(saved, rig.env()["NAMEDECK"]).ok());
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(saved.Current().mailbox.empty());
  }
}

TEST(NamedeckProgram, TheConversionPromptWaitsForEnterAndEscLeaves) {
  DeckRig waiting;
  waiting.folder().Write("namedeck.dat", "V3\r\nx\r\n");
  // A non-control key such as "a" is ignored, so the conversion prompt stays on screen.
  waiting.keys().Type("a");
  EXPECT_FALSE(waiting.Run());
  EXPECT_EQ(MessageAt(waiting, kConvertPrompt), kConvertPrompt);

  DeckRig leaving;
  leaving.folder().Write("namedeck.dat", "V3\r\nx\r\n");
  // Esc declines the conversion: the program ends with code 0, the file is untouched and no backup
  // is made.
  Esc(leaving.keys());
  ASSERT_TRUE(leaving.Run());
  EXPECT_EQ(leaving.code(), 0);
  EXPECT_EQ(leaving.folder().Read("namedeck.dat"), "V3\r\nx\r\n");
  EXPECT_FALSE(leaving.folder().Exists("namedeck.bak"));
}

TEST(NamedeckProgram, AnUnreadableBookIsToldAndNeverReplaced) {
  DeckRig rig;
  // A directory named namedeck.dat cannot be read as the book.
  std::filesystem::create_directory(rig.folder().path() / "namedeck.dat");
  Enter(rig.keys());
  // After Enter dismisses the notice, F2 is refused, so the book stays at the single sample entry.
  Ext(rig.keys(), tkc::kF2);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(MessageAt(rig, kUnreadableNotice), kUnreadableNotice);
  EXPECT_EQ(Position(rig), "1/1   ");
}

// A book another copy holds, and a book file made read-only: told at the
// start and at every change, and left as it was.
TEST(NamedeckProgram, ABookThatMayNotBeChangedIsToldAndLeftAlone) {
  struct Case {
    const char* what;
    std::string_view notice;
    bool held_elsewhere;
  } cases[] = {{"a second copy", kInUseNotice, true},
               {"a read-only file", kReadOnlyNotice, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeckRig rig;
    const std::string book = BookBytes(Seven());
    rig.folder().Write("namedeck.dat", book);
    BookSession first(rig.env()["NAMEDECK"]);
    AddressBook first_book;
    if (c.held_elsewhere) {
      // The first session keeps the book open, so the rig's program finds it in use.
      ASSERT_TRUE(first.Open(first_book).ok());
    } else {
      std::filesystem::permissions(rig.folder().path() / "namedeck.dat",
                                   std::filesystem::perms::owner_read);
    }
    HeadlessBackend& k = rig.keys();
    Enter(k);          // the notice at the start
    Ext(k, tkc::kF5);  // refused, with the notice again
    EXPECT_FALSE(rig.Run());
    EXPECT_EQ(MessageAt(rig, c.notice), c.notice);

    DeckRig quitting;
    quitting.env() = rig.env();
    // Even after an attempted add and a quit, the exit code is 0 and the file's bytes are
    // unchanged.
    Quit(Enter(Ext(Enter(quitting.keys()), tkc::kF2)));
    ASSERT_TRUE(quitting.Run());
    EXPECT_EQ(quitting.code(), 0);
    EXPECT_EQ(rig.folder().Read("namedeck.dat"), book);
  }
}

TEST(NamedeckProgram, AFailedSaveIsToldAndEndsWithCode1) {
  DeckRig rig;
  // NAMEDECK points into a directory that does not exist, so the save at exit fails.
  rig.env()["NAMEDECK"] = (rig.folder().path() / "missing" / "namedeck.dat").string();
  HeadlessBackend& k = rig.keys();
  Ext(k, tkc::kF2);
  for (int i = 0; i < 9; ++i) Enter(k.Type("x"));
  Quit(k);
  // The program is still running, waiting on the failure notice.
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(MessageAt(rig, " The book could NOT be saved: Path not found "),
            " The book could NOT be saved: Path not found ");
  DeckRig again;
  again.env()["NAMEDECK"] = rig.env()["NAMEDECK"];
  Ext(again.keys(), tkc::kF2);
  for (int i = 0; i < 9; ++i) Enter(again.keys().Type("x"));
  // The Enter after quitting dismisses the notice, and the program ends with code 1.
  Enter(Quit(again.keys()));
  ASSERT_TRUE(again.Run());
  EXPECT_EQ(again.code(), 1);
}

TEST(NamedeckProgram, TheBookPathByModeAndVolume) {
  const dos::EnvLookup none = [](std::string_view) { return std::optional<std::string>(); };
  const dos::EnvLookup named = [](std::string_view name) {
    return name == "NAMEDECK" ? std::optional<std::string>("/b/book.dat")
                              : std::optional<std::string>("/srv/pelk/");
  };
  int asked = 0;
  // asked counts calls to the identifier, showing it is requested only when the path needs it.
  auto id = [&asked] { ++asked; return std::string("1A"); };
  auto nobody = [] { return std::string("0"); };
  NamedeckOptions plain, network;
  network.network_mode = true;
  // The mail root "/srv/pelk/" loses its trailing slash before the DOS-style parts are appended.
  EXPECT_EQ(BookPathFor(network, named, id), "/srv/pelk\\mail\\1A\\namedeck.dat");
  EXPECT_EQ(BookPathFor(plain, named, id), "/b/book.dat");
  EXPECT_EQ(asked, 1);  // NAMEDECK needs no connection
  // Without PELKROOT the volume is Z:, and the own-book path is used for a logged-in identifier.
  EXPECT_EQ(BookPathFor(plain, none, id), "Z:\\mail\\1A\\namedeck.dat");
  // Identifier "0" means nobody is logged in, so the book falls back to \spool\namedeck.dat.
  EXPECT_EQ(BookPathFor(plain, none, nobody), "\\spool\\namedeck.dat");
}

TEST(ShownBookPath, DosPathsInUpperCaseHostPathsAsTheHostNamesThem) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "MAIL");
  EXPECT_EQ(ShownBookPath("z:\\mail\\1a\\namedeck.dat"), "Z:\\MAIL\\1A\\NAMEDECK.DAT");
  // For a host path the shown name follows the case of the existing host directory, "MAIL", and
  // leaves the rest as given.
  EXPECT_EQ(ShownBookPath(folder.path().string() + "\\mail\\namedeck.dat"),
            (folder.path() / "MAIL" / "namedeck.dat").string());
}

TEST(NamedeckCommandFor, DigitsAreCharactersOnly) {
  EXPECT_EQ(CommandFor({'1', true}), Command::kHelp);
  EXPECT_EQ(CommandFor({tkc::kF1, false}), Command::kHelp);
  EXPECT_EQ(CommandFor({tkc::kLeftClick, false}), Command::kFind);
  // The same code counts as a click only when it is not a character, so a typed character with
  // that value does nothing.
  EXPECT_EQ(CommandFor({tkc::kLeftClick, true}), Command::kNone);
  EXPECT_EQ(CommandFor({tkc::kRightClick, false}), Command::kEdit);
}

}  // namespace
}  // namespace pelk::namedeck
