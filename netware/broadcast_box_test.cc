// The broadcast box: the first message opens it and holds the user there,
// later ones are added by the nested polls of its key wait (five at most,
// the box one row taller each time), one clearing key puts the screen
// back; nothing happens under a dialog.

#include "netware/broadcast_box.h"

#include <gtest/gtest.h>

#include <deque>

#include "netware/test_network_rig.h"

namespace pelk::netware {
namespace {

using console::Attr;
using console::MouseButton;
using testing::kTestColors;
using toolkit::Click;
using toolkit::Ext;

struct BoxRig : testing::NetworkRig {
  BoxRig() {
    tk->WriteAt(1, 12, 7, 0, "the message list");
    each_second = [this] { box.PollBroadcast(Poll()); };
  }
  BroadcastPoll Poll() {
    return BroadcastPoll{*tk, kTestColors, modal, [this] { return Fetch(); },
                         [this] { ++lists_drawn; }};
  }
  std::string Fetch() {
    ++fetches;
    if (waiting.empty()) return "";
    std::string next = waiting.front();
    waiting.pop_front();
    return next;
  }
  // The bottom row of the box as last seen: the first row below row 9
  // whose column 9 holds the lower left corner.
  int SeenBottom() const {
    for (int row = 10; row <= 25; ++row) {
      if (SeenAt(9, row).ch == 192) return row;
    }
    return 0;
  }

  BroadcastBox box;
  std::deque<std::string> waiting;
  bool modal = false;
  int fetches = 0;
  int lists_drawn = 0;
};

TEST(BroadcastBox, OneMessageOpensTheBoxUntilEnterThenTheScreenIsBack) {
  BoxRig rig;
  rig.waiting = {"Meeting at ten"};
  rig.script->Wait(std::chrono::milliseconds(300)).Key(0x1C, 13);
  rig.box.PollBroadcast(rig.Poll());

  // The box over columns 9-71, rows 9-15, as the user saw it.
  EXPECT_EQ(rig.SeenAt(9, 9), (console::Cell{218, Attr::Of(0, 7)}));
  EXPECT_EQ(rig.SeenAt(71, 15), (console::Cell{217, Attr::Of(0, 7)}));
  EXPECT_EQ(rig.Seen(10, 10, 61).find("Incoming Novell Network Message"), 15u);
  EXPECT_EQ(rig.SeenAt(25, 10).attr, Attr::Of(15, 7)) << "title in the highlight colour";
  EXPECT_EQ(rig.SeenAt(10, 11), (console::Cell{196, Attr::Of(14, 7)}));
  EXPECT_EQ(rig.SeenAt(70, 11).ch, 196);
  EXPECT_EQ(rig.Seen(10, 12, 20), std::string(20, ' '));
  EXPECT_EQ(rig.Seen(11, 13, 15), "Meeting at ten ");
  EXPECT_EQ(rig.Seen(1, 12, 8), "the mess") << "left of the box";
  EXPECT_EQ(rig.Seen(25, 25, 30), " Press Control-Enter to clear ");
  EXPECT_EQ(rig.SeenAt(25, 25).attr, Attr::Of(14, 4));
  EXPECT_EQ(rig.script->Beeps(), 1);

  // Enter cleared it: the screen is back, slot 1 free, the list redrawn.
  EXPECT_TRUE(rig.script->ScriptDone());
  EXPECT_EQ(rig.box.count(), 0);
  EXPECT_EQ(rig.Text(1, 12, 16), "the message list");
  EXPECT_EQ(rig.Text(25, 25, 30), std::string(30, ' '));
  EXPECT_FALSE(rig.tk->SlotUsed(kBroadcastSlot));
  EXPECT_EQ(rig.lists_drawn, 1);
}

TEST(BroadcastBox, SixMessagesGrowTheBoxToFiveRowsAndShowTheLastFive) {
  BoxRig rig;
  rig.waiting = {"m1", "m2", "m3", "m4", "m5", "m6"};
  std::vector<int> bottoms;
  // Each second a nested poll takes the next message; note the box's
  // height just before it.
  rig.each_second = [&] {
    bottoms.push_back(rig.SeenBottom());
    rig.box.PollBroadcast(rig.Poll());
  };
  rig.script->Wait(std::chrono::milliseconds(5500)).Key(0x1C, 13);
  rig.box.PollBroadcast(rig.Poll());

  EXPECT_EQ(bottoms, (std::vector<int>{15, 16, 17, 18, 19}));
  EXPECT_EQ(rig.SeenBottom(), 19) << "five rows at most";
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rig.Seen(11, 12 + i, 3), "m" + std::to_string(i + 1) + " ");
  }
  EXPECT_EQ(rig.script->Beeps(), 6) << "every message beeps";
  EXPECT_EQ(rig.box.count(), 0);
  EXPECT_EQ(rig.lists_drawn, 1) << "one key cleared them all";
  EXPECT_EQ(rig.Text(1, 12, 16), "the message list");
}

TEST(BroadcastBox, EnterCtrlEnterAndTheRightButtonClearItOtherKeysDoNot) {
  struct Case {
    const char* name;
    std::function<void(console::HeadlessBackend&)> press;
    bool clears;
  };
  const Case cases[] = {
      {"Enter", [](auto& s) { s.Key(0x1C, 13); }, true},
      {"Ctrl-Enter (Alt-Enter on a terminal)", [](auto& s) { s.Key(0x1C, 10); }, true},
      {"right click", [](auto& s) { Click(s, MouseButton::kRight, 40, 12); }, true},
      {"Esc", [](auto& s) { s.Key(0x01, 27); }, false},
      {"a letter", [](auto& s) { s.Type("y"); }, false},
      {"left click", [](auto& s) { Click(s, MouseButton::kLeft, 40, 13); }, false},
      {"F1", [](auto& s) { Ext(s, toolkit::kF1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxRig rig;
    rig.waiting = {"hello"};
    c.press(*rig.script);
    rig.script->Key(0x1C, 13);  // Enter, left waiting unless the key above did not clear
    rig.box.PollBroadcast(rig.Poll());
    EXPECT_EQ(rig.script->ScriptDone(), !c.clears);
    EXPECT_EQ(rig.box.count(), 0);
    EXPECT_EQ(rig.lists_drawn, 1);
  }
}

TEST(BroadcastBox, UnderADialogNothingIsFetched) {
  BoxRig rig;
  rig.waiting = {"hello"};
  rig.modal = true;
  rig.box.PollBroadcast(rig.Poll());
  EXPECT_EQ(rig.fetches, 0);
  EXPECT_EQ(rig.waiting.size(), 1u);
  EXPECT_EQ(rig.box.count(), 0);
  EXPECT_FALSE(rig.Written(9, 9));
  EXPECT_EQ(rig.script->Beeps(), 0);
}

TEST(BroadcastBox, AMessageLongerThan58CharactersIsCutTo58) {
  BoxRig rig;
  rig.waiting = {std::string(58, 'a') + "bcdefghijkl"};
  rig.script->Wait(std::chrono::milliseconds(100)).Key(0x1C, 13);
  rig.box.PollBroadcast(rig.Poll());
  EXPECT_EQ(rig.Seen(11, 13, 60), std::string(58, 'a') + "  ");
}

TEST(BroadcastBox, ACoveredBoxIsDrawnAgainAtTheNextPoll) {
  BoxRig rig;
  rig.waiting = {"hello"};
  int second = 0;
  rig.each_second = [&] {
    if (++second == 1) {
      // A status line written over the box, as a write-back's would be.
      rig.tk->WriteAt(11, 13, 7, 0, "Updating JO.MSG");
      rig.box.MustBeDrawn();
      return;
    }
    rig.box.PollBroadcast(rig.Poll());
  };
  rig.script->Wait(std::chrono::milliseconds(2500)).Key(0x1C, 13);
  rig.box.PollBroadcast(rig.Poll());
  EXPECT_EQ(rig.Seen(11, 13, 6), "hello ");
  EXPECT_EQ(rig.script->Beeps(), 2);
  // A closed box is not drawn by the flag alone.
  rig.box.MustBeDrawn();
  rig.box.PollBroadcast(rig.Poll());
  EXPECT_EQ(rig.script->Beeps(), 2);
}

}  // namespace
}  // namespace pelk::netware
