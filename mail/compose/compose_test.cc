/*
 * Tests composing. Plain functions come first: the editor argument and command tail, the answers
 * to "OK to send ?" and reply subjects. Then whole new, forward and reply runs are driven by
 * queued keys. ComposeFlowTest swaps the editor start for a launcher that notes the modal flag and
 * copies the compose file at that moment. It then runs the command and checks the mail directory's
 * files and the screen text left behind. Each script must answer every question the run reaches,
 * since a key read past its end fails the test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "mail/compose/compose_confirm.h"
#include "mail/compose/compose_file.h"
#include "mail/compose/compose_message.h"
#include "mail/compose/reply_message.h"
#include "mail/context/command_test_fixture.h"
#include "namedeck/address_book_file.h"

namespace pelk::mail::testing {
namespace {

using namespace std::chrono_literals;

// The line of 78 '=' that the expected compose files show between the header and the body.
const std::string kSep(78, '=');

// Going by the cases, an editor whose program is dr gets -n and one named emacs or empelk gets -G,
// with any path, extension, case or trailing arguments. The number is the given line plus one: 7
// gives -n8 and 0 gives -n1. Any other program, drawit included, and an empty name get no
// argument.
TEST(ComposeEditor, ArgumentForTheKnownEditors) {
  struct Case {
    const char* edit;
    int line;
    const char* want;
  } cases[] = {
      {"Z:\\PELK\\DR.EXE", 0, "-n1"},      // no empty line at all
      {"c:\\pelk\\dr.exe /x", 7, "-n8"},
      {"\\PELK\\dr", 7, "-n8"},            // the Linux program of the same name
      {"dr", 3, "-n4"},
      {"C:\\UTIL\\EMACS.EXE", 7, "-G8"},
      {"empelk.exe", 1, "-G2"},
      {"vi", 7, ""},
      {"\\bin\\drawit", 7, ""},
      {"", 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    EXPECT_EQ(EditorArgument(c.edit, c.line), c.want);
  }
  // The tail is "/C ", the editor, the file and a blank, then the argument, so an empty argument
  // still leaves the trailing blank.
  EXPECT_EQ(EditorCommandTail("vi", "/v/JO.NEW", ""), "/C vi /v/JO.NEW ");
}

// The first letter decides, lower case read as upper. An empty field is Y, and a letter outside
// the known answers comes back uppercased (x gives X).
TEST(ComposeConfirm, Answers) {
  struct Case {
    const char* field;
    char want;
  } cases[] = {{"Y", 'Y'}, {"", 'Y'}, {"n", 'N'}, {"p", 'P'}, {"e", 'E'}, {"x", 'X'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(ConfirmAnswer(c.field), c.want);
  }
}

// Only the exact "Re:" is found, anywhere in the subject. "RE:" and "re:" get the prefix, "Fwd:
// Re:" gets none, and an empty subject becomes "Re: ".
TEST(ComposeReply, Subjects) {
  struct Case {
    const char* subject;
    const char* want;
  } cases[] = {
      {"Re: lunch", "Re: lunch"},
      {"RE: lunch", "Re: RE: lunch"},
      {"Fwd: Re: lunch", "Fwd: Re: lunch"},
      {"re: lunch", "Re: re: lunch"},
      {"", "Re: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    EXPECT_EQ(ReplySubject(c.subject), c.want);
  }
}

// Records the modal flag whenever the editor starts.
class EditorLauncher : public dos::FakeLauncher {
 public:
  std::function<void()> on_run;
  dos::Result<int> RunCommandInterpreter(std::string_view tail) override {
    // Runs before the fake launcher records the call, so the hook sees the state the editor would
    // start with.
    if (on_run) on_run();
    return FakeLauncher::RunCommandInterpreter(tail);
  }
};

class ComposeFlowTest : public ComposeTest {
 protected:
  // The dr editor makes the line argument visible in the tail. The current subject carries blanks
  // on both sides, so the forward test can show they are not offered.
  ComposeFlowTest() {
    dos::SetLauncher(&editor_);
    editor_.on_run = [this] {
      modal_while_editing_ = modal_;
      seen_ = MailFile("JO.NEW");
    };
    config_.edit = "\\PELK\\dr";
    current_subject_ = "  lunch on friday" + std::string(63, ' ');
  }
  void Compose(ComposeMode mode) {
    backend_->Wait(1h);  // a key read after the script ends fails the test
    (void)tk_->SaveScreen(kCommandSlot);
    CommandContext ctx = Context();
    // A reply has no prompts, so its script starts at "OK to send ?".
    if (mode == ComposeMode::kReply) {
      ReplyToMessage(ctx);
    } else {
      ComposeMessage(ctx, mode);
    }
  }
  std::string Tail(std::size_t i) const {
    return i < editor_.calls().size() ? editor_.calls()[i].tail : "<none>";
  }
  std::string HostNew() const { return (MailDir() / "JO.NEW").string(); }
  /// What a user does in the editor to the To: line of a message to ann:
  /// deletes it, or puts it back before the separator.
  void SetAnnToLine(bool present) {
    const std::string to = "To: <ann@pelk.test>\r\n";
    std::string text = MailFile("JO.NEW");
    if (present) {
      // Put back just before the separator line, where the header ends.
      text.insert(text.find("====="), to);
    } else {
      text.erase(text.find(to), to.size());
    }
    WriteMailFile("JO.NEW", text);
  }

  EditorLauncher editor_;
  bool modal_while_editing_ = false;
  std::string seen_;  // the compose file as the editor got it
};

TEST_F(ComposeFlowTest, NewMessageFileLayoutAndSending) {
  WriteMailFile("sig.txt", "-- \r\nJo, room 12\r\n");
  config_.signature = "Z:\\MAIL\\1A\\sig.txt";
  config_.comment = "Sent with Pelk";
  config_.reply = "jo@home.test";
  Keys().Type(" ann, bob@far.test ");
  Enter().Type("Hello  ");
  Enter();
  Enter();  // OK to send ? Y
  Compose(ComposeMode::kNew);
  EXPECT_EQ(seen_,
            "Date: Wed, 6 May 92 09:05:00 EST\r\n"
            "From: \"Jo Smith\" <JO@pelk.test>\r\n"
            "To: <ann@pelk.test>,\r\n"
            "    bob@far.test\r\n"
            "Reply-to: jo@home.test\r\n"
            "Subject: Hello\r\n"
            "Comments: Sent with Pelk\r\n" +
                kSep + "\r\n\r\n\r\n\r\n\r\n-- \r\nJo, room 12\r\n");
  EXPECT_EQ(Tail(0), "/C \\PELK\\dr " + HostNew() + " -n10");
  EXPECT_TRUE(modal_while_editing_);
  EXPECT_FALSE(modal_);
  // Two destinations give two queue jobs, 1.wrk and 2.wrk, and the sequence file ends at 2.
  EXPECT_EQ(MailFile("SEQUENCE.SEQ"), "2\r\n");
  EXPECT_TRUE(MailFileExists("1.wrk") && MailFileExists("2.wrk"));
  EXPECT_FALSE(MailFileExists("JO.NEW"));
  EXPECT_FALSE(MailFileExists("JO.TO1"));
  EXPECT_EQ(Text(3, 23, 29), "Mailing to ANN  BOB@FAR.TEST ");
  EXPECT_EQ(Text(3, 24, 12), "OK to send ?");
}

// A 50-row mailer whose terminal was made smaller while the editor ran:
// "OK to send ?", which Enter answers, stands on a row the terminal shows.
TEST_F(ComposeFlowTest, OkToSendStandsOnTheTerminalMadeSmallerInTheEditor) {
  // Replaces the fixture's 25-row console and toolkit with 50-row ones before any key is read.
  auto backend = std::make_unique<console::HeadlessBackend>(console::Size{80, 50});
  backend_ = backend.get();
  console_ = std::make_unique<console::Console>(std::move(backend), 80, 50);
  tk_ = std::make_unique<toolkit::Toolkit>(*console_);
  // The resize happens while the console is suspended, as when the editor has the terminal.
  editor_.on_run = [this] {
    console_->Suspend();
    backend_->ResizeWhileAway({80, 25});
    console_->Resume();
  };
  Keys().Type("ann");
  Enter().Type("Hello");
  // The snapshot is taken when the next key is wanted, which is at "OK to send ?".
  Enter().Snapshot();
  Enter();  // OK to send ? Y
  Compose(ComposeMode::kNew);
  ASSERT_EQ(backend_->Snapshots().size(), 1u);
  const console::Screen& asked = backend_->Snapshots()[0];
  ASSERT_EQ(asked.Rows(), 25);
  std::string row24;
  // Zero-based column 2 and row 23, the second row from the bottom of the 25 the terminal now has.
  for (int col = 2; col < 14; ++col) row24 += static_cast<char>(asked.Get(col, 23).ch);
  EXPECT_EQ(row24, "OK to send ?");
}

// Blanks only: no compose file and no editor, the destination file JO.TO1 is left empty, both
// prompts stay on the bottom rows and the modal flag is clear again.
TEST_F(ComposeFlowTest, EmptyDestinationCancels) {
  Keys().Type("   ");
  Enter();
  Compose(ComposeMode::kNew);
  EXPECT_FALSE(MailFileExists("JO.NEW"));
  EXPECT_EQ(MailFile("JO.TO1"), "");
  EXPECT_TRUE(editor_.calls().empty());
  EXPECT_EQ(Text(3, 23, 8), "     To:");
  EXPECT_EQ(Text(3, 24, 8), "Subject:");
  EXPECT_FALSE(modal_);
}

// Commas turn into blanks, so " , ," holds no address and ends like blanks.
TEST_F(ComposeFlowTest, OnlyCommasCancelLikeAnEmptyDestination) {
  Keys().Type(" , ,");
  Enter();
  Compose(ComposeMode::kNew);
  EXPECT_FALSE(MailFileExists("JO.NEW"));
  EXPECT_TRUE(editor_.calls().empty());
  EXPECT_FALSE(modal_);
}

// Answering n removes the compose file and its .bak, takes no sequence number and queues nothing.
TEST_F(ComposeFlowTest, NoDiscardsWithoutAJobNumber) {
  WriteMailFile("JO.bak", "old");
  Keys().Type("ann");
  Enter();
  Enter();
  Keys().Type("n");
  Enter();
  Compose(ComposeMode::kNew);
  EXPECT_FALSE(MailFileExists("JO.NEW"));
  EXPECT_FALSE(MailFileExists("JO.bak"));
  EXPECT_FALSE(MailFileExists("SEQUENCE.SEQ"));
  EXPECT_FALSE(MailFileExists("1.wrk"));
}

// p prints and asks again, an unknown letter asks again, e runs the editor a second time, and Esc
// answers as Y does.
TEST_F(ComposeFlowTest, PrintAndOtherAnswersAskAgainEditEditsAgainEscSends) {
  Keys().Type("ann");
  Enter();
  Enter();
  Keys().Type("p");
  Enter();  // prints, asks again
  Keys().Type("x");
  Enter();  // asks again
  Keys().Type("e");
  Enter();  // edits again
  Esc();    // sends
  Compose(ComposeMode::kNew);
  EXPECT_EQ(editor_.calls().size(), 2u);
  // A printout begins with a line holding one blank, then the header.
  EXPECT_EQ(Printout().substr(0, 9), " \r\nDate: ");
  EXPECT_EQ(MailFile("SEQUENCE.SEQ"), "1\r\n");
  EXPECT_FALSE(MailFileExists("JO.NEW"));
}

TEST_F(ComposeFlowTest, AMessageWhoseToLinesWereDeletedIsKeptAndAskedAboutAgain) {
  int runs = 0;
  // The first editor run deletes ann's To: line and the second puts it back.
  editor_.on_run = [this, &runs] { SetAnnToLine(++runs > 1); };
  Keys().Type("ann");
  Enter();
  Enter();
  Enter();  // Y: nobody to send to, so it asks again
  Keys().Type("e");
  Enter();  // edits again
  Enter();  // Y: sends
  Compose(ComposeMode::kNew);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(MailFile("SEQUENCE.SEQ"), "1\r\n");
  EXPECT_TRUE(MailFileExists("1.wrk"));
  EXPECT_FALSE(MailFileExists("JO.NEW"));
}

// With no recipients, Y shows the reason on row 23 and asks again; n then discards without taking
// a job.
TEST_F(ComposeFlowTest, AMessageWithoutRecipientsShowsWhyAndNoThrowsItAway) {
  editor_.on_run = [this] { SetAnnToLine(false); };
  Keys().Type("ann");
  Enter();
  Enter();
  Enter();  // Y: nobody to send to
  Keys().Type("n");
  Enter();  // throws it away
  Compose(ComposeMode::kNew);
  EXPECT_EQ(Text(3, 23, 30), "No recipients in the message: ");
  EXPECT_FALSE(MailFileExists("JO.NEW"));
  EXPECT_FALSE(MailFileExists("SEQUENCE.SEQ"));
  EXPECT_EQ(editor_.calls().size(), 1u);
}

// A quoted name with an angle address goes into To: unchanged, and a subject of blanks only gives
// "Subject:" with nothing after it.
TEST_F(ComposeFlowTest, QuotedDestinationIsWrittenAsTyped) {
  WriteMailFile("sig.txt", "");
  Keys().Type("\"Ann Lee\" <ann@far.test>");
  Enter();
  Keys().Type("   ");
  Enter();
  Keys().Type("n");
  Enter();
  Compose(ComposeMode::kNew);
  EXPECT_NE(seen_.find("\r\nTo: \"Ann Lee\" <ann@far.test>\r\n"), std::string::npos);
  EXPECT_NE(seen_.find("\r\nSubject:\r\n"), std::string::npos);  // only blanks typed
}

TEST_F(ComposeFlowTest, AliasesExpandIntoTheToBlock) {
  // An alias file entry: its name on one line, then its members on indented lines.
  tree_.Write("pelk/alias", "team\r\n  ann\r\n  bob@far.test\r\n");
  Keys().Type("team,cy");
  Enter();
  Enter();
  Keys().Type("n");
  Enter();
  Compose(ComposeMode::kNew);
  // team becomes its two members in order, then cy resolves like a bare name.
  EXPECT_NE(seen_.find("\r\nTo: <ann@pelk.test>,\r\n    bob@far.test,\r\n    <cy@pelk.test>\r\n"),
            std::string::npos)
      << seen_;
}

TEST_F(ComposeFlowTest, AddressBookAndAliasesMakeTheToBlock) {
  // An address book entry as the file holds it: the record line, then the mailbox on its own line,
  // after the file's version line.
  auto pair = [](const char* name, const char* nick, const char* mailbox) {
    namedeck::AddressEntry entry;
    entry.real_name = name;
    entry.nickname = nick;
    entry.mailbox = mailbox;
    return namedeck::RecordLine(entry) + "\r\n" + mailbox + "\r\n";
  };
  WriteMailFile("namedeck.dat",
                "v3\r\n" + pair("Bob Stone", "bobby", "bob@far.test") + pair("Desk", "desk", "help"));
  tree_.Write("pelk/alias", "team cy@x.test\r\n");
  // Blanks separate destinations as commas do. BOBBY finds the nickname bobby, desk's mailbox help
  // gets the local domain, and team is a one-line alias.
  Keys().Type("BOBBY, desk team,ann");
  Enter();
  Enter();
  Keys().Type("n");
  Enter();
  Compose(ComposeMode::kNew);
  EXPECT_NE(seen_.find("\r\nTo: \"Bob Stone\" <bob@far.test>,\r\n"
                       "    \"Desk\" <help@pelk.test>,\r\n"
                       "    cy@x.test,\r\n"
                       "    \"Ann Lee\" <ann@pelk.test>\r\n==="),
            std::string::npos)
      << seen_;
}

// With the gateway forced, From uses the gateway user and host, and the empty gateway real name
// leaves two blanks after "From:". Reply-to takes the gateway reply address instead of the
// ordinary one.
TEST_F(ComposeFlowTest, GatewayIdentityInTheHeaderAndTheGatewayLine) {
  config_.gw_force = "Y";
  config_.gw_realname = "";
  config_.gw_user = "jsmith";
  config_.gw_host = "gw.test";
  config_.gw_gate = "UUCP";
  config_.reply = "never@used.test";
  config_.gw_reply = "jsmith@gw.test";
  Keys().Type("bob@far.test");
  Enter();
  Enter();
  Keys().Type("n");
  Enter();
  Compose(ComposeMode::kNew);
  EXPECT_NE(seen_.find("\r\nFrom:  <jsmith@gw.test>\r\nTo: bob@far.test\r\n"
                       "Reply-to: jsmith@gw.test\r\n"),
            std::string::npos)
      << seen_;
  // The gateway's name is shown on row 22.
  EXPECT_EQ(Text(33, 22, 15), " GATEWAY: UUCP ");
}

// Without a real name the From: line keeps the blank the name would follow, then the address.
TEST_F(ComposeFlowTest, FromLineWithoutRealName) {
  config_.realname = "";
  Keys().Type("bob@far.test");
  Enter();
  Enter();
  Keys().Type("n");
  Enter();
  Compose(ComposeMode::kNew);
  EXPECT_NE(seen_.find("\r\nFrom:  <JO@pelk.test>\r\n"), std::string::npos) << seen_;
}

// When quoted below, this message loses both status lines, the header's and the one in the text.
constexpr std::string_view kOriginal =
    "From: Bob <bob@far.test>\r\n"
    "Reply-To: desk@far.test\r\n"
    "Status: RO\r\n"
    "Subject: lunch on friday\r\n"
    "\r\n"
    "status: r in the text goes too\r\n"
    "See you.\r\n";

// The reply address loses its outer blanks. "RE:" is not "Re:", so the subject gets the prefix.
TEST_F(ComposeFlowTest, ReplyGoesToTheReplyAddressWithTheQuote) {
  extract_text_ = kOriginal;
  reply_address_ = "  \"Desk\" <desk@far.test> ";
  current_subject_ = "RE: lunch";
  Keys().Type("n");
  Enter();
  Compose(ComposeMode::kReply);
  EXPECT_EQ(seen_,
            "Date: Wed, 6 May 92 09:05:00 EST\r\n"
            "From: \"Jo Smith\" <JO@pelk.test>\r\n"
            "To: \"Desk\" <desk@far.test>\r\n"
            "Subject: Re: RE: lunch\r\n" +
                kSep +
                "\r\n\r\n\r\n\r\n"
                "> From: Bob <bob@far.test>\r\n"
                "> Reply-To: desk@far.test\r\n"
                "> Subject: lunch on friday\r\n"
                "> \r\n"
                "> See you.\r\n"
                "\r\n\r\n");
  EXPECT_EQ(Tail(0), "/C \\PELK\\dr " + HostNew() + " -n7");
  EXPECT_FALSE(MailFileExists("JO.TMP"));
  EXPECT_TRUE(modal_while_editing_);
  EXPECT_EQ(Text(3, 23, 33), "Mailing to \"DESK\" <DESK@FAR.TEST>");
}

// "Re: " for an empty subject ends in a blank, which the header line drops.
TEST_F(ComposeFlowTest, EmptySubjectReplyEndsInReColon) {
  extract_text_ = "x\r\n";
  reply_address_ = "bob@far.test";
  current_subject_ = "";
  Keys().Type("n");
  Enter();
  Compose(ComposeMode::kReply);
  EXPECT_NE(seen_.find("\r\nSubject: Re:\r\n"), std::string::npos) << seen_;
}

// One extraction gives the quote. The subject prompt offers the current subject without its
// padding, and Enter takes it.
TEST_F(ComposeFlowTest, ForwardKeepsTheSubjectAndQuotes) {
  extract_text_ = kOriginal;
  Keys().Type("cy@far.test");
  Enter();
  Enter();  // the subject as offered
  Keys().Type("n");
  Enter();
  Compose(ComposeMode::kForward);
  EXPECT_EQ(extractions_, 1);
  EXPECT_NE(seen_.find("\r\nTo: cy@far.test\r\nSubject: lunch on friday\r\n" + kSep +
                       "\r\n\r\n\r\n\r\n> From: Bob <bob@far.test>\r\n"),
            std::string::npos)
      << seen_;
  EXPECT_FALSE(MailFileExists("JO.TMP"));
}

// The launcher cannot start the shell: the box waits for one key, then the composition still
// reaches "OK to send ?".
TEST_F(ComposeFlowTest, AnEditorThatCannotStartShowsTheShellErrorAndStillAsks) {
  editor_.set_result(dos::Status(dos::kFileNotFound));
  Keys().Type("ann");
  Enter();
  Enter();
  Enter();  // the shell-error box's key
  Keys().Type("n");
  Enter();
  Compose(ComposeMode::kNew);
  EXPECT_EQ(editor_.calls().size(), 1u);
  EXPECT_FALSE(MailFileExists("JO.NEW"));
}

// From the cases: exit 127 gives error 2 with the command's first word, and 126 gives error 5 with
// the whole command. A launcher failure gives its own code, and no editor set gives error 2
// without any start. Any other exit code belongs to the editor and shows no box.
TEST_F(ComposeFlowTest, AnEditorTheInterpreterCannotRunIsNamedBeforeOkToSend) {
  struct Case {
    const char* what;
    const char* edit;
    dos::Result<int> result;  // what the command interpreter reports
    const char* error;        // the box's number line; nullptr: no box
    const char* name;
    std::size_t starts;       // editor starts asked for
  } cases[] = {
      {"not found", "nosuched -x", 127, "SHELL ERROR #2", " nosuched ", 1},
      {"found, cannot run", "/home/jo/notes.txt", 126, "SHELL ERROR #5", " /home/jo/notes.txt ", 1},
      {"no start at all", "\\PELK\\dr", dos::Status(dos::kPathNotFound), "SHELL ERROR #3",
       " \\PELK\\dr ", 1},
      {"no editor set", "", 0, "SHELL ERROR #2", " Editor: not set ", 0},
      {"ran and failed: its own business", "vi", 1, nullptr, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    editor_.set_result(c.result);
    // Calls accumulate over the cases on one launcher, so each case counts from its own start.
    const std::size_t before = editor_.calls().size();
    config_.edit = c.edit;
    Keys().Type("ann");
    Enter();
    Enter();
    // Taken when the next key is wanted: at the error box if there is one, else already at the
    // question.
    Keys().Snapshot();
    if (c.error) Enter();  // the box's key
    Keys().Snapshot().Type("n");
    Enter();
    // As Compose, without its closing wait, which would stand before the
    // next case's keys.
    (void)tk_->SaveScreen(kCommandSlot);
    CommandContext ctx = Context();
    ComposeMessage(ctx, ComposeMode::kNew);
    EXPECT_EQ(editor_.calls().size() - before, c.starts);
    const std::vector<console::Screen>& shown = Keys().Snapshots();
    ASSERT_GE(shown.size(), 2u);
    // With a box, the second-last snapshot shows the box before the question is asked.
    const console::Screen& first = shown[shown.size() - 2];
    const console::Screen& asked = shown.back();
    auto text = [](const console::Screen& s, int col, int row, int length) {
      std::string out;
      for (int i = 0; i < length; ++i) out += static_cast<char>(s.Get(col - 1 + i, row - 1).ch);
      return out;
    };
    if (c.error) {
      EXPECT_NE(text(first, 25, 18, 31).find(c.error), std::string::npos) << text(first, 25, 18, 31);
      EXPECT_NE(text(first, 25, 19, 31).find(c.name), std::string::npos) << text(first, 25, 19, 31);
      EXPECT_EQ(text(first, 3, 24, 12).find("OK to send"), std::string::npos) << "not yet asked";
    }
    EXPECT_EQ(text(asked, 3, 24, 12), "OK to send ?");
    EXPECT_EQ(text(asked, 25, 18, 31).find("SHELL ERROR"), std::string::npos);
    EXPECT_FALSE(MailFileExists("JO.NEW"));
  }
}

}  // namespace
}  // namespace pelk::mail::testing
