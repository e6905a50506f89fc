// pelkadm: administers a Pelk volume (see pelkadm --help).

#include <iostream>
#include <string>
#include <vector>

#include "platform/netware/process_shell.h"
#include "tools/pelkadm/commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return pelk::pelkadm::Run(args, pelk::netware::emu::ProcessEnvReader(), std::cout, std::cerr);
}
