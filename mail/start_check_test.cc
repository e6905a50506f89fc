// The one line `mail` ends with before it starts: a wrong login, a volume
// it cannot write.

#include "mail/start_check.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/dos/test_temp_tree.h"
#include "platform/netware/emulated_shell.h"
#include "platform/netware/file_server.h"

namespace pelk::mail {
namespace {

namespace fs = std::filesystem;
namespace emu = netware::emu;

// One file server and one bindery, holding only JO with object ID 0x1A, serve every case. Only the
// login and the folder the probe calls unwritable change from case to case.
TEST(StartCheck, AWrongLoginOrAVolumeThatCannotBeWrittenEndsWithOneLine) {
  dos::TempTree tree;
  const fs::path system = tree / "SYSTEM";
  const fs::path mail_dir = tree / "MAIL" / "1A";
  std::string error;
  emu::FileServer server(system);
  ASSERT_TRUE(server.Create(error)) << error;
  ASSERT_TRUE(server.StoreBindery({{"JO", 0x1A, 1, "Jo Smith"}}, error)) << error;
  fs::create_directories(mail_dir);
  // The expected lines name the volume by the temporary tree's root, not by its SYSTEM folder.
  const std::string volume = tree.root().string();

  struct Case {
    const char* what;
    std::string login;
    fs::path read_only;  // the folder the check finds unwritable
    // The one line StartProblem should return; nullopt means it finds nothing to stop start-up.
    std::optional<std::string> line;
  } cases[] = {
      {"a known user", "JO", {}, std::nullopt},
      {"an unknown login", "NOBODY", {},
       "mail: the volume " + volume +
           " has no user NOBODY that you may log in as; add the user with: pelkadm useradd "
           "NOBODY \"FULL NAME\""},
      {"no login at all", "", {},
       "mail: no login name: set PELK_LOGIN to your login on the volume " + volume},
      {"a read-only volume", "JO", system,
       "mail: cannot write in " + system.string() +
           " (Read-only file system); the mailer needs to write to its volume"},
      {"a mail directory the user cannot write", "JO", mail_dir,
       "mail: cannot write in " + mail_dir.string() +
           " (Read-only file system); the mailer needs to write in your mail directory"},
      {"a read-only volume, whoever logs in", "NOBODY", system,
       "mail: cannot write in " + system.string() +
           " (Read-only file system); the mailer needs to write to its volume"},
  };
  // The last case pairs an unknown login with a read-only volume and expects the volume line, so
  // the write check's line wins over the login check's.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    emu::StationSettings station;
    station.login_name = c.login;
    emu::EmulatedShell shell(system, station);
    // The probe returns EROFS for the case's folder and 0 for any other, so "(Read-only file
    // system)" in the expected lines is the text for EROFS.
    auto writable = [&](const fs::path& folder) { return folder == c.read_only ? EROFS : 0; };
    EXPECT_EQ(StartProblem(shell, c.login, system, writable), c.line);
  }
  // No volume there at all is start-up's to report.
  emu::EmulatedShell nowhere(tree / "NONE", {});
  // Called without a probe; a volume path that does not exist gives nullopt here.
  EXPECT_EQ(StartProblem(nowhere, "JO", tree / "NONE"), std::nullopt);
}

}  // namespace
}  // namespace pelk::mail
