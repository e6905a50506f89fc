#include "broadcast/broadcast_options.h"

#include <cctype>

namespace pelk::broadcast {

namespace {

// The letter of a two-character switch "/x", in upper case; 0 otherwise.
char SwitchLetter(const std::string& arg) {
  if (arg.size() != 2 || arg[0] != '/') return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
}

}  // namespace

BroadcastOptions ParseBroadcastOptions(const std::vector<std::string>& args) {
  BroadcastOptions options;
  for (const std::string& arg : args) {
    switch (SwitchLetter(arg)) {
      case 'C': options.color = true; break;
      case 'B': options.color = false; break;
      case 'A': options.banner = false; break;
      default: break;
    }
  }
  return options;
}

}  // namespace pelk::broadcast
