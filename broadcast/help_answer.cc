/*
 * Prints the usage text, or the name with "(Pelk)" and PELK_VERSION, when argv[1] is exactly
 * --help or --version, and flushes so the output is out before the caller exits.
 */
#include "broadcast/help_answer.h"

#include <iostream>

namespace pelk::broadcast {

bool AnswerHelpOrVersion(int argc, const char* const* argv, const ProgramHelp& help) {
  if (argc < 2 || argv[1] == nullptr) return false;
  const std::string_view first = argv[1];
  if (first == "--help") {
    std::cout << help.usage;
  } else if (first == "--version") {
    std::cout << help.name << " (Pelk) " << PELK_VERSION << "\n";
  } else {
    return false;
  }
  std::cout.flush();
  return true;
}

}  // namespace pelk::broadcast
