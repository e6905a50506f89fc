// pelk-start: sets up the default volume for the current user when needed,
// then runs the mailer on it. `./dev start` runs it.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/dos/help_version.h"
#include "platform/netware/process_shell.h"
#include "tools/start/setup.h"

namespace {

constexpr std::string_view kUsage =
    "usage: pelk-start [MAIL PARAMETERS]\n"
    "Sets up the volume PELKROOT names (else drive Z:, ~/.local/share/pelk) when it\n"
    "is missing, adds you as its user and installs the programs there, then runs\n"
    "mail with the parameters given. ./dev start runs it.\n"
    "\n"
    "  --help      this text\n"
    "  --version   the version\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace pelk;
  if (dos::AnswerHelpOrVersion(argc, argv, {"pelk-start", kUsage})) return 0;
  std::error_code error;
  std::filesystem::path bin_dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  if (error) bin_dir = std::filesystem::absolute(argv[0]).parent_path();
  netware::emu::EnvReader env = netware::emu::ProcessEnvReader();
  start::SetupRequest request{bin_dir, start::LoginName(env), start::FullNameFromPasswordDatabase()};
  if (!start::SetUpVolume(request, env, std::cout, std::cerr)) return 1;
  // The mailer takes the same login as the user just added.
  ::setenv("PELK_LOGIN", request.login.c_str(), 0);
  std::string mail = (bin_dir / "mail").string();
  std::vector<char*> args{mail.data()};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  ::execv(mail.c_str(), args.data());
  std::cerr << "pelk-start: cannot run " << mail << ": " << std::strerror(errno) << "\n";
  return 1;
}
