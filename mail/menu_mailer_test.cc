// The main menu and the credits as the mailer runs them: / or the right
// button then F3 ends the program, Esc leaves nothing behind, the notify
// switch and the monitor type change what the next start-up and the
// screen see, no new mail is read in while the menu is open.

#include <gtest/gtest.h>
#include <unistd.h>

#include "config/configuration.h"
#include "mail/test_seen_screen.h"
#include "screen/palette.h"

namespace pelk::mail {
namespace {

namespace k = toolkit;
using testing::Message;
using testing::ReadFile;
using testing::WriteFile;

class MenuMailerTest : public testing::SeenScreenTest {
 protected:
  std::filesystem::path NotifyOff() const { return mail_dir() / "notify.off"; }
  /// Whether the Utility Menu shows the notify item as `text`: opens the
  /// menu and its Utility Menu, looks, and leaves with Esc.
  bool UtilityMenuShows(std::string_view text) {
    backend_->Type("u");
    Wait(100);
    Esc();
    Esc();
    EXPECT_TRUE(mailer_->RunKey('/'));
    return SeenShows(text);
  }
  /// The notify flag as a fresh start-up finds it.
  bool StartUpNotifies() {
    config::Configuration fresh;
    config::UserIdentity id{"JO", "1A", "Jo Smith"};
    EXPECT_EQ(config::SetConfigurationDefaults(fresh, env_, id, {}), std::nullopt);
    return fresh.notify;
  }
};

TEST_F(MenuMailerTest, SlashOrTheRightButtonThenF3EndsTheProgramLikeF3) {
  for (int opener : {int{'/'}, k::kRightClick}) {
    SCOPED_TRACE(opener);
    StartSeeing();
    Ext(k::kF3);
    EXPECT_FALSE(mailer_->RunKey(opener)) << "the quit key";
    EXPECT_TRUE(backend_->ScriptDone());
    mailer_.reset();
  }
}

TEST_F(MenuMailerTest, EscLeavesTheListAsItWasWithNoCommand) {
  WriteFile(mailbox(), Message("a") + Message("b"));
  StartSeeing();
  const console::Screen before = console_->screen();
  const ListPosition position = mailer_->position();
  backend_->Type("u");
  Ext(k::kDown);
  Esc();  // back to the main menu
  Wait(100);
  Esc();  // out
  EXPECT_TRUE(mailer_->RunKey('/'));
  EXPECT_TRUE(SeenShows(" Main Menu ")) << "the first Esc went back to the main menu";
  EXPECT_FALSE(SeenShows(" Utility Menu "));
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Row(row), [&] {
      std::string text;
      for (int col = 0; col < 80; ++col) text += static_cast<char>(before.Get(col, row - 1).ch);
      return text;
    }());
  }
  EXPECT_EQ(mailer_->position().current, position.current);
  EXPECT_FALSE(mailer_->changes_pending());
}

TEST_F(MenuMailerTest, NeverNotifyThenReopeningShowsNoAndStartUpSeesIt) {
  StartSeeing();
  ASSERT_TRUE(UtilityMenuShows("Notify new mail?  Yes"));
  backend_->Type("unn");  // Utilities, Notify new mail?, Never notify
  EXPECT_TRUE(mailer_->RunKey('/'));
  EXPECT_FALSE(config_.notify);
  // The marker is where start-up looks: under the mail root.
  EXPECT_TRUE(std::filesystem::exists(NotifyOff()));
  EXPECT_EQ(ReadFile(NotifyOff()), "");
  EXPECT_FALSE(StartUpNotifies());
  EXPECT_TRUE(UtilityMenuShows("Notify new mail?   No"));

  backend_->Type("una");  // Always notify
  EXPECT_TRUE(mailer_->RunKey('/'));
  EXPECT_TRUE(config_.notify);
  EXPECT_FALSE(std::filesystem::exists(NotifyOff()));
  EXPECT_TRUE(StartUpNotifies());
  EXPECT_TRUE(UtilityMenuShows("Notify new mail?  Yes"));
  // Always notify without a marker changes nothing.
  backend_->Type("una");
  EXPECT_TRUE(mailer_->RunKey('/'));
  EXPECT_TRUE(config_.notify);
}

TEST_F(MenuMailerTest, NeverNotifyLeavesAFileOrLinkAlreadyThereUntouched) {
  const std::filesystem::path target = dir_ / "elsewhere.txt";
  WriteFile(target, "keep me");
  ASSERT_EQ(::symlink(target.c_str(), NotifyOff().c_str()), 0);
  StartSeeing();
  EXPECT_FALSE(config_.notify) << "start-up finds the marker";
  backend_->Type("unn");
  EXPECT_TRUE(mailer_->RunKey('/'));
  EXPECT_FALSE(config_.notify);
  EXPECT_EQ(ReadFile(target), "keep me");
  EXPECT_TRUE(std::filesystem::is_symlink(NotifyOff()));
}

TEST_F(MenuMailerTest, AMonitorTypeIsSavedAndTheWholeScreenRedrawnInItsPalette) {
  WriteFile(mailbox(), Message("a"));
  StartSeeing();
  ASSERT_TRUE(mailer_->ColorDisplay());
  struct Case {
    const char* letter;
    const char* line;
    bool color;
  };
  const Case cases[] = {
      {"b", "Color:     No  (Displayed in Black&White)", false},
      {"c", "Color:     Yes (Displayed in color)", true},
      {"b", "Color:     No  (Displayed in Black&White)", false},
      {"a", "Color:     AutoDetect if color monitor is present", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    backend_->Type("u\r");  // Utilities, Type of Monitor? (under the bar)
    backend_->Type(c.letter);
    EXPECT_TRUE(mailer_->RunKey('/'));
    EXPECT_NE(ReadFile(mail_dir() / "MAILER.CFG").find(std::string(c.line) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(mailer_->ColorDisplay(), c.color);
    const screen::Palette& p = c.color ? screen::kColorPalette : screen::kMonoPalette;
    EXPECT_EQ(CellAt(1, 1).attr, p.highlight.Attr()) << "the frame anew";
    EXPECT_EQ(CellAt(5, 5).attr, p.highlight.Attr());
    EXPECT_EQ(CellAt(3, 7).attr, p.status.Attr()) << "the list anew";
  }
}

TEST_F(MenuMailerTest, ColourMonitorOnABlackAndWhiteAdapterSavesYesButStaysBlackAndWhite) {
  colors_ = false;
  StartSeeing();
  backend_->Type("u\rc");
  EXPECT_TRUE(mailer_->RunKey('/'));
  EXPECT_NE(ReadFile(mail_dir() / "MAILER.CFG").find("Color:     Yes (Displayed in color)\r\n"),
            std::string::npos);
  EXPECT_FALSE(mailer_->ColorDisplay());
  EXPECT_EQ(CellAt(1, 1).attr, screen::kMonoPalette.highlight.Attr());
}

TEST_F(MenuMailerTest, NoNewMailIsReadInWhileTheMenuIsOpen) {
  WriteFile(mailbox(), Message("a"));
  StartSeeing();
  WriteFile(mailbox(), Message("a") + Message("b"));  // delivered meanwhile
  Wait(7000);
  Esc();
  EXPECT_TRUE(mailer_->RunKey('/'));
  EXPECT_EQ(mailer_->index().MessageCount(), 1);
  IdleFor(6);
  EXPECT_EQ(mailer_->index().MessageCount(), 2) << "once it is closed";
}

TEST_F(MenuMailerTest, CreditsFromAltCOrTheMenuUntilAKey) {
  for (bool from_menu : {false, true}) {
    SCOPED_TRACE(from_menu);
    StartSeeing();
    const std::string row9 = Row(9);
    if (from_menu) backend_->Type("uc");
    Wait(100);
    backend_->Type("x");
    EXPECT_TRUE(mailer_->RunKey(from_menu ? '/' : k::AltLetter('C')));
    EXPECT_EQ(Seen(11, 9, 59), "v92.05.06    Pelk - Email for Novell and Wide Area Networks");
    EXPECT_EQ(SeenAt(11, 9).attr, mailer_->palette().box.Attr());
    EXPECT_EQ(SeenAt(73, 12).attr, console::Attr::Of(screen::kDarkGray, screen::kBlack))
        << "shadow";
    EXPECT_EQ(Seen(28, 25, 25), " Press ENTER to continue ");
    EXPECT_TRUE(backend_->ScriptDone());
    EXPECT_EQ(Row(9), row9) << "the screen is back";
    EXPECT_FALSE(mailer_->modal());
    mailer_.reset();
  }
}

}  // namespace
}  // namespace pelk::mail
