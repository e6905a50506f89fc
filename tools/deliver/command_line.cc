// The options of pelk-deliver's command line, their values passed over.

#include "tools/deliver/command_line.h"

#include <algorithm>
#include <array>

namespace pelk::deliver {
namespace {

constexpr std::array<const char*, 5> kValueOptions = {"-f", "--volume", "--sendmail", "--log",
                                                      "--interval"};

// The words of `args` that stand as options (not as an option's value).
std::vector<std::string> Options(const std::vector<std::string>& args) {
  std::vector<std::string> options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (OptionTakesValue(args[i])) {
      ++i;
    } else if (args[i].starts_with("-")) {
      options.push_back(args[i]);
    }
  }
  return options;
}

}  // namespace

bool OptionTakesValue(const std::string& word) {
  return std::find(kValueOptions.begin(), kValueOptions.end(), word) != kValueOptions.end();
}

InfoRequest FindInfoRequest(const std::vector<std::string>& args) {
  for (const std::string& option : Options(args)) {
    if (option == "--help") return InfoRequest::kHelp;
    if (option == "--version") return InfoRequest::kVersion;
  }
  return InfoRequest::kNone;
}

bool AsksForLocalDelivery(const std::vector<std::string>& args) {
  const std::vector<std::string> options = Options(args);
  return std::find(options.begin(), options.end(), "--local") != options.end();
}

}  // namespace pelk::deliver
