// The line a program ends with when the volume does not know its login.

#include "netware/login_check.h"

#include <gtest/gtest.h>

#include "platform/dos/test_temp_tree.h"
#include "platform/netware/emulated_shell.h"
#include "platform/netware/file_server.h"

namespace pelk::netware {
namespace {

namespace fs = std::filesystem;

// Builds a volume whose SYSTEM folder holds a bindery with the single user JO, then logs each
// case's emulated shell in under that case's login.
TEST(LoginCheck, AnUnknownLoginIsNamedWithTheVolume) {
  dos::TempTree tree;
  const fs::path system = tree / "SYSTEM";
  std::string error;
  emu::FileServer server(system);
  ASSERT_TRUE(server.Create(error)) << error;
  ASSERT_TRUE(server.StoreBindery({{"JO", 0x1A, 1, "Jo Smith"}}, error)) << error;
  const std::string volume = tree.root().string();
  struct Case {
    std::string login;
    std::optional<std::string> line;
  } cases[] = {
      {"JO", std::nullopt},
      {"NOBODY", "namedeck: the volume " + volume +
                     " has no user NOBODY that you may log in as; add the user with: pelkadm "
                     "useradd NOBODY \"FULL NAME\""},
      {"", "namedeck: no login name: set PELK_LOGIN to your login on the volume " + volume},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login);
    emu::StationSettings station;
    station.login_name = c.login;
    emu::EmulatedShell shell(system, station);
    // JO is known, so no line; NOBODY and the empty login each get their own line, naming the
    // tree's root, the folder above SYSTEM.
    EXPECT_EQ(LoginProblem(shell, "namedeck", c.login, system), c.line);
  }
  // No volume at all: the program's own start-up tells.
  emu::EmulatedShell nowhere(tree / "NONE", {});
  // The folder does not exist, so the check ends before asking the shell anything.
  EXPECT_EQ(LoginProblem(nowhere, "namedeck", "NOBODY", tree / "NONE"), std::nullopt);
}

}  // namespace
}  // namespace pelk::netware
