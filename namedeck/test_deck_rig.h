#pragma once
// Test support: the address book program run over a scripted headless
// console and a book in a temporary folder, with the screen and the files
// read back afterwards. For tests only.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "namedeck/namedeck_options.h"
#include "namedeck/test_folder.h"
#include "namedeck/namedeck_program.h"
#include "platform/console/headless.h"
#include "platform/toolkit/test_toolkit.h"

namespace pelk::namedeck::testing {

namespace fs = std::filesystem;

/// One run of the program. Script the keys on `keys()`, then Run.
class DeckRig {
 public:
  explicit DeckRig(int rows = 25, bool colors = true) {
    auto owned = std::make_unique<console::HeadlessBackend>(console::Size{80, rows}, colors);
    script_ = owned.get();
    console_ = std::make_unique<console::Console>(std::move(owned), 80, rows);
    tk_ = std::make_unique<toolkit::Toolkit>(*console_);
    tk_->SetClock([] { return toolkit::LocalTime{{2026, 12, 12}, {14, 5, 9}}; });
    env_["NAMEDECK"] = (folder_.path() / "namedeck.dat").string();
  }

  console::HeadlessBackend& keys() { return *script_; }
  const TempFolder& folder() const { return folder_; }
  std::map<std::string, std::string>& env() { return env_; }
  int identifier_calls() const { return identifier_calls_; }

  /// Runs the program on `args`. True when it ended by itself (the exit
  /// code in `code()`); false when the script ran out while it waited, so
  /// the screen shows where it stopped.
  bool Run(const std::vector<std::string>& args = {}) {
    NamedeckRun run{*tk_, ParseNamedeckOptions(args),
                    [this](std::string_view name) -> std::optional<std::string> {
                      auto it = env_.find(std::string(name));
                      if (it == env_.end()) return std::nullopt;
                      return it->second;
                    },
                    [this] {
                      ++identifier_calls_;
                      return std::string("1A");
                    }};
    try {
      code_ = RunNamedeck(run);
      return true;
    } catch (const console::ScriptExhausted&) {
      return false;
    }
  }
  int code() const { return code_; }

  console::Cell At(int col, int row) const { return console_->screen().Get(col - 1, row - 1); }
  std::string Text(int col, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(At(col + i, row).ch);
    return text;
  }
  /// Columns 6-74 of a row: the window's inside.
  std::string Inside(int row) const { return Text(6, row, 69); }
  bool Written(int col, int row) const { return console_->screen().Written(col - 1, row - 1); }
  bool Contains(const std::string& text) const {
    for (int row = 1; row <= console_->screen().Rows(); ++row) {
      if (Text(1, row, 80).find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  TempFolder folder_;
  console::HeadlessBackend* script_;
  std::unique_ptr<console::Console> console_;
  std::unique_ptr<toolkit::Toolkit> tk_;
  std::map<std::string, std::string> env_;
  int identifier_calls_ = 0;
  int code_ = -1;
};

}  // namespace pelk::namedeck::testing
