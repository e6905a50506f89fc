// MAILER.CFG on a real temporary volume: finding it, the first run, the
// mail root rule, and the bytes SaveConfiguration leaves on disk.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "config/configuration.h"
#include "platform/dos/paths.h"

namespace pelk::config {

// Defined in pelk::config so googletest finds it by argument-dependent lookup. It prints a
// FileError's code, text and path when a comparison fails.
void PrintTo(const FileError& error, std::ostream* out) {
  *out << "FileError " << error.code << " " << error.what << " " << error.path;
}

namespace {

namespace fs = std::filesystem;

// The second field names the mail directory MAIL\A00001F that the Volume fixture creates.
const UserIdentity kJsmith{"JSMITH", "A00001F", "Jane Smith"};

// Binary mode, so CRLF line ends and a trailing Ctrl-Z are compared byte for byte.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates any missing parent folders first; binary mode writes the bytes with no line-end
// translation.
void WriteBytes(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A volume in a temporary folder mapped as drive Z:, with the user's mail
// directory; the working directory and drives are put back afterwards.
class Volume : public ::testing::Test {
 protected:
  // drives_ is built from root_, which works because root_ is declared first and members are
  // initialised in declaration order.
  Volume() : root_(MakeRoot()), drives_(MakeDrives(root_)) {
    fs::create_directories(root_ / "MAIL" / "A00001F");
  }
  // The destructor body runs before members are destroyed, so the tree is removed before drives_
  // puts the drives back.
  ~Volume() override { fs::remove_all(root_); }

  static fs::path MakeRoot() {
    // mkdtemp fills in the XXXXXX in place, so it needs the writable buffer of pattern.
    std::string pattern = (fs::temp_directory_path() / "pelk-config-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }
  static dos::DriveState MakeDrives(const fs::path& root) {
    dos::DriveMap map;
    // Drive Z: is the temporary volume and C: is the host's root.
    map.Map('Z', root);
    map.Map('C', "/");
    return dos::DriveState(map);
  }

  // Start-up as the mailer runs it: defaults, then the file.
  std::optional<FileError> Start(Configuration& c, const Environment& env,
                                 const LoadHooks& hooks = {}) {
    // Defaults first and load second, the order start-up needs, because the defaults step also
    // enters the volume.
    if (auto error = SetConfigurationDefaults(c, env, kJsmith, {})) return error;
    return LoadConfiguration(c, env, hooks);
  }

  fs::path root_;
  dos::ScopedDrives drives_;
  fs::path mail_dir() const { return root_ / "MAIL" / "A00001F"; }
};

TEST_F(Volume, FirstRunShowsTheNoticeThenCopiesTheSiteDefault) {
  // The site default ends in a Ctrl-Z byte and uses the EDITOR and "Timezone:" spellings. The copy
  // must keep every byte and still yield edit and timezone.
  const std::string site = "EDITOR dr\r\nTimezone:  CET\r\n\x1A";
  WriteBytes(root_ / "PELK" / "default.cfg", site);
  Configuration c;
  int notices = 0, readings = 0, screens = 0;
  bool existed_at_notice = true;
  // The notice hook records whether MAILER.CFG already existed when it ran, to show that the
  // notice comes before the copy.
  LoadHooks hooks{
      .first_run_notice = [&] { ++notices; existed_at_notice = fs::exists(mail_dir() / "MAILER.CFG"); },
      .reading = [&] { ++readings; },
      .apply_screen_settings = [&] { ++screens; },
  };
  ASSERT_EQ(Start(c, {}, hooks), std::nullopt);
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(existed_at_notice);
  EXPECT_EQ(readings, 1);
  EXPECT_EQ(screens, 1);
  EXPECT_EQ(ReadBytes(mail_dir() / "MAILER.CFG"), site);  // byte for byte
  EXPECT_EQ(c.edit, "dr");
  EXPECT_EQ(c.timezone, "CET");
  EXPECT_EQ(c.user, "JSMITH");
  // After loading, the mail directory is current.
  EXPECT_EQ(dos::GetCurrentDirectory(), "Z:\\MAIL\\A00001F");

  // The next start finds the file: no notice.
  Configuration again;
  // A second start finds the copied file, so the notice count stays at one.
  ASSERT_EQ(Start(again, {}, hooks), std::nullopt);
  EXPECT_EQ(notices, 1);
}

// Without PELK\default.cfg nothing is copied or read: the reading hook never runs, no file
// appears, the next start is still a first run, and the defaults stand.
TEST_F(Volume, FirstRunWithoutSiteDefaultKeepsTheDefaultsAndWritesNothing) {
  Configuration c;
  int notices = 0, readings = 0;
  ASSERT_EQ(Start(c, {}, {.first_run_notice = [&] { ++notices; }, .reading = [&] { ++readings; }}),
            std::nullopt);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(readings, 0);
  EXPECT_FALSE(fs::exists(mail_dir() / "MAILER.CFG"));
  EXPECT_TRUE(IsFirstRun({}, c));
  // Interval 5 and mailbox JSMITH.MSG are the values SetConfigurationDefaults left.
  EXPECT_EQ(c.interval, 5);
  EXPECT_EQ(c.mailbox_name, "JSMITH.MSG");
}

// A lower-case mailer.cfg is still found. "NetCheck:  Yes" fires the broadcast_mode_3 hook once,
// and the interval is still 5 after the "INTERVAL 0" line.
TEST_F(Volume, NetcheckAndCaseInsensitiveNames) {
  WriteBytes(mail_dir() / "mailer.cfg", "NetCheck:  Yes\r\nINTERVAL 0\r\n");
  Configuration c;
  int broadcasts = 0;
  ASSERT_EQ(Start(c, {}, {.broadcast_mode_3 = [&] { ++broadcasts; }}), std::nullopt);
  EXPECT_EQ(broadcasts, 1);
  EXPECT_EQ(c.interval, 5);
}

// A mail root that is not the root of its drive: every path into the mail
// directory, the one made current and notify.off included, lies under it.
TEST_F(Volume, MailRootBelowTheDriveRoot) {
  const fs::path site_root = root_ / "SITE";
  fs::create_directories(site_root / "MAIL" / "A00001F");
  WriteBytes(site_root / "MAIL" / "A00001F" / "MAILER.CFG", "EDIT vi\r\n");
  WriteBytes(site_root / "MAIL" / "A00001F" / "notify.off", "");
  // The root is given once as a DOS path on Z: and once as a host path, and both must lead to the
  // same mail directory.
  for (const std::string& pelkroot : {std::string("Z:\\SITE\\"), site_root.string()}) {
    SCOPED_TRACE(pelkroot);
    Configuration c;
    ASSERT_EQ(Start(c, {.pelkroot = pelkroot}), std::nullopt);
    EXPECT_EQ(c.edit, "vi");
    // notify.off in the mail directory under that root turns notify off.
    EXPECT_FALSE(c.notify);
    // Both sides are in canonical form, so two spellings of the same folder compare equal.
    EXPECT_EQ(fs::current_path(), fs::canonical(site_root / "MAIL" / "A00001F"));
  }
}

// Codes 3 and 2 are the DOS errors for path not found and file not found.
TEST_F(Volume, DirectoryErrorsAreReturned) {
  Configuration missing_root;
  std::optional<FileError> error =
      SetConfigurationDefaults(missing_root, {.pelkroot = "Z:\\NOWHERE"}, kJsmith, {});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 3);
  EXPECT_EQ(error->path, "Z:\\NOWHERE");

  Configuration no_mail_dir;
  // BOB's mail directory \MAIL\2B does not exist. The defaults still succeed, and the failure
  // shows up only when LoadConfiguration makes that directory current.
  ASSERT_EQ(SetConfigurationDefaults(no_mail_dir, {}, {"BOB", "2B", ""}, {}), std::nullopt);
  error = LoadConfiguration(no_mail_dir, {});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 3);
  EXPECT_EQ(error->path, "\\MAIL\\2B");

  error = ReadConfigurationFile(no_mail_dir, "Z:\\MAIL\\A00001F\\NONE.CFG");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 2);
}

// The gateway lines GW-USER and GW-FORCE are kept through a save, while the ADD-ON line is written
// anew from the configuration; slot 2 is add_ons[1].
TEST_F(Volume, SaveWritesTheLayoutWithCrLfAndKeepsGatewayLines) {
  WriteBytes(mail_dir() / "MAILER.CFG",
             "GW-USER jane\r\nGW-FORCE Y\r\nEDIT dr\r\nADD-ON: FILE 2 x.exe\r\n");
  Configuration c;
  ASSERT_EQ(Start(c, {}), std::nullopt);
  // A changed line mode, to see it survive the save.
  SetLineMode(c, 1);
  ASSERT_EQ(SaveConfiguration(c, {}, "Saturday December 12, 2026"), std::nullopt);

  std::string want;
  // The expected file is the layout's lines plus the two kept gateway lines, each ended by CRLF.
  for (const std::string& line :
       ConfigurationFileLines(c, "Saturday December 12, 2026", {"GW-USER jane", "GW-FORCE Y"})) {
    want += line + "\r\n";
  }
  EXPECT_EQ(ReadBytes(mail_dir() / "MAILER.CFG"), want);
  // No temporary file is left beside the configuration.
  EXPECT_FALSE(fs::exists(mail_dir() / "MAILER.CFG.$$$"));

  Configuration back;
  ASSERT_EQ(Start(back, {}), std::nullopt);
  EXPECT_EQ(back.line_mode, 1);
  EXPECT_EQ(back.edit, "dr");
  EXPECT_EQ(back.gw_user, "jane");
  EXPECT_EQ(back.add_ons[1].file, "x.exe");
}

TEST_F(Volume, SaveNeverWritesThroughAPlantedName) {
  const fs::path victim = root_ / "victim.txt";
  WriteBytes(victim, "precious");
  // Links under the names a save used to write: none may be written
  // through, and no file but MAILER.CFG may be left behind.
  for (const char* name : {"MAILER.CFG.$$$", "MAILER.CFG.NEW", "MAILER.$$$"}) {
    fs::create_symlink(victim, mail_dir() / name);
  }
  Configuration c;
  ASSERT_EQ(Start(c, {}), std::nullopt);
  ASSERT_EQ(SaveConfiguration(c, {}, "today"), std::nullopt);
  // victim.txt must still hold its bytes, while MAILER.CFG carries the written Username line.
  EXPECT_EQ(ReadBytes(victim), "precious");
  EXPECT_NE(ReadBytes(mail_dir() / "MAILER.CFG").find("Username:  JSMITH\r\n"), std::string::npos);
  int files = 0;
  // Only entries that are not symbolic links are counted, so the three planted links are left out.
  for (const auto& entry : fs::directory_iterator(mail_dir())) files += !entry.is_symlink();
  EXPECT_EQ(files, 1) << "a temporary file was left behind";
}

// With mailer_cfg set, both reading and saving use that file, and MAILER.CFG in the mail directory
// keeps its bytes.
TEST_F(Volume, MailerCfgVariableNamesTheFileForReadingAndWriting) {
  const fs::path own = root_ / "elsewhere" / "my.cfg";
  WriteBytes(own, "HOST own.example.org\r\n");
  WriteBytes(mail_dir() / "MAILER.CFG", "HOST ignored.example.org\r\n");
  const Environment env{.mailer_cfg = own.string()};
  Configuration c;
  ASSERT_EQ(Start(c, env), std::nullopt);
  EXPECT_EQ(c.host, "own.example.org");
  c.timezone = "UTC";
  ASSERT_EQ(SaveConfiguration(c, env, "today"), std::nullopt);
  EXPECT_NE(ReadBytes(own).find("Timezone:  UTC\r\n"), std::string::npos);
  EXPECT_EQ(ReadBytes(mail_dir() / "MAILER.CFG"), "HOST ignored.example.org\r\n");
}

TEST_F(Volume, SaveThroughASymbolicLinkKeepsTheLink) {
  const fs::path shared = root_ / "shared.cfg";
  WriteBytes(shared, "EDIT dr\r\n");
  // MAILER.CFG is a link to shared.cfg. The save must leave it a link and put the new text in
  // shared.cfg.
  fs::create_symlink(shared, mail_dir() / "MAILER.CFG");
  Configuration c;
  ASSERT_EQ(Start(c, {}), std::nullopt);
  ASSERT_EQ(SaveConfiguration(c, {}, "today"), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(mail_dir() / "MAILER.CFG"));
  EXPECT_NE(ReadBytes(shared).find("Editor:    dr\r\n"), std::string::npos);
}

// Every key SaveConfiguration writes reads back as it was, with an empty
// value and with the longest one a file line can carry: 255 characters less
// the key and one blank. Flags and modes read back as what they mean.
struct RoundTripKey {
  const char* name;
  std::size_t overhead;  // the shortest line prefix the reader takes: key and blank
  // kWords allows up to 80 words, kFiveWords 5, kOneWord one.
  enum Kind { kWords, kOneWord, kFiveWords } kind;
  // set writes a value into a Configuration, and get reads it back as plain text.
  std::function<void(Configuration&, const std::string&)> set;
  std::function<std::string(const Configuration&)> get;
};

// The value fills what is left of the line: with the 255-character width, HOST (overhead 5) gets
// 250 characters.
std::string LongestValue(const RoundTripKey& key) {
  const std::size_t length = kConfigurationLineWidth - key.overhead;
  if (key.kind == RoundTripKey::kOneWord) return std::string(length, 'v');
  // Several words, as far as the reader takes them (at most 5 or 80).
  const std::size_t words = key.kind == RoundTripKey::kFiveWords ? 5 : 60;
  std::string value;
  // Single letters a, b, c and so on, cycling after z, one blank apart: 60 words make 119
  // characters, and five words make 9.
  for (std::size_t i = 0; i < words; ++i) value += (i ? " " : "") + std::string(1, char('a' + i % 26));
  // The z padding lengthens the last word, so the word count stays 5 or 60, within the reader's
  // limit.
  value += std::string(length - value.size(), 'z');
  return value;
}

using Field = LongText Configuration::*;
using SlotField = LongText AddOnEntry::*;

// Overhead is the key plus one blank, so HOST gives 5.
RoundTripKey TextKey(const char* key, RoundTripKey::Kind kind, Field field) {
  return {key, std::string_view(key).size() + 1, kind,
          [field](Configuration& c, const std::string& v) { c.*field = v; },
          [field](const Configuration& c) { return (c.*field).str(); }};
}

// For "ADD-ON FILE" the overhead is 11 + 2 + 2 = 15 with slot 10, and 14 with slot 1.
RoundTripKey SlotKey(const char* key, int slot, SlotField field) {
  // "ADD-ON FILE 10 ": the reader takes the slot number as the third word.
  const std::size_t overhead = std::string_view(key).size() + std::to_string(slot).size() + 2;
  return {key, overhead, RoundTripKey::kWords,
          [=](Configuration& c, const std::string& v) { c.add_ons[slot - 1].*field = v; },
          [=](const Configuration& c) { return (c.add_ons[slot - 1].*field).str(); }};
}

std::vector<RoundTripKey> RoundTripKeys() {
  using K = RoundTripKey;
  std::vector<RoundTripKey> keys = {
      TextKey("HOST", K::kWords, &Configuration::host),
      TextKey("EDIT", K::kWords, &Configuration::edit),
      TextKey("VIEW", K::kWords, &Configuration::view),
      TextKey("REPLY", K::kWords, &Configuration::reply),
      TextKey("COMMENT", K::kWords, &Configuration::comment),
      TextKey("SIGNATURE", K::kWords, &Configuration::signature),
      TextKey("REALNAME", K::kWords, &Configuration::realname),
      TextKey("TIMEZONE", K::kFiveWords, &Configuration::timezone),
      TextKey("PRINTER", K::kFiveWords, &Configuration::printer),
      TextKey("DIRMASK", K::kFiveWords, &Configuration::dirmask),
      TextKey("KEEPOUTFILE", K::kOneWord, &Configuration::keepoutfile),
      TextKey("SAVENAME", K::kOneWord, &Configuration::savename),
      TextKey("DIAL", K::kOneWord, &Configuration::dial),
  };
  // Slots 1 and 10 give one- and two-digit slot numbers, so both overheads are checked.
  for (int slot : {1, 10}) {
    keys.push_back(SlotKey("ADD-ON FILE", slot, &AddOnEntry::file));
    keys.push_back(SlotKey("ADD-ON DESC", slot, &AddOnEntry::desc));
    keys.push_back(SlotKey("ADD-ON PARM", slot, &AddOnEntry::parm));
  }
  return keys;
}

TEST_F(Volume, EveryKeyReadsBackAsSaved) {
  // One pass with every text empty, and one with every text at its longest.
  for (bool longest : {false, true}) {
    SCOPED_TRACE(longest ? "longest values" : "empty values");
    Configuration c;
    ASSERT_EQ(Start(c, {}), std::nullopt);
    for (const RoundTripKey& key : RoundTripKeys()) key.set(c, longest ? LongestValue(key) : "");
    // The switches, each at the setting other than its default.
    c.color = longest ? "N" : "Y";
    c.egamode = "Y";
    c.mailmode = "2";
    c.filter = "N";
    // DeriveModes runs after mailmode and filter are set, so mail_mode and filter_on follow them
    // before the save.
    DeriveModes(c);
    SetLineMode(c, 1);
    c.update = "N";
    c.eject = "Y";
    c.netcheck = "Y";
    c.keepoutmail = "Y";
    // The longest pass uses the two ends of the 16-bit signed range.
    c.comport = longest ? -32768 : 2;
    c.interval = longest ? 32767 : 1;
    for (AddOnEntry& slot : c.add_ons) {
      slot.comp = "Y";
      slot.scan = longest ? 32767 : 0;
    }
    // Save, then start afresh so every value comes only from the file.
    ASSERT_EQ(SaveConfiguration(c, {}, "today"), std::nullopt);

    Configuration back;
    ASSERT_EQ(Start(back, {}), std::nullopt);
    for (const RoundTripKey& key : RoundTripKeys()) {
      SCOPED_TRACE(key.name);
      // Both sides go through get, so LongText values compare as plain strings.
      EXPECT_EQ(key.get(back), key.get(c));
    }
    EXPECT_EQ(back.color, c.color);
    EXPECT_EQ(back.egamode, "Y");
    EXPECT_EQ(back.mail_mode, 2);
    EXPECT_FALSE(back.filter_on);
    EXPECT_EQ(back.line_mode, 1);
    EXPECT_EQ(back.update, "N");
    EXPECT_EQ(back.eject, "Y");
    EXPECT_EQ(back.netcheck, "Y");
    EXPECT_EQ(back.keepoutmail, "Y");
    EXPECT_EQ(back.comport, c.comport);
    EXPECT_EQ(back.interval, c.interval);
    // Every slot from 1 to kAddOnSlots, not just 1 and 10, must bring back comp and scan.
    for (int n = 1; n <= kAddOnSlots; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(back.add_ons[n - 1].comp, "Y");
      EXPECT_EQ(back.add_ons[n - 1].scan, c.add_ons[n - 1].scan);
    }
  }
}

}  // namespace
}  // namespace pelk::config
