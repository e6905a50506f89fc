// The sender from the connection call, the paths on the volume, and the
// mail directory the editor and the signature are found from.

#include "broadcast/broadcast_paths.h"

#include <gtest/gtest.h>

#include "platform/dos/test_temp_tree.h"

namespace pelk::broadcast {
namespace {

namespace fs = std::filesystem;

// Each case sets the completion code, object ID text and login name and checks both identity
// fields. A nonzero code or an empty login gives two empty strings even when the ID text is
// present, so in these cases a mail identifier only comes with a login name.
TEST(BroadcastIdentity, OnlyASuccessfulCallWithALoginNamesTheSender) {
  struct Case {
    uint8_t code;
    const char* id;
    const char* login;
    const char* want_login;
    const char* want_id;
  } cases[] = {
      {0, "A00001F", "ALICE", "ALICE", "A00001F"},
      {0, "0", "", "", ""},            // nobody logged in on the connection
      {0xFF, "1A", "ALICE", "", ""},   // the call failed
      {0, "1A", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    netware::ConnectionInformation info;
    info.completion_code = c.code;
    info.object_id_text = c.id;
    info.login_name = c.login;
    const BroadcastIdentity identity = IdentityFrom(info);
    EXPECT_EQ(identity.login_name, c.want_login);
    EXPECT_EQ(identity.mail_identifier, c.want_id);
  }
}

// The cases cover an unset PELKROOT, which gives "Z:" with backslashes, and a host root and a
// drive root that each lose their one trailing separator. They also cover a root of more than 80
// characters whose paths come back whole. Host roots are joined with "/". The working file goes
// under "MAIL" while the configuration goes under "mail".
TEST(BroadcastPaths, FormedOnTheVolumeAndNeverCut) {
  const std::string long_root = "/srv/" + std::string(80, 'v');
  struct Case {
    std::optional<std::string> pelkroot;
    std::string config;
    std::string working;
  } cases[] = {
      {std::nullopt, "Z:\\mail\\1A\\mailer.cfg", "Z:\\MAIL\\1A\\$$JUNK$$.TXT"},
      {"/srv/pelk/", "/srv/pelk/mail/1A/mailer.cfg", "/srv/pelk/MAIL/1A/$$JUNK$$.TXT"},
      {"F:\\", "F:\\mail\\1A\\mailer.cfg", "F:\\MAIL\\1A\\$$JUNK$$.TXT"},
      {long_root, long_root + "/mail/1A/mailer.cfg", long_root + "/MAIL/1A/$$JUNK$$.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    config::Environment env;
    env.pelkroot = c.pelkroot;
    const BroadcastPaths paths = PathsFor(env, "1A");
    EXPECT_EQ(paths.ConfigurationFile(), c.config);
    EXPECT_EQ(paths.WorkingFile(), c.working);
  }
}

// A volume in a folder of its own, entered through PELKROOT, while the
// program stands in another folder.
class BroadcastVolumeTest : public ::testing::Test {
 protected:
  // The volume holds one signature in the user's mail directory and one in PELK, and PELKROOT
  // points at it. The program is then moved into "home", so any lookup that did not come back
  // shows up as a changed current path.
  BroadcastVolumeTest() : drives_(Drives()) {
    tree_.Write("vol/MAIL/1A/sig.txt", "-- \r\nAlice\r\n");
    tree_.Write("vol/PELK/site.sig", "-- site\r\n");
    tree_.Mkdir("home");
    env_.pelkroot = (tree_ / "vol").string();
    paths_ = PathsFor(env_, "1A");
    EXPECT_TRUE(dos::ChangeDirectory((tree_ / "home").string()));
  }
  dos::DriveState Drives() {
    dos::DriveMap map;
    map.Map('C', "/");
    return dos::DriveState(map);
  }

  dos::TempTree tree_;
  dos::ScopedDrives drives_;
  config::Environment env_;
  BroadcastPaths paths_;
};

// A bare name is looked up in the mail directory, a name beginning with "\" is looked up on the
// volume, and a full host path is taken as it stands. A missing file, a folder or the empty string
// gives an empty path. After every lookup, with or without a result, the program stands in "home"
// again.
TEST_F(BroadcastVolumeTest, SignatureIsFoundFromTheMailDirectoryAsTheMailerFindsIt) {
  struct Case {
    std::string signature;
    fs::path want;
  } cases[] = {
      {"sig.txt", tree_ / "vol/MAIL/1A/sig.txt"},
      {"\\PELK\\SITE.SIG", tree_ / "vol/PELK/site.sig"},
      {(tree_ / "vol/PELK/site.sig").string(), tree_ / "vol/PELK/site.sig"},
      {"missing.txt", fs::path()},
      {"\\PELK", fs::path()},  // a folder is no signature
      {"", fs::path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signature);
    EXPECT_EQ(SignatureFile(c.signature, env_, paths_), c.want);
    EXPECT_EQ(fs::current_path(), tree_ / "home");
  }
}

// The inner scope enters the mail directory and must leave it when it ends.
TEST_F(BroadcastVolumeTest, TheMailDirectoryIsLeftAtTheEndOfTheScope) {
  {
    InMailDirectory inside(env_, paths_);
    ASSERT_TRUE(inside.status());
    EXPECT_EQ(fs::current_path(), tree_ / "vol/MAIL/1A");
  }
  EXPECT_EQ(fs::current_path(), tree_ / "home");

  // No folder exists for "2B" under MAIL, so entering fails and the status carries kPathNotFound
  // instead of kOk.
  const BroadcastPaths nobody = PathsFor(env_, "2B");
  InMailDirectory missing(env_, nobody);
  EXPECT_EQ(missing.status().error(), dos::kPathNotFound);
}

}  // namespace
}  // namespace pelk::broadcast
