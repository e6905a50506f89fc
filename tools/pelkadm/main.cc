// pelkadm: administers a Pelk volume (see pelkadm --help).

#include <iostream>
#include <string>
#include <vector>

#include "platform/dos/help_version.h"
#include "platform/netware/process_shell.h"
#include "tools/pelkadm/commands.h"

int main(int argc, char** argv) {
  // Answers --help and --version itself and exits 0 before any command runs.
  if (pelk::dos::AnswerHelpOrVersion(argc, argv, {"pelkadm", pelk::pelkadm::Usage()})) return 0;
  // Drops argv[0], the program's own name, so Run gets only the words typed after it.
  std::vector<std::string> args(argv + 1, argv + argc);
  return pelk::pelkadm::Run(args, pelk::netware::emu::ProcessEnvReader(), std::cout, std::cerr);
}
