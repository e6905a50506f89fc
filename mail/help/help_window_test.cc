// The help window over a small help file: the index and its links, pages,
// a page longer than the window, topics found by prefix, the keys, and the
// box of a missing file.

#include "mail/help/help_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "mail/context/command_test_fixture.h"
#include "mail/help/help_file.h"
#include "platform/toolkit/key_codes.h"

namespace pelk::mail {
namespace {

namespace k = toolkit;

// A comment line, a two-page index with two links and the highlighted "~F1", "Key_list_long"
// placed ahead of "Key_list" for prefix matching, a four-page topic, and a 20-line page taller
// than an 18-row window.
std::string HelpText() {
  std::string text =
      "; the site's help file\n"
      "~B,Help_Index\n"
      "Welcome. See ^Key_list or ^Composing and press ~F1 for this index.\n"
      "~P\n"
      "Second page of the index.\n"
      "~E\n"
      "~B,Key_list_long\n"
      "The long key list, first in the file.\n"
      "~E\n"
      "~B,Key_list\n"
      "The short key list.\n"
      "~E\n"
      "~B,Composing\n"
      "one\n~P\ntwo\n~P\nthree\n~P\nfour\n"
      "~E\n"
      "~B,Long_page\n";
  for (int i = 1; i <= 20; ++i) text += "line " + std::to_string(i) + "\n";
  return text + "~E\n";
}

class HelpTest : public testing::ComposeTest {
 protected:
  HelpTest() {
    tree_.Write("PELK/LAN_PELK.HLP", HelpText());
    // Dots mark untouched cells, so a later check can see that the screen was put back.
    tk_->Fill(1, 1, 80, 25, 7, 0, '.');
    // The idle hook runs whenever input is awaited, so seen_[i] holds the window as shown before
    // its i-th key.
    tk_->SetIdle([this] { seen_.push_back(Page()); });
  }
  // The window's text rows and its bottom row, as shown.
  std::string Page() const {
    std::string out;
    for (int row = 6; row <= 24; ++row) {
      // Text rows are read from column 2 (kLeft), and the bottom border from column 4, where
      // "[ESC] = Exit" starts.
      std::string text = row == 24 ? Text(4, row, 76) : Text(2, row, 78);
      // An all-blank row gives npos + 1 = 0 and is erased wholly, so it is left out.
      text.erase(text.find_last_not_of(' ') + 1);
      if (!text.empty()) out += (out.empty() ? "" : "\n") + text;
    }
    return out;
  }
  void Key(int key) {
    Keys().Wait(std::chrono::milliseconds(1));
    if (key == k::kEsc) {
      Esc();
    } else if (key == k::kEnter) {
      Enter();
    } else {
      Ext(key);
    }
  }
  void Run(std::initializer_list<int> keys, std::string_view topic = kHelpIndexTopic) {
    // Keys are queued before ShowHelp runs and end with Esc, so the window returns; seen_ is
    // cleared so that seen_[0] is the opening page.
    for (int key : keys) Key(key);
    Key(k::kEsc);
    seen_.clear();
    EXPECT_TRUE(ShowHelp(*tk_, screen::kColorPalette, "Z:\\PELK\\LAN_PELK.HLP", topic));
  }
  console::Attr AttrAt(int col, int row) const { return CellAt(col, row).attr; }

  std::vector<std::string> seen_;
};

TEST_F(HelpTest, TheIndexWithItsLinksAndHighlightedWords) {
  console::Attr first_link, second_link, highlighted, text;
  Keys().Wait(std::chrono::milliseconds(1));
  tk_->SetIdle([&] {
    // Column 16 is the "K" of the first link (its "^" is at index 13, plus kLeft 2, plus the
    // leading blank), 29 is the "C" of the second link, 49 is the "F" of "~F1", and 3 is plain
    // text.
    first_link = AttrAt(16, 6);
    second_link = AttrAt(29, 6);
    highlighted = AttrAt(49, 6);
    text = AttrAt(3, 6);
    seen_.push_back(Page());
  });
  Run({});
  ASSERT_FALSE(seen_.empty());
  EXPECT_EQ(seen_[0],
            "Welcome. See  Key list or  Composing and press F1  for this index.\n"
            "[ESC] = Exit" + std::string(58, ' ') + "PgDn");
  EXPECT_EQ(first_link, console::Attr::Of(screen::kBlack, screen::kCyan)) << "the first link is selected";
  EXPECT_EQ(second_link, console::Attr::Of(screen::kWhite, screen::kBlue));
  EXPECT_EQ(highlighted, console::Attr::Of(screen::kWhite, screen::kBlue));
  EXPECT_EQ(text, console::Attr::Of(screen::kCyan, screen::kBlue));
}

TEST_F(HelpTest, LinksLeadToTheFirstTopicTheirNameBegins) {
  // seen_ holds: 1 Key_list_long, 2 the index, 3 the index with the second link selected, 4
  // Composing, 5 the index, 6 the index with the last link selected by the wrap, 7 Composing, and
  // 8 the index again, since Composing has no links.
  Run({k::kEnter, k::kF1, k::kDown, k::kEnter, k::kF1, k::kUp, k::kEnter, k::kEnter});
  ASSERT_GE(seen_.size(), 9u);
  EXPECT_EQ(seen_[1].substr(0, 37), "The long key list, first in the file.");
  EXPECT_EQ(seen_[2].substr(0, 8), "Welcome.") << "F1: the index";
  EXPECT_EQ(seen_[4].substr(0, 3), "one") << "Down: the next link";
  EXPECT_EQ(seen_[7].substr(0, 3), "one") << "Up on the first link: the last";
  EXPECT_EQ(seen_[8].substr(0, 8), "Welcome.") << "Enter with no link: the index";
}

TEST_F(HelpTest, PagesAndThePageLongerThanTheWindow) {
  // seen_ holds pages 1, 2, 3, 4, 4 (PgDn on the last page), 3 and 1.
  Run({k::kPgDn, k::kPgDn, k::kEnd, k::kPgDn, k::kPgUp, k::kHome}, "Composing");
  ASSERT_GE(seen_.size(), 7u);
  EXPECT_EQ(seen_[0], "one\n[ESC] = Exit" + std::string(58, ' ') + "PgDn");
  EXPECT_EQ(seen_[2], "three\n[ESC] = Exit" + std::string(53, ' ') + "PgUp/PgDn");
  EXPECT_EQ(seen_[3], "four\n[ESC] = Exit" + std::string(53, ' ') + "PgUp") << "four pages";
  EXPECT_EQ(seen_[4], seen_[3]) << "PgDn on the last page does nothing";
  EXPECT_EQ(seen_[5].substr(0, 5), "three");
  EXPECT_EQ(seen_[6].substr(0, 3), "one");

  seen_.clear();
  Run({}, "Long_page");
  std::string expected;
  for (int i = 1; i <= 17; ++i) expected += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(seen_[0], expected + "line 20\n[ESC] = Exit");
}

// The volume's own help file, as pelkadm installs it: every marker starts a
// word (a "^" inside one is shown as a blank and leads nowhere), every link
// names a topic of the file, and every page fits the 18 text rows of a
// 25-row screen, so that no line of it is lost there.
TEST_F(HelpTest, TheVolumesHelpFileHoldsItsLinksAndFitsTheWindow) {
  const char* bin = std::getenv("PELK_BIN");
  // The file is taken from the directory named in PELK_BIN, or from the current directory when
  // that is unset.
  std::ifstream shipped(std::string(bin ? bin : ".") + "/LAN_PELK.HLP", std::ios::binary);
  ASSERT_TRUE(shipped) << "LAN_PELK.HLP is missing beside the programs";
  std::stringstream whole;
  whole << shipped.rdbuf();
  tree_.Write("PELK/LAN_PELK.HLP", whole.str());

  std::set<std::string> topics;
  std::vector<std::string> text;
  for (std::string line; std::getline(whole, line);) {
    // A CR is dropped, so CRLF files compare like LF ones.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("~B,")) topics.insert(line.substr(3));
    else if (!line.starts_with(";") && !line.starts_with("~")) text.push_back(line);
  }
  for (const std::string& line : text) {
    for (std::size_t at = line.find('^'); at != std::string::npos; at = line.find('^', at + 1)) {
      EXPECT_TRUE(at == 0 || line[at - 1] == ' ') << "a \"^\" inside a word: " << line;
    }
  }
  for (const std::string& topic : topics) {
    for (int page = 1;; ++page) {
      SCOPED_TRACE(topic + " page " + std::to_string(page));
      dos::Result<HelpPage> found = FindHelpPage("Z:\\PELK\\LAN_PELK.HLP", topic, page, kHelpMaxLines);
      ASSERT_TRUE(found);
      // FindHelpPage keeps up to 23 lines, so this bound is what keeps each page within a 25-row
      // screen.
      EXPECT_LE(found->lines.size(), 18u);
      for (const HelpWord& link : HelpLinks(found->lines)) {
        // Links must name a topic exactly, even though lookup matches by prefix.
        EXPECT_TRUE(topics.count(link.topic)) << "the link " << link.topic << " leads to no topic";
      }
      if (page >= found->page_count) break;
    }
  }
}

TEST_F(HelpTest, ATopicThatIsNotThereSaysSo) {
  // A missing topic reports page_count 1, so no page hints appear; F1 still reaches the index
  // named by the file's first "~B" line.
  Run({k::kF1}, "Nothing_here");
  ASSERT_GE(seen_.size(), 2u);
  EXPECT_EQ(seen_[0], "No information available for selected topic.\n[ESC] = Exit");
  EXPECT_EQ(seen_[1].substr(0, 8), "Welcome.");
}

TEST_F(HelpTest, AMissingFileIsToldWithItsPathAndALongPathIsNeverCut) {
  std::filesystem::remove(tree_.root() / "PELK" / "LAN_PELK.HLP");
  std::string box;
  tk_->SetIdle([&] { box = Text(1, 12, 80) + "|" + Text(1, 13, 80); });
  // The queued Enter closes the missing-file box.
  Keys().Wait(std::chrono::milliseconds(1)).Key(0x1C, 13);
  CommandContext ctx = Context();
  RunHelp(ctx);
  EXPECT_NE(box.find("Cannot display Help Information.  The file was not found."), std::string::npos);
  EXPECT_NE(box.find("--> Z:\\PELK\\LAN_PELK.HLP <--"), std::string::npos) << box;
  EXPECT_FALSE(modal_);
  // Row 12 is back to dots, so the covered screen was put back.
  EXPECT_EQ(Text(1, 12, 80), std::string(80, '.'));

  const std::string deep = "a-folder-name-that-is-long/" + std::string(3, 'b') + "/another-long-folder-name";
  tree_.Write(deep + "/PELK/LAN_PELK.HLP", HelpText());
  config_.mail_root = "Z:\\" + deep;
  // A path over 60 characters must reach ShowHelp uncut for the window to open.
  ASSERT_GT(HelpFilePath(config_).size(), 60u);
  seen_.clear();
  tk_->SetIdle([this] { seen_.push_back(Page()); });
  Keys().Wait(std::chrono::milliseconds(1)).Key(0x01, 27);
  CommandContext deep_ctx = Context();
  RunHelp(deep_ctx);
  ASSERT_FALSE(seen_.empty());
  EXPECT_EQ(seen_[0].substr(0, 8), "Welcome.");
}

}  // namespace
}  // namespace pelk::mail
