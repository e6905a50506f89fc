/*
 * Tests the pelk::config reader and writer through their public functions: word taking and number
 * parsing, defaults set before any file, file lines read over those defaults, identity forcing,
 * paths built from the environment, and the written layout. Read runs a file's lines through the
 * loading order, and Started and ReadFresh begin from defaults for one fixed identity. Many checks
 * compare Dump texts, so a mismatch names its key. The writing tests also feed
 * ConfigurationFileLines back into Read to show that every written value, and any kept gateway
 * lines, read back the same.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/take_words.h"

namespace pelk::config {
namespace {

// Every value of the record as KEY=value lines, so a mismatch shows which.
std::string Dump(const Configuration& c) {
  // Lists the derived mail_mode, line_mode and filter_on instead of the MAILMODE, LINEMODE and
  // FILTER texts, and adds the mailbox and display names. Comparing two dumps therefore checks
  // those derived values and ignores the raw texts.
  std::string out;
  auto add = [&](std::string_view key, std::string_view value) {
    out.append(key).append("=").append(value).append("\n");
  };
  add("USER", c.user.view()); add("HOST", c.host.view()); add("EDIT", c.edit.view());
  add("VIEW", c.view.view()); add("REPLY", c.reply.view()); add("COMMENT", c.comment.view());
  add("SIGNATURE", c.signature.view()); add("MAILFILE", c.mailfile.view());
  add("COLOR", c.color.view()); add("MAILMODE", std::to_string(c.mail_mode));
  add("FILTER", c.filter_on ? "on" : "off"); add("REALNAME", c.realname.view());
  add("LINEMODE", std::to_string(c.line_mode)); add("TIMEZONE", c.timezone.view());
  add("PRINTER", c.printer.view()); add("DIRMASK", c.dirmask.view());
  add("EGAMODE", c.egamode.view()); add("GW-USER", c.gw_user.view());
  add("GW-HOST", c.gw_host.view()); add("GW-GATE", c.gw_gate.view());
  add("GW-FORCE", c.gw_force.view()); add("GW-REALNAME", c.gw_realname.view());
  add("GW-REPLY", c.gw_reply.view()); add("KEEPOUTFILE", c.keepoutfile.view());
  add("KEEPOUTMAIL", c.keepoutmail.view()); add("SAVENAME", c.savename.view());
  add("UPDATE", c.update.view()); add("EJECT", c.eject.view());
  add("NETCHECK", c.netcheck.view()); add("DIAL", c.dial.view());
  add("COMPORT", std::to_string(c.comport)); add("INTERVAL", std::to_string(c.interval));
  for (int n = 1; n <= kAddOnSlots; ++n) {
    const AddOnEntry& a = c.add_ons[n - 1];
    // One line per slot with the fields joined by '|', so a slot whose fields differ shows as a
    // single differing line.
    add("ADD-ON " + std::to_string(n), a.file.str() + "|" + a.desc.str() + "|" + a.parm.str() +
                                           "|" + a.comp.str() + "|" + std::to_string(a.scan));
  }
  add("MAILBOX", c.mailbox_name); add("DISPLAY", c.display_name);
  return out;
}

// The tests expect user "JSMITH", mailfile "\MAIL\A00001F" and realname "Jane Smith" to come from
// these three fields.
const UserIdentity kJsmith{"JSMITH", "A00001F", "Jane Smith"};

// No program arguments and an empty mail root, so the default mailfile is "\MAIL\A00001F".
Configuration Started(const UserIdentity& identity = kJsmith) {
  Configuration c;
  SetDefaultValues(c, identity, {}, "");
  return c;
}

// What LoadConfiguration does with the lines of a file, without the file.
AfterReading Read(Configuration& c, const std::vector<std::string>& lines) {
  // FinishFileRead runs before DeriveModes, and ForceIdentity runs last. Identity fields set by a
  // file's USER or MAILFILE lines are replaced, as the "USER intruder" case expects.
  for (const std::string& line : lines) ApplyConfigurationLine(c, line);
  AfterReading after = FinishFileRead(c);
  DeriveModes(c);
  ForceIdentity(c);
  return after;
}

// Starts from defaults each time and drops the broadcast-mode result.
Configuration ReadFresh(const std::vector<std::string>& lines) {
  Configuration c = Started();
  Read(c, lines);
  return c;
}

TEST(TakeWords, Table) {
  // first is a 1-based word number and count a cap on words. Only spaces separate words, leading
  // blanks are skipped and blanks between taken words stay. When the text ends before count words,
  // the result runs to its end, trailing blanks included. A zero first or count, or too few words,
  // gives an empty result.
  struct Case {
    std::string_view text;
    int first, count;
    std::string_view want;
  } cases[] = {
      {"USER jsmith", 2, 80, "jsmith"},
      {"Comments:  Message created using Pelk", 2, 80, "Message created using Pelk"},
      {"TIMEZONE EST 5 EDT", 2, 5, "EST 5 EDT"},
      {"TIMEZONE EST 5 EDT  ", 2, 5, "EST 5 EDT  "},  // runs to the end of the text
      {"DIAL ATDT 9,", 2, 1, "ATDT"},
      {"a  b   c d", 2, 2, "b   c"},  // inner blanks kept
      {"  lead words", 1, 1, "lead"},
      {"tab\tis not a separator", 1, 1, "tab\tis"},
      {"one", 2, 1, ""},
      {"one   ", 2, 1, ""},
      {"", 1, 1, ""},
      {"a b", 0, 1, ""},
      {"a b", 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.first) + "," + std::to_string(c.count));
    EXPECT_EQ(TakeWords(c.text, c.first, c.count), c.want);
  }
}

TEST(ParseInt16, Table) {
  struct Case {
    std::string_view text;
    int want;
  } cases[] = {{"5", 5}, {"-3", -3}, {"+7", 7}, {"0", 0}, {"x", 0}, {"5x", 0},
               {"", 0},  {"+", 0},   {"-", 0},  {"+-1", 0}, {"32767", 32767}, {"32768", 0}};
  // "32768" is one past the int16_t maximum and fails rather than wrapping. "+-1" gives 0 because
  // a '-' after the skipped '+' is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInt16(c.text), c.want);
  }
}

TEST(Text, LongerValueIsCutOnAssignment) {
  // Text<N> keeps at most N characters on assignment and Flag keeps one. This is how a written
  // "Yes (Displayed in color)" reads as "Y".
  Text<3> t = "abcdef";
  EXPECT_EQ(t, "abc");
  t = std::string("xy");
  EXPECT_EQ(t, "xy");
  Flag flag;
  flag = "Yes";
  EXPECT_EQ(flag, "Y");
}

TEST(Defaults, ValuesBeforeAnyFile) {
  Configuration c;
  // The arguments are the record, the identity, the program arguments and the mail root, which is
  // stored unchanged in mail_root.
  SetDefaultValues(c, kJsmith, {"prog", "/x"}, "F:\\PELK");
  EXPECT_EQ(c.host, kUserPlaceholderHost);
  EXPECT_EQ(c.realname, "Jane Smith");
  EXPECT_EQ(c.mailfile, "\\MAIL\\A00001F");
  EXPECT_EQ(c.comment, "Message created using the Pelk mailer for Netware");
  EXPECT_EQ(c.dirmask, "*.MSG");
  EXPECT_EQ(c.mail_root, "F:\\PELK");
  EXPECT_FALSE(c.window_mode);
  // The gateway identity is what USER, HOST, REALNAME and REPLY held before
  // the network identity was applied.
  EXPECT_EQ(c.gw_user, "someone");
  EXPECT_EQ(c.gw_host, kFirstPlaceholderHost);
  EXPECT_EQ(c.gw_realname, "John Doe");
  EXPECT_EQ(c.gw_reply, "");
  EXPECT_EQ(c.gw_gate, kGatewayPlaceholderHost);
  EXPECT_EQ(c.gw_force, "N");
  for (int n = 1; n <= kAddOnSlots; ++n) {
    SCOPED_TRACE(n);
    // Slots are numbered from 1, so the default scans run from 232 for slot 1 to 241 for slot 10.
    EXPECT_EQ(c.add_ons[n - 1].scan, 231 + n);
    EXPECT_EQ(c.add_ons[n - 1].comp, "N");
  }
  Configuration nameless;
  // An empty third identity field leaves realname empty.
  SetDefaultValues(nameless, {"BOB", "1", ""}, {}, "");
  EXPECT_EQ(nameless.realname, "");  // IDENTIFICATION unreadable
}

TEST(Defaults, WindowModeSwitchInAnyCase) {
  struct Case {
    std::vector<std::string> args;
    bool want;
  } cases[] = {{{"/w"}, true}, {{"/W"}, true}, {{"/A", "/w", "x"}, true},
               {{"/WX"}, false}, {{"W"}, false}, {{}, false}};
  // Only an argument equal to "/w", in either case and in any position, switches window mode on;
  // "/WX" and "W" do not.
  for (const Case& c : cases) {
    Configuration config;
    SetDefaultValues(config, kJsmith, c.args, "");
    EXPECT_EQ(config.window_mode, c.want) << ::testing::PrintToString(c.args);
  }
}

TEST(Reading, WrittenLabelsReadLikeBareKeys) {
  // Each written label begins with its reader key (Hostname: HOST, Editor: EDIT, DialStrng: DIAL).
  // The explanation after the value is dropped either by a one-word take or by the one-character
  // flag, so both files must give equal dumps.
  const Configuration labelled = ReadFresh({
      "Hostname:  mail.example.org",
      "Reply-to:  jane@example.org",
      "Editor:    dr",
      "Viewer:    less",
      "Comments:  hello there",
      "Color:     Yes (Displayed in color)",
      "DialStrng: ATDT (String required to make your modem dial)",
      "Eject:     Yes (Eject the page after printing a message)",
      "KeepOutMail: Yes (A Copy of outgoing mail will be kept)",
  });
  const Configuration bare = ReadFresh({
      "HOST mail.example.org",
      "REPLY jane@example.org",
      "EDIT dr",
      "VIEW less",
      "COMMENT hello there",
      "COLOR Y",
      "DIAL ATDT",
      "EJECT Y",
      "KEEPOUTMAIL Y",
  });
  EXPECT_EQ(Dump(labelled), Dump(bare));
  EXPECT_EQ(bare.color, "Y");
  EXPECT_EQ(bare.reply, "jane@example.org");
}

// One line read over the defaults, then one value looked at.
TEST(Reading, SingleLineTable) {
  using Get = std::string (*)(const Configuration&);
  // Case sensitivity differs by key. UPDATE and EJECT are upper-cased after reading, NETCHECK and
  // EGAMODE keep "y", COLOR turns "y" and "n" into "A", and FILTER stays on for "n". A line
  // starting with a blank or ';' is ignored.
  struct Case {
    std::string_view line;
    // Returns one field as text, so number, flag and derived fields share one column of expected
    // values.
    Get get;
    std::string_view want;
  } cases[] = {
      {" HOST indented", [](const Configuration& c) { return c.host.str(); }, kUserPlaceholderHost},
      {";HOST comment", [](const Configuration& c) { return c.host.str(); }, kUserPlaceholderHost},
      {"color y", [](const Configuration& c) { return c.color.str(); }, "A"},
      {"COLOR n", [](const Configuration& c) { return c.color.str(); }, "A"},
      {"COLOR No", [](const Configuration& c) { return c.color.str(); }, "N"},
      {"Colour: Y", [](const Configuration& c) { return c.color.str(); }, "Y"},
      {"update y", [](const Configuration& c) { return c.update.str(); }, "Y"},
      {"update n", [](const Configuration& c) { return c.update.str(); }, "N"},
      {"eject yes", [](const Configuration& c) { return c.eject.str(); }, "Y"},
      {"netcheck y", [](const Configuration& c) { return c.netcheck.str(); }, "y"},
      {"TIMEZONE EST 5 EDT", [](const Configuration& c) { return c.timezone.str(); }, "EST 5 EDT"},
      {"DIAL ATDT 9,", [](const Configuration& c) { return c.dial.str(); }, "ATDT"},
      {"INTERVAL 0", [](const Configuration& c) { return std::to_string(c.interval); }, "5"},
      {"INTERVAL x", [](const Configuration& c) { return std::to_string(c.interval); }, "5"},
      {"INTERVAL 12", [](const Configuration& c) { return std::to_string(c.interval); }, "12"},
      {"COMPORT x", [](const Configuration& c) { return std::to_string(c.comport); }, "0"},
      {"ComPort:   2 (Com Port)", [](const Configuration& c) { return std::to_string(c.comport); }, "2"},
      {"MAILMODE 2", [](const Configuration& c) { return std::to_string(c.mail_mode); }, "2"},
      {"MAILMODE 1", [](const Configuration& c) { return std::to_string(c.mail_mode); }, "1"},
      {"MAILMODE x2", [](const Configuration& c) { return std::to_string(c.mail_mode); }, "1"},
      {"LINEMODE 1", [](const Configuration& c) { return std::to_string(c.line_mode); }, "1"},
      {"LINEMODE", [](const Configuration& c) { return std::to_string(c.line_mode); }, "1"},
      {"FILTER n", [](const Configuration& c) { return std::string(c.filter_on ? "on" : "off"); }, "on"},
      {"FILTER No", [](const Configuration& c) { return std::string(c.filter_on ? "on" : "off"); }, "off"},
      {"EGAMODE y", [](const Configuration& c) { return c.egamode.str(); }, "y"},
      {"EGAMode:   Yes (43/50)", [](const Configuration& c) { return c.egamode.str(); }, "Y"},
      {"GW-FORCE yes", [](const Configuration& c) { return c.gw_force.str(); }, "yes"},
      {"GW-FORCE No", [](const Configuration& c) { return c.gw_force.str(); }, "N"},
      {"GW-FORCE Y", [](const Configuration& c) { return c.gw_force.str(); }, "Y"},
      {"KEEPOUTMAIL Yes", [](const Configuration& c) { return c.keepoutmail.str(); }, "Y"},
      {"KEEPOUTFILE C:\\OUT\\KEPT.TXT and more", [](const Configuration& c) { return c.keepoutfile.str(); },
       "C:\\OUT\\KEPT.TXT"},
      {"Realname:  Jane  Q. Smith", [](const Configuration& c) { return c.realname.str(); }, "Jane  Q. Smith"},
      {"USER intruder", [](const Configuration& c) { return c.user.str(); }, "JSMITH"},
      {"MAILFILE \\MAIL\\1", [](const Configuration& c) { return c.mailfile.str(); }, "\\MAIL\\A00001F"},
      {"Username:  intruder", [](const Configuration& c) { return c.mailbox_name; }, "JSMITH.MSG"},
  };
  // Each line goes through the whole reading order. INTERVAL 0 or x ends as 5 and COMPORT x as 0.
  // USER, MAILFILE and Username lines are overridden by the forced identity, which leaves the
  // mailbox as JSMITH.MSG.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.get(ReadFresh({std::string(c.line)})), c.want);
  }
}

TEST(Reading, NetcheckOnlyExactUpperYPollsBroadcasts) {
  Configuration lower = Started();
  // NETCHECK is never upper-cased, and only exactly "Y" asks for broadcast mode 3. The labelled
  // "Yes" line works because the flag keeps just its first character.
  EXPECT_FALSE(Read(lower, {"netcheck y"}).set_broadcast_mode_3);
  Configuration upper = Started();
  EXPECT_TRUE(Read(upper, {"NetCheck:  Yes (Check Novell server)"}).set_broadcast_mode_3);
}

TEST(Reading, LinesAreCutTo255Characters) {
  const std::string name(300, 'n');
  const Configuration c = ReadFresh({"REALNAME " + name});
  // The line is cut to 255 characters before the value is taken, and "REALNAME " uses 9 of them,
  // leaving 246.
  EXPECT_EQ(c.realname.str(), std::string(255 - 9, 'n'));
  Configuration before_force = Started();
  // Applied without Read so that ForceIdentity does not replace the value; the 100-character value
  // is cut to mailfile's 67-character capacity.
  ApplyConfigurationLine(before_force, "MAILFILE " + std::string(100, 'm'));
  EXPECT_EQ(before_force.mailfile.size(), 67u);
}

TEST(Reading, TrailingBackslashOfMailfileIsRemoved) {
  Configuration c = Started();
  // The "Mailfiles:" label matches MAILFILE. Only FinishFileRead runs, since ForceIdentity would
  // replace the value.
  ApplyConfigurationLine(c, "Mailfiles: \\MAIL\\77\\");
  FinishFileRead(c);
  EXPECT_EQ(c.mailfile, "\\MAIL\\77");
}

TEST(Reading, AddOnLines) {
  const Configuration c = ReadFresh({
      "ADD-ON: FILE 3 C:\\TOOLS\\X.EXE /Q",
      "add-on: desc 3 The  X tool",
      "ADD-ON: PARM 3 -v",
      "ADD-ON: COMP 3 Y",
      "ADD-ON: SCAN 3 300",
      "ADD-ON: SCAN 4 x",
      "ADD-ON: FILES 5 long sub-key cut to four",
      "ADD-ON: WHAT 6 ignored",
      "ADD-ON: FILE 0 nowhere",
      "ADD-ON: FILE 11 nowhere",
      "ADD-ON: FILE x nowhere",
  });
  // Slot 3 gets every field and "SCAN 4 x" stores 0. "FILES 5" acts as FILE because the sub-key is
  // cut to four letters. "WHAT 6" changes nothing, and slots 0, 11 and x are out of range.
  const AddOnEntry& three = c.add_ons[2];
  EXPECT_EQ(three.file, "C:\\TOOLS\\X.EXE /Q");
  EXPECT_EQ(three.desc, "The  X tool");  // the value keeps its case
  EXPECT_EQ(three.parm, "-v");
  EXPECT_EQ(three.comp, "Y");
  EXPECT_EQ(three.scan, 300);
  EXPECT_EQ(c.add_ons[3].scan, 0);
  EXPECT_EQ(c.add_ons[4].file, "long sub-key cut to four");
  EXPECT_EQ(c.add_ons[5].file, "");
  Configuration untouched = Started();
  // The comparison record goes through ForceIdentity as Read does, and untouched slots must keep
  // its default scans.
  ForceIdentity(untouched);
  for (int slot : {1, 2, 7, 8, 9, 10}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(c.add_ons[slot - 1].file, "");
    EXPECT_EQ(c.add_ons[slot - 1].scan, untouched.add_ons[slot - 1].scan);
  }
}

TEST(Reading, SecondReadingKeepsValuesItDoesNotMention) {
  Configuration c = Started();
  Read(c, {"ADD-ON: FILE 2 prog", "EDIT vi", "INTERVAL 9", "LINEMODE 1"});
  // A second reading applies over the current values without resetting them. INTERVAL 9 survives
  // because only 0 is replaced by 5.
  Read(c, {"VIEW less"});
  EXPECT_EQ(c.add_ons[1].file, "prog");
  EXPECT_EQ(c.edit, "vi");
  EXPECT_EQ(c.view, "less");
  EXPECT_EQ(c.interval, 9);
  EXPECT_EQ(c.line_mode, 1);
}

TEST(Identity, DerivedNames) {
  struct Case {
    // In these cases, a login of up to eight characters gives an upper-cased mailbox name, while a
    // longer one keeps its first eight characters as they are. The display name is the whole login
    // plus ".MSG", and user keeps the login's case.
    std::string_view login, mailbox, display;
  } cases[] = {
      {"JOHNATHAN", "JOHNATHA.MSG", "JOHNATHAN.MSG"},
      {"jsmith", "JSMITH.MSG", "jsmith.MSG"},
      {"ABCDEFGH", "ABCDEFGH.MSG", "ABCDEFGH.MSG"},
      {"longlogin", "longlogi.MSG", "longlogin.MSG"},  // first 8 as they are
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login);
    Configuration config = Started({std::string(c.login), "5", ""});
    Read(config, {});
    EXPECT_EQ(config.user, c.login);
    EXPECT_EQ(config.mailbox_name, c.mailbox);
    EXPECT_EQ(config.display_name, c.display);
  }
}

TEST(Identity, ChosenMailFileKeepsItsNamesAcrossReadings) {
  Configuration c = Started();
  Read(c, {});
  c.mailbox_name = "OLD.MSG";
  c.display_name = "OLD.MSG";
  // While other_mail_file is set, reading keeps the chosen mailbox and display names, though USER
  // is still forced. Clearing the flag lets the next reading derive the names from the login
  // again.
  c.other_mail_file = true;
  Read(c, {"USER other"});
  EXPECT_EQ(c.user, "JSMITH");
  EXPECT_EQ(c.mailbox_name, "OLD.MSG");
  c.other_mail_file = false;
  Read(c, {});
  EXPECT_EQ(c.mailbox_name, "JSMITH.MSG");
}

TEST(Paths, MailPaths) {
  struct Case {
    std::optional<std::string> pelkroot, mailer_cfg;
    std::string root, cfg, site;
  } cases[] = {
      {std::nullopt, std::nullopt, "", "\\MAIL\\A00001F\\MAILER.CFG", "\\pelk\\default.cfg"},
      {"F:\\PELK\\", std::nullopt, "F:\\PELK", "F:\\PELK\\MAIL\\A00001F\\MAILER.CFG",
       "F:\\PELK\\pelk\\default.cfg"},
      {"F:\\", std::nullopt, "F:", "F:\\MAIL\\A00001F\\MAILER.CFG", "F:\\pelk\\default.cfg"},
      {"/srv/pelk/", std::nullopt, "/srv/pelk", "/srv/pelk\\MAIL\\A00001F\\MAILER.CFG",
       "/srv/pelk\\pelk\\default.cfg"},
      {"F:", "/home/j/my.cfg", "F:", "/home/j/my.cfg", "F:\\pelk\\default.cfg"},
  };
  // MailRoot drops one trailing '\' or '/' and is empty when PELKROOT is unset. Paths are joined
  // with '\' even after a '/' root. A MAILER.CFG variable replaces the configuration path whole,
  // while the site default still follows PELKROOT.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pelkroot.value_or("(unset)"));
    Environment env{c.pelkroot, c.mailer_cfg};
    EXPECT_EQ(MailRoot(env), c.root);
    EXPECT_EQ(ConfigurationFilePath(env, "A00001F"), c.cfg);
    EXPECT_EQ(SiteDefaultPath(env), c.site);
    Configuration config;
    SetDefaultValues(config, kJsmith, {}, MailRoot(env));
    EXPECT_EQ(MailDirectory(config), c.root + "\\MAIL\\A00001F");
    EXPECT_EQ(NotifyOffPath(config), c.root + "\\MAIL\\A00001F\\notify.off");
    EXPECT_EQ(ProgramDirectory(config), c.root + "\\PELK");
  }
}

TEST(Paths, EmptyVariablesCountAsUnset) {
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  } saved[] = {{"PELKROOT", std::nullopt}, {"MAILER.CFG", std::nullopt}};
  // FromProcess reads the real process environment, so both variables are saved first and restored
  // or removed at the end.
  for (Saved& s : saved) {
    if (const char* v = std::getenv(s.name)) s.value = v;
  }
  setenv("PELKROOT", "", 1);
  setenv("MAILER.CFG", "", 1);
  EXPECT_EQ(Environment::FromProcess().pelkroot, std::nullopt);
  EXPECT_EQ(Environment::FromProcess().mailer_cfg, std::nullopt);
  setenv("PELKROOT", "F:\\PELK", 1);
  EXPECT_EQ(Environment::FromProcess().pelkroot, "F:\\PELK");
  for (const Saved& s : saved) {
    if (s.value) setenv(s.name, s.value->c_str(), 1); else unsetenv(s.name);
  }
}

TEST(Writing, LongDateText) {
  // The fourth argument is the weekday number: 6 gives Saturday and 3 gives Wednesday. The text is
  // weekday, month name, day and year.
  EXPECT_EQ(LongDateText(2026, 12, 12, 6), "Saturday December 12, 2026");
  EXPECT_EQ(LongDateText(1992, 5, 6, 3), "Wednesday May 6, 1992");
}

TEST(Writing, FixedLayout) {
  Configuration c = Started();
  // Reading no lines gives the record the derived modes and forced identity that a loaded file
  // would have.
  Read(c, {});
  c.edit = "dr";
  c.signature = "\\MAIL\\A00001F\\SIG.TXT";
  c.color = "N";
  c.add_ons[0].file = "C:\\TOOLS\\X.EXE";
  c.add_ons[0].desc = "X tool";
  c.add_ons[0].comp = "Y";
  c.add_ons[1].parm = "-q";
  c.add_ons[1].scan = 0;
  // Empty text fields of an add-on slot write no line, while SCAN is written for every slot, even
  // at 0. COMP appears only for slot 1, the one set to Y; slot 2's default N writes none.
  const std::vector<std::string> want = {
      ";",
      ";   +--------------------------------------------------+",
      ";   | Configuration file for the Pelk mailer v92.05.06 |",
      ";   +--------------------------------------------------+",
      ";",
      ";   Last modified: Saturday December 12, 2026",
      ";",
      ";   Novell Netware Version",
      ";",
      "Username:  JSMITH",
      "Hostname:  pelk.invalid",
      "Realname:  Jane Smith",
      "Reply-to:  ",
      ";",
      "Editor:    dr",
      "Comments:  Message created using the Pelk mailer for Netware",
      ";",
      "Signature: \\MAIL\\A00001F\\SIG.TXT",
      "Mailfiles: \\MAIL\\A00001F",
      "Dirmask:   *.MSG",
      ";",
      "Color:     No  (Displayed in Black&White)",
      "EGAMode:   No  (25 line display mode)",
      "Mailmode:  1   (Read mail as normal)",
      "Linemode:  2   (Header window displayed)",
      "Filter:    Yes (Extra header info is removed)",
      ";",
      "Timezone:  EST",
      "Printer:   LPT1",
      "DialStrng: ATDP (String required to make your modem dial)",
      "ComPort:   0 (Com Port of your modem, 0=no modem installed)",
      "Eject:     No  (Do not eject the page after printing a message)",
      "Update:    Yes (Auto update the screen when a new message arrives)",
      "Interval:  5 (How often to check for new mail)",
      "NetCheck:  No  (Do not check the novell server for network broadcasts)",
      "SaveName:  ",
      ";",
      "KeepOutMail: No  (A Copy of outgoing mail will not be kept)",
      "KeepOutFile: ",
      ";",
      ";",
      "ADD-ON: FILE 1 C:\\TOOLS\\X.EXE",
      "ADD-ON: DESC 1 X tool",
      "ADD-ON: SCAN 1 232",
      "ADD-ON: COMP 1 Y",
      "ADD-ON: PARM 2 -q",
      "ADD-ON: SCAN 2 0",
      "ADD-ON: SCAN 3 234",
      "ADD-ON: SCAN 4 235",
      "ADD-ON: SCAN 5 236",
      "ADD-ON: SCAN 6 237",
      "ADD-ON: SCAN 7 238",
      "ADD-ON: SCAN 8 239",
      "ADD-ON: SCAN 9 240",
      "ADD-ON: SCAN 10 241",
  };
  EXPECT_EQ(ConfigurationFileLines(c, "Saturday December 12, 2026"), want);
}

TEST(Writing, ColourAndSwitchLines) {
  Configuration c = Started();
  Read(c, {"COLOR Y", "EGAMODE Y", "MAILMODE 2", "LINEMODE 1", "FILTER N", "EJECT Y",
           "UPDATE N", "NETCHECK Y", "KEEPOUTMAIL Y"});
  // Each switch value writes its own fixed explanation after the value.
  const std::vector<std::string> lines = ConfigurationFileLines(c, "d");
  for (std::string_view want : {
           "Color:     Yes (Displayed in color)",
           "EGAMode:   Yes (43/50 Line mode on EGA/VGA)",
           "Mailmode:  2   (Read mail as Digests)",
           "Linemode:  1   (No header display window)",
           "Filter:    No  (No extra header info is removed)",
           "Eject:     Yes (Eject the page after printing a message)",
           "Update:    No  (Do not auto update the screen when a new message arrives)",
           "NetCheck:  Yes (Check Novell server for network broadcasts)",
           "KeepOutMail: Yes (A Copy of outgoing mail will be kept)",
       }) {
    SCOPED_TRACE(want);
    EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end());
  }
  // "A" is what DeriveModes gives for any colour but Y or N, and it writes the AutoDetect line
  // instead of Yes or No.
  c.color = "A";
  const std::vector<std::string> auto_lines = ConfigurationFileLines(c, "d");
  EXPECT_NE(std::find(auto_lines.begin(), auto_lines.end(),
                      "Color:     AutoDetect if color monitor is present"),
            auto_lines.end());
}

// Every value that has a line in the layout, set away from its default,
// comes back from the written file.
TEST(Writing, SavedFileReadBackReproducesEveryValue) {
  Configuration c = Started();
  Read(c, {});
  c.host = "mail.example.org"; c.realname = "Jane  Q. Smith"; c.reply = "j@example.org";
  c.edit = "dr -x"; c.view = "less -R"; c.comment = "Sent from a terminal";
  c.signature = "sig.txt"; c.dirmask = "*.TXT"; c.color = "Y"; c.egamode = "Y";
  c.mailmode = "2"; c.linemode = "1"; c.filter = "N"; c.timezone = "EST 5 EDT";
  c.printer = "LPT2"; c.dial = "ATDT9,"; c.comport = 2; c.eject = "Y"; c.update = "N";
  c.interval = 30; c.netcheck = "Y"; c.savename = "SAVED.TXT"; c.keepoutmail = "Y";
  c.keepoutfile = "OUT.TXT";
  c.add_ons[0] = {"C:\\X.EXE /Q", "The X", "-v -w", "Y", 300};
  // Slot 5 is all empty with scan 0 and slot 10 has only a scan, so slots that write little or no
  // text still have to read back.
  c.add_ons[4] = {"", "", "", "N", 0};
  c.add_ons[9] = {"", "", "", "N", 236};
  // Dump compares mail_mode, line_mode and filter_on, so these are derived again from the texts
  // just set.
  DeriveModes(c);

  Configuration back = Started();
  Read(back, ConfigurationFileLines(c, "Saturday December 12, 2026"));
  EXPECT_EQ(Dump(back), Dump(c));
}

TEST(Reading, AFileWithTheOldBannerReadsTheSame) {
  const std::vector<std::string> values = {"Username:  JSMITH", "Editor:    vi",
                                           "EGAMode:   Yes (43/50 Line mode on EGA/VGA)",
                                           "Interval:  30 (How often to check for new mail)"};
  // The old banner differs in text and width. Banner lines start with ';' and match no key, so
  // only the four value lines count.
  std::vector<std::string> old_file = {
      ";",
      ";   +-------------------------------------------------------+",
      ";   | Configuration file for the QZ9VXK KQ mailer v92.05.06 |",
      ";   +-------------------------------------------------------+",
      ";"};
  old_file.insert(old_file.end(), values.begin(), values.end());
  std::vector<std::string> new_file = ConfigurationFileLines(ReadFresh({}), "Saturday December 12, 2026");
  new_file.resize(5);  // its banner
  ASSERT_EQ(new_file[2], ";   | Configuration file for the Pelk mailer v92.05.06 |");
  new_file.insert(new_file.end(), values.begin(), values.end());
  const Configuration read_old = ReadFresh(old_file);
  EXPECT_EQ(Dump(read_old), Dump(ReadFresh(new_file)));
  EXPECT_EQ(read_old.edit.str(), "vi");
  EXPECT_EQ(read_old.interval, 30);
}

TEST(Writing, GatewayLinesOfTheOldFileAreKept) {
  const std::vector<std::string> old_file = {
      "Username:  JSMITH", "GW-USER jane", "gw-host: relay.example.org",
      " GW-GATE inert", "; GW-FORCE comment", "GW-FORCE Y", "GW-REALNAME Jane S.",
      "GW-REPLY jane@relay.example.org", "Timezone:  EST"};
  // Lines are kept only if they start with a GW- key once upper-cased. The leading blank and the
  // ';' comment drop two lines, while "gw-host:" is kept in its own case.
  const std::vector<std::string> kept = GatewayLines(old_file);
  EXPECT_EQ(kept, (std::vector<std::string>{"GW-USER jane", "gw-host: relay.example.org",
                                            "GW-FORCE Y", "GW-REALNAME Jane S.",
                                            "GW-REPLY jane@relay.example.org"}));
  Configuration c = Started();
  Read(c, {});
  // The kept lines are passed as the third argument and come out as the last lines of the written
  // file, where reading it again picks them up.
  const std::vector<std::string> lines = ConfigurationFileLines(c, "d", kept);
  ASSERT_GE(lines.size(), kept.size());
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), lines.end() - kept.size()));
  Configuration back = Started();
  Read(back, lines);
  EXPECT_EQ(back.gw_user, "jane");
  EXPECT_EQ(back.gw_host, "relay.example.org");
  EXPECT_EQ(back.gw_force, "Y");
}

}  // namespace
}  // namespace pelk::config
