/*
 * Runs the mail commands in tests over a headless 80x25 console, with a temporary tree mapped as
 * drive Z: and the host root as C:. The constructor creates MAIL/1A, fills the configuration for
 * user JO, and installs the fake printer status, launcher and clock as process-wide hooks, which
 * the destructor sets back to null. Context() builds a CommandContext whose callbacks capture
 * `this`, so they read and bump the fixture's fields whenever the command calls them. The other
 * helpers read mail files, the printer target and screen cells.
 */
#include "mail/context/command_test_fixture.h"

#include <fstream>

#include "screen/palette.h"

namespace pelk::mail::testing {

namespace {

// Z: resolves inside the temporary tree, so the configured mail root "Z:" with "\MAIL\1A" lands in
// tree_'s MAIL/1A.
dos::DriveState VolumeDrives(const std::filesystem::path& root) {
  dos::DriveMap map;
  map.Map('Z', root);
  map.Map('C', "/");
  return dos::DriveState(map);
}

}  // namespace

// drives_ is built from tree_.root(), which works because tree_ is declared, and so constructed,
// before drives_.
ComposeTest::ComposeTest() : drives_(VolumeDrives(tree_.root())) {
  tree_.Mkdir("MAIL/1A");
  // The raw pointer is taken before ownership moves into the console, so tests can still script
  // keys on backend_.
  auto backend = std::make_unique<console::HeadlessBackend>(console::Size{80, 25});
  backend_ = backend.get();
  console_ = std::make_unique<console::Console>(std::move(backend));
  tk_ = std::make_unique<toolkit::Toolkit>(*console_);
  config_.mail_root = "Z:";
  config_.mailfile = "\\MAIL\\1A";
  config_.user = "JO";
  config_.host = "pelk.test";
  config_.realname = "Jo Smith";
  config_.comment = "";
  config_.timezone = "EST";
  config_.printer = "LPT1";
  config_.eject = "N";
  config_.gw_force = "N";
  printer::SetStatusSource(&status_);
  dos::SetLauncher(&launcher_);
  // Wednesday 6 May 1992, 09:05:00.
  clock_.Set({1992, 5, 6, 3, 9, 5, 0, 0});
  dos::SetCurrentClock(&clock_);
}

ComposeTest::~ComposeTest() {
  printer::SetStatusSource(nullptr);
  dos::SetLauncher(nullptr);
  dos::SetCurrentClock(nullptr);
}

CommandContext ComposeTest::Context() {
  CommandContext ctx{.tk = *tk_, .config = config_, .palette = screen::kColorPalette};
  ctx.rows = tk_->Rows();
  ctx.idle = [this] { ++idle_calls_; };
  ctx.modal = [this] { return modal_; };
  ctx.set_modal = [this](bool on) { modal_ = on; };
  ctx.message_count = message_count_;
  // Every attempt is counted, even a failed one; with message_count_ at 0 nothing is written and
  // false is returned, else extract_text_ becomes JO.TMP.
  ctx.extract_message = [this] {
    ++extractions_;
    if (message_count_ == 0) return false;
    WriteMailFile("JO.TMP", extract_text_);
    return true;
  };
  ctx.reply_address = [this] { return reply_address_; };
  ctx.current_subject = current_subject_;
  // Only the login "ANN" has a full name; any other login gets an empty string.
  ctx.full_name = [](std::string_view login) {
    return login == "ANN" ? std::string("ANN LEE") : std::string();
  };
  // PELK_LPT1 sends printer output to lpt1.txt in the tree, which Printout() reads back.
  ctx.env = dos::FixedEnvironment({{"HOME", tree_.root().string()},
                                   {"PELK_LPT1", (tree_.root() / "lpt1.txt").string()}});
  return ctx;
}

std::string ComposeTest::MailFile(std::string_view name) const {
  if (!MailFileExists(name)) return "<missing>";
  return tree_.Read("MAIL/1A/" + std::string(name));
}

bool ComposeTest::MailFileExists(std::string_view name) const {
  return std::filesystem::exists(MailDir() / name);
}

void ComposeTest::WriteMailFile(std::string_view name, std::string_view bytes) const {
  tree_.Write("MAIL/1A/" + std::string(name), bytes);
}

std::string ComposeTest::Printout() const {
  if (!std::filesystem::exists(tree_.root() / "lpt1.txt")) return "<missing>";
  return tree_.Read("lpt1.txt");
}

std::string ComposeTest::Text(int col, int row, int length) const {
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>(CellAt(col + i, row).ch);
  return out;
}

console::Cell ComposeTest::CellAt(int col, int row) const {
  // Tests count columns and rows from 1, the screen from 0, so CellAt(1, 1) is the top-left cell.
  return console_->screen().Get(col - 1, row - 1);
}

// The extended code minus kExtendedBase is sent as the scan code, with character 0.
console::HeadlessBackend& ComposeTest::Ext(int code) {
  return backend_->Key(static_cast<uint8_t>(code - toolkit::kExtendedBase), 0);
}

}  // namespace pelk::mail::testing
