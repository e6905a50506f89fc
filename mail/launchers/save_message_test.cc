// Alt-S: the current message, envelope and all, appended to a folder file
// named at "Filename:"; the names that must not be used, and the way out.

#include "mail/launchers/save_message.h"

#include <gtest/gtest.h>

#include "mail/context/command_test_fixture.h"
#include "mailbox/lock_file.h"

namespace pelk::mail {
namespace {

// Tests the Alt-S save through SaveMessage. Each test scripts keystrokes for the "Filename:"
// field, then builds SaveTargets aimed at JO.TMP and JO.MSG in the mail directory and calls
// SaveMessage on a fresh CommandContext. The tests check that a bare name gains .MSG and is
// appended to, and that the offered savename decides whether an empty entry saves. They also check
// that refused names leave a status message and no file, that a held NOTES.LCK is given up after
// 100 pauses, and that an empty mailbox reads no key.
constexpr const char* kMessage = "From ann@pelk.test Wed May  6 09:05:00 1992\r\nSubject: hi\r\n\r\nhello\r\n";

class SaveMessageTest : public testing::ComposeTest {
 protected:
  SaveMessageTest() {
    extract_text_ = kMessage;
    WriteMailFile("JO.MSG", "From ann\n\nthe mailbox\n");
    // Row 23 gets known text so a test can check that the prompt's screen area is put back
    // afterwards.
    tk_->WriteAt(1, 23, 7, 0, "the mailer's row 23");
    // What the rows under the list show whenever a key is waited for.
    tk_->SetIdle([this] {
      row23_ = Text(1, 23, 80);
      row25_ = Text(1, 25, 80);
    });
  }

  SaveTargets Targets() {
    ctx_ = std::make_unique<CommandContext>(Context());
    SaveTargets targets;
    // Records modal_ when the message is extracted; a test expects it set then and cleared once
    // the save ends.
    targets.extract = [this] {
      modal_at_extraction_ = modal_;
      return ctx_->extract_message();
    };
    targets.extract_file = MailDir() / "JO.TMP";
    targets.mailbox = MailDir() / "JO.MSG";
    targets.envelope_line = "From JO@pelk.test Wednesday May 6, 1992 9:05:00 a.m.";
    return targets;
  }
  // Types `name` after whatever the field offers, then Enter (or Esc).
  void Save(std::string_view name, bool escape = false) {
    // The keys go into the script before SaveMessage runs, because SaveMessage reads them from
    // that script.
    Keys().Type(name);
    if (escape) Esc(); else Enter();
    SaveTargets targets = Targets();
    SaveMessage(*ctx_, targets);
  }

  std::unique_ptr<CommandContext> ctx_;
  bool modal_at_extraction_ = false;
  std::string row23_, row25_;
};

TEST_F(SaveMessageTest, NotesBecomesNotesMsgAndGrowsWithEverySave) {
  Save("NOTES");
  EXPECT_EQ(MailFile("NOTES.MSG"), kMessage);
  EXPECT_FALSE(MailFileExists("JO.TMP")) << "the extract file goes";
  EXPECT_TRUE(modal_at_extraction_);
  EXPECT_FALSE(modal_);
  EXPECT_EQ(Text(1, 23, 19), "the mailer's row 23");
  // Screen slot 1 must be free again after the save.
  EXPECT_FALSE(tk_->SlotUsed(1));

  Save("notes");
  EXPECT_EQ(MailFile("NOTES.MSG"), std::string(kMessage) + kMessage) << "the same file, in any case";
  Save("NOTES.TXT");
  EXPECT_EQ(MailFile("NOTES.TXT"), kMessage) << "a name with a point is used as typed";
}

TEST_F(SaveMessageTest, ThePromptAndWhatEscDoes) {
  struct Case {
    const char* savename;
    bool escape;
    const char* file;  // nullptr: nothing saved
  } cases[] = {
      {"", true, nullptr},
      {"", false, nullptr},
      {"KEEP", true, "KEEP.MSG"},
      {"KEEP", false, "KEEP.MSG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.savename) + (c.escape ? " Esc" : " Enter"));
    config_.savename = c.savename;
    extractions_ = 0;
    Save("", c.escape);
    // One extraction happens exactly when a file is written.
    EXPECT_EQ(extractions_, c.file ? 1 : 0);
    if (c.file) {
      EXPECT_EQ(MailFile(c.file), kMessage);
    }
    // Removing the file lets the next case compare against a single copy rather than an appended
    // one.
    std::filesystem::remove(MailDir() / "KEEP.MSG");
  }
  // The prompt, while the field waits.
  config_.savename = "";
  // The pause lets the idle hook capture the prompt and the row-25 hint while the field waits.
  Keys().Wait(std::chrono::milliseconds(1));
  Save("", true);
  EXPECT_EQ(row23_.substr(2, 9), "Filename:");
  EXPECT_EQ(row25_.substr(17, 45), " Enter Filename, or just hit ENTER to cancel ");
}

TEST_F(SaveMessageTest, NamesThatCannotBeUsedAreToldAndNothingIsSaved) {
  tree_.Write("elsewhere", "not mine\n");
  std::filesystem::create_symlink(tree_.root() / "elsewhere", MailDir() / "LINKED.MSG");
  struct Case {
    const char* typed;
    const char* told;
  } cases[] = {
      {"JO.TMP", " Not saved: JO.TMP is the file the message is read from "},
      {"jo.msg", " Not saved: jo.msg is the file the message is read from "},
      {"Q:\\X", " Cannot save to Q:\\X.MSG: Invalid drive number "},
      {"NOWHERE\\X.MSG", " Cannot save to NOWHERE\\X.MSG: Path not found "},
      {"LINKED", " Cannot save to LINKED.MSG: a link stands at that name "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Keys().Type(c.typed);
    // After Enter, the space key dismisses the refusal message, so ScriptDone shows every scripted
    // key was used.
    Enter().Wait(std::chrono::milliseconds(1)).Key(0x39, ' ');  // the key ends the outcome
    SaveTargets targets = Targets();
    SaveMessage(*ctx_, targets);
    EXPECT_NE(row25_.find(c.told), std::string::npos) << row25_;
    // A refused name leaves the mailbox untouched.
    EXPECT_EQ(MailFile("JO.MSG"), "From ann\n\nthe mailbox\n");
    EXPECT_FALSE(MailFileExists("JO.TMP"));
    EXPECT_TRUE(Keys().ScriptDone());
  }
  EXPECT_EQ(tree_.Read("elsewhere"), "not mine\n");
}

TEST_F(SaveMessageTest, AFolderKeptBusyIsGivenUpAfterItsBound) {
  LockFile other(MailDir() / "NOTES.LCK");
  // TryLock(false) takes the lock without taking it over, so NOTES.LCK stays held for the whole
  // save.
  ASSERT_EQ(other.TryLock(false), LockFile::Attempt::kTaken);
  Keys().Type("NOTES");
  Enter().Wait(std::chrono::milliseconds(1)).Key(0x39, ' ');
  SaveTargets targets = Targets();
  int pauses = 0;
  targets.busy_pause = [&] { ++pauses; };
  SaveMessage(*ctx_, targets);
  // One pause is made per busy look, and the save gives up after the 100th.
  EXPECT_EQ(pauses, 100);
  EXPECT_FALSE(MailFileExists("NOTES.MSG"));
  EXPECT_NE(row25_.find(" NOTES.MSG is in use by another program: not saved "), std::string::npos)
      << row25_;
}

TEST_F(SaveMessageTest, AnEmptyMailboxHasNothingToSave) {
  // With no messages, SaveMessage returns before reading a key or extracting anything.
  message_count_ = 0;
  SaveTargets targets = Targets();
  SaveMessage(*ctx_, targets);  // no key is read
  EXPECT_EQ(extractions_, 0);
  EXPECT_FALSE(tk_->SlotUsed(1));
}

}  // namespace
}  // namespace pelk::mail
