/*
 * Tests of palette choice, row-mode settings, the status line helpers and the shell error box,
 * each on a fresh headless console of a given terminal size and adapter. Rig owns the console and
 * toolkit, keeps a raw pointer to the backend for queuing input, and reads cells 1-based. The
 * shell error test snapshots the screen from the toolkit's idle procedure to see the box while it
 * waits.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/console/console.h"
#include "platform/console/headless.h"
#include "platform/toolkit/toolkit.h"
#include "screen/palette.h"
#include "screen/screen_settings.h"
#include "screen/shell_error.h"
#include "screen/status_line.h"

namespace pelk::screen {
namespace {

using console::Adapter;
using console::Attr;

// A headless screen with a scripted keyboard; cells are read 1-based.
struct Rig {
  // The console takes ownership of the backend, so the raw pointer is usable only while console
  // lives. tk is declared after console, so it is destroyed first.
  explicit Rig(console::Size terminal = {80, 25}, Adapter adapter = Adapter::kVga) {
    auto backend_owner = std::make_unique<console::HeadlessBackend>(terminal);
    backend = backend_owner.get();
    console = std::make_unique<console::Console>(std::move(backend_owner));
    console->set_adapter(adapter);
    tk = std::make_unique<toolkit::Toolkit>(*console);
  }
  std::string Text(int col, int row, int length) const {
    std::string out;
    for (int c = col; c < col + length; ++c) out += static_cast<char>(Cell(c, row).ch);
    return out;
  }
  // Screen::Get counts from 0, hence the minus ones.
  console::Cell Cell(int col, int row) const { return console->screen().Get(col - 1, row - 1); }

  console::HeadlessBackend* backend;
  std::unique_ptr<console::Console> console;
  std::unique_ptr<toolkit::Toolkit> tk;
};

// Only 'N' asks for black and white, so lower-case 'y' still gets colour; a monochrome adapter
// gets the mono palette whatever COLOR says.
TEST(Palette, ChoiceByColourSettingAndAdapter) {
  struct Case {
    char color;
    Adapter adapter;
    const Palette* want;
  } cases[] = {
      {'Y', Adapter::kVga, &kColorPalette},        {'A', Adapter::kColor, &kColorPalette},
      {'A', Adapter::kEga, &kColorPalette},        {'N', Adapter::kVga, &kMonoPalette},
      {'Y', Adapter::kMonochrome, &kMonoPalette},  {'A', Adapter::kMonochrome, &kMonoPalette},
      {'y', Adapter::kVga, &kColorPalette},  // only "N" asks for black and white
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.color) + " adapter " + std::to_string(int(c.adapter)));
    EXPECT_EQ(&ChoosePalette(c.color, c.adapter), c.want);
  }
  // Attr::Of puts the background in the high nibble: red 4 and yellow 14 give 0x4E, and light grey
  // 7 and black 0 give 0x70.
  EXPECT_EQ(kColorPalette.status.Attr(), Attr(0x4E));  // yellow on red
  EXPECT_EQ(kColorPalette.normal.Attr(), Attr(0x13));  // cyan on blue
  EXPECT_EQ(kMonoPalette.status.Attr(), Attr(0x70));   // black on light grey
}

// On a 50-row VGA terminal 'Y' gives 50 rows. 'N' wants 25, so 50 and 43 are skipped and 25 is
// set. The manual switch to 43 then survives a call with the same EGAMODE.
TEST(ScreenSettings, RowsFollowEgamodeOnlyWhenItChanges) {
  Rig rig({80, 50});
  ScreenSettings state;
  ApplyScreenSettings(*rig.tk, 'A', 'Y', state);
  EXPECT_EQ(state.rows, 50);
  EXPECT_EQ(state.palette, &kColorPalette);
  EXPECT_EQ(rig.tk->input_colors().field, (toolkit::Colors{kYellow, kRed}));
  ApplyScreenSettings(*rig.tk, 'N', 'N', state);
  EXPECT_EQ(state.rows, 25);
  EXPECT_EQ(state.palette, &kMonoPalette);
  // Unchanged EGAMODE leaves the mode alone, whatever happened meanwhile.
  ASSERT_TRUE(rig.tk->SetRows(43));
  ApplyScreenSettings(*rig.tk, 'N', 'N', state);
  EXPECT_EQ(state.rows, 43);
}

// VGA asks for 50, EGA for 43 and any other adapter for 25. A 45-row terminal refuses 50 and takes
// 43, and a 30-row one takes 25. Only upper-case 'Y' counts.
TEST(ScreenSettings, WantedRowsTable) {
  struct Case {
    char egamode;
    Adapter adapter;
    int terminal_rows;
    int want;
  } cases[] = {
      {'Y', Adapter::kVga, 50, 50},  {'Y', Adapter::kVga, 45, 43},
      {'Y', Adapter::kEga, 50, 43},  {'Y', Adapter::kVga, 30, 25},
      {'Y', Adapter::kColor, 50, 25}, {'y', Adapter::kVga, 50, 25},
      {'N', Adapter::kVga, 50, 25},  {'\0', Adapter::kVga, 50, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("egamode ") + c.egamode + " rows " + std::to_string(c.terminal_rows));
    Rig rig({80, c.terminal_rows}, c.adapter);
    ScreenSettings state;
    ApplyScreenSettings(*rig.tk, 'A', c.egamode, state);
    EXPECT_EQ(state.rows, c.want);
  }
}

TEST(StatusLine, CentredOnTheBottomRowInStatusColours) {
  Rig rig({80, 50});
  // The status goes on the toolkit's current last row, 43, not the terminal's 50.
  ASSERT_TRUE(rig.tk->SetRows(43));
  ShowStatus(*rig.tk, kColorPalette, kPleaseWait);
  // 13 characters centred on 80 columns start at column 34.
  EXPECT_EQ(rig.Text(34, 43, 13), " PLEASE WAIT ");
  EXPECT_EQ(rig.Cell(34, 43).attr, kColorPalette.status.Attr());
  EXPECT_EQ(ReadingText("jsmith.MSG"), " Reading jsmith.MSG, Please wait ");
  EXPECT_EQ(UpdatingText("jsmith.MSG"), " Updating jsmith.MSG, Please wait ");
}

TEST(StatusLine, ReadingConfigurationHasItsOwnPlaceAndColours) {
  Rig rig({80, 50});
  ASSERT_TRUE(rig.tk->SetRows(50));
  ShowReadingConfiguration(*rig.tk);
  // Unlike ShowStatus, this text sits on row 25 even with 50 rows, in black on light grey rather
  // than a palette colour.
  const int col = toolkit::Toolkit::CenteredColumn(1, 80, int(kReadingConfiguration.size()));
  EXPECT_EQ(rig.Text(col, 25, int(kReadingConfiguration.size())), kReadingConfiguration);
  EXPECT_EQ(rig.Cell(col, 25).attr, Attr::Of(kBlack, kLightGray));
}

TEST(StatusLine, WaitForEnterTakesExactlyOneKey) {
  Rig rig;
  // Two keys are queued: WaitForEnter takes 'x' although it is not Enter, leaving 'y' for the next
  // read.
  rig.backend->Type("xy");
  WaitForEnter(*rig.tk, kMonoPalette);
  EXPECT_EQ(rig.Text(28, 25, 25), kPressEnter);
  EXPECT_EQ(rig.Cell(28, 25).attr, kMonoPalette.status.Attr());
  EXPECT_EQ(rig.tk->ReadKey(), 'y');
}

TEST(ShellError, BoxTextsAndRestoredScreen) {
  struct Case {
    int error;
    std::string text;
  } cases[] = {{2, " Program not found "}, {3, "  Path not found "},
               {8, " Not enough memory "}, {5, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Rig rig;
    rig.tk->WriteAt(1, 18, kWhite, kBlack, std::string(80, '.'));
    const console::Screen before = rig.console->screen();
    // The idle procedure sees the box while it waits for its key.
    console::Screen during;
    rig.tk->SetIdle([&] { during = rig.console->screen(); });
    // The 100 ms wait before 'z' lets the idle procedure run and take its snapshot while the box
    // is up.
    rig.backend->Wait(std::chrono::milliseconds(100)).Type("z");
    ShowShellError(*rig.tk, kColorPalette, c.error);

    auto text_at = [&](int col, int row, std::size_t length) {
      std::string out;
      for (int i = 0; i < int(length); ++i) out += char(during.Get(col - 1 + i, row - 1).ch);
      return out;
    };
    auto attr_at = [&](int col, int row) { return during.Get(col - 1, row - 1).attr; };
    EXPECT_EQ(during.Get(24, 15).ch, 0xC9);  // double-line corners at (25,16) and (55,22)
    EXPECT_EQ(during.Get(54, 21).ch, 0xBC);
    EXPECT_EQ(attr_at(25, 16), Attr::Of(kWhite, kLightGray));
    const std::string number = "   SHELL ERROR #" + std::to_string(c.error) + "  ";
    const int col = toolkit::Toolkit::CenteredColumn(1, 80, int(number.size()));
    EXPECT_EQ(text_at(col, 18, number.size()), number);
    EXPECT_EQ(attr_at(col + 3, 18), Attr::Of(kWhite, kLightGray));
    if (!c.text.empty()) {
      const int text_col = toolkit::Toolkit::CenteredColumn(1, 80, int(c.text.size()));
      EXPECT_EQ(text_at(text_col, 20, c.text.size()), c.text);
      EXPECT_EQ(attr_at(40, 20), Attr::Of(kBlack, kLightGray));
    } else {
      // Error 5 has no text, so the 29 cells between the box's side lines at columns 25 and 55
      // stay blank.
      EXPECT_EQ(text_at(26, 20, 29), std::string(29, ' '));
    }
    EXPECT_EQ(text_at(28, 25, kPressEnter.size()), kPressEnter);
    // Once the key is read, the screen, including the dotted row 18 under the box, is back exactly
    // as before.
    EXPECT_EQ(rig.console->screen(), before);
  }
}

}  // namespace
}  // namespace pelk::screen
