/*
 * Tests SetUpVolume against a fresh temporary directory holding a bin folder with a stub mail
 * program and a vol folder that PELKROOT names. The environment comes from a map through an
 * EnvReader, with PELK_LOGIN set to TESTER. The tests cover a first setup and a second run that
 * must change nothing, the administrator's own files being kept, and the rules of LoginName.
 */
#include "tools/start/setup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tools/pelkadm/commands.h"
#include "tools/pelkadm/install.h"

namespace pelk::start {
namespace {

namespace fs = std::filesystem;

class StartTest : public ::testing::Test {
 protected:
  StartTest() {
    std::string pattern = (fs::temp_directory_path() / "pelk-start-XXXXXX").string();
    // mkdtemp replaces XXXXXX in the pattern and creates a unique directory; the destructor
    // removes it with everything in it.
    base_ = ::mkdtemp(pattern.data());
    fs::create_directories(base_ / "bin");
    // Only mail is built, so it is the only program the volume may link to.
    std::ofstream(base_ / "bin" / "mail") << "#!/bin/sh\n";
    vars_["PELKROOT"] = (base_ / "vol").string();
    vars_["PELK_LOGIN"] = "TESTER";
  }
  ~StartTest() override { fs::remove_all(base_); }

  netware::emu::EnvReader Env() {
    // The reader looks vars_ up at each call, so changes to vars_ made after Env() are seen; an
    // unset name gives nullopt.
    return [this](std::string_view name) -> std::optional<std::string> {
      auto it = vars_.find(std::string(name));
      if (it == vars_.end()) return std::nullopt;
      return it->second;
    };
  }
  bool SetUp(std::string* messages = nullptr) {
    std::ostringstream out, err;
    bool ok = SetUpVolume({base_ / "bin", "TESTER", "Test Er"}, Env(), out, err);
    if (messages) *messages = out.str() + err.str();
    return ok;
  }

  fs::path base_;
  std::map<std::string, std::string> vars_;
};

TEST_F(StartTest, SetsUpAFreshVolumeOnceAndAgainChangesNothing) {
  std::string messages;
  ASSERT_TRUE(SetUp(&messages)) << messages;
  fs::path vol = base_ / "vol";
  EXPECT_TRUE(fs::is_directory(vol / "SYSTEM"));
  EXPECT_TRUE(fs::is_symlink(vol / "PELK" / "mail"));
  EXPECT_EQ(fs::read_symlink(vol / "PELK" / "mail"), fs::absolute(base_ / "bin" / "mail"));
  EXPECT_FALSE(fs::exists(vol / "PELK" / "dr")) << "only programs that were built";
  std::ifstream cfg(vol / "PELK" / "default.cfg", std::ios::binary);
  std::stringstream text;
  text << cfg.rdbuf();
  EXPECT_NE(text.str().find("\r\nEditor:    \\PELK\\dr\r\n"), std::string::npos);
  EXPECT_NE(text.str().find("\r\nTimezone:  " + pelkadm::HostTimeZone() + "\r\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(vol / "PELK" / "alias"));
  EXPECT_TRUE(fs::exists(vol / "SYSTEM" / "HOSTS"));

  std::ostringstream users, err;
  ASSERT_EQ(pelkadm::Run({"users"}, Env(), users, err), 0) << err.str();
  EXPECT_NE(users.str().find("TESTER"), std::string::npos);
  EXPECT_NE(users.str().find("Test Er"), std::string::npos);

  // Overwrites the generated default.cfg; the second SetUp must leave it alone and add only what
  // is missing.
  std::ofstream(vol / "PELK" / "default.cfg") << "EDIT vi\r\n";  // the site's own
  ASSERT_TRUE(SetUp(&messages)) << messages;
  std::ostringstream again;
  ASSERT_EQ(pelkadm::Run({"users"}, Env(), again, err), 0);
  // The user listing must be identical, so the second SetUp added no user.
  EXPECT_EQ(again.str(), users.str());
  std::ifstream kept(vol / "PELK" / "default.cfg");
  std::string first;
  std::getline(kept, first);
  // getline stops at LF and keeps the CR of the file's CR LF line end.
  EXPECT_EQ(first, "EDIT vi\r");
}

TEST_F(StartTest, KeepsTheAdministratorsFilesInAnyCaseAndNamesTheDefaultHostLocal) {
  fs::create_directories(base_ / "vol" / "PELK");
  // An upper-case ALIAS already exists, so SetUp must not create a lower-case alias beside it.
  std::ofstream(base_ / "vol" / "PELK" / "ALIAS") << "staff ann,bob\r\n";
  std::string messages;
  ASSERT_TRUE(SetUp(&messages)) << messages;
  EXPECT_FALSE(fs::exists(base_ / "vol" / "PELK" / "alias")) << "a second alias file would hide the first";
  std::ifstream hosts(base_ / "vol" / "SYSTEM" / "HOSTS");
  std::string first;
  std::getline(hosts, first);
  EXPECT_EQ(first, "pelk.invalid\r");
}

TEST(StartLoginTest, LoginNameIsPelkLoginElseTheUnixNameInUpperCase) {
  auto env = [](std::string_view name) -> std::optional<std::string> {
    if (name == "PELK_LOGIN") return "jo";
    return std::nullopt;
  };
  EXPECT_EQ(LoginName(env), "JO");
  auto none = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  // With no variables set, the name comes from the password database, so the test relies on the
  // host user having an entry there.
  std::string unix_login = LoginName(none);
  EXPECT_FALSE(unix_login.empty());
  for (char ch : unix_login) EXPECT_FALSE(ch >= 'a' && ch <= 'z');
}

}  // namespace
}  // namespace pelk::start
