/*
 * Answers --help and --version the same way for every program, from one ProgramHelp and the
 * version the build defines as PELK_VERSION.
 */
#include "platform/dos/help_version.h"

#include <iostream>
#include <string>

namespace pelk::dos {

std::string_view PelkVersion() { return PELK_VERSION; }

std::string VersionLine(std::string_view name) {
  return std::string(name) + " (Pelk) " + std::string(PelkVersion()) + "\n";
}

bool AnswerHelpOrVersion(int argc, const char* const* argv, const ProgramHelp& help) {
  return AnswerHelpOrVersion(argc, argv, help, std::cout);
}

bool AnswerHelpOrVersion(int argc, const char* const* argv, const ProgramHelp& help,
                         std::ostream& out) {
  // Only argv[1] is looked at, and it must match exactly and case-sensitively. With no argument,
  // or a null one, everything is left to the program.
  if (argc < 2 || argv[1] == nullptr) return false;
  const std::string_view first = argv[1];
  if (first == "--help") {
    out << help.usage;
  } else if (first == "--version") {
    out << VersionLine(help.name);
  } else {
    return false;
  }
  out.flush();
  return true;
}

}  // namespace pelk::dos
