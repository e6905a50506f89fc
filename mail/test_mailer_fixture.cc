/*
 * Sets up and drives the MailerTest fixture. The constructor maps the temporary directory as drive
 * Z:, creates JO's mail directory and points pelkroot at it. Start builds the headless backend,
 * console, toolkit and mailer in that order, then loads the configuration and reads the mailbox;
 * every other helper needs Start to have run first. Row, Text and CellAt read the console's screen
 * with 1-based coordinates, and Keys and IdleFor drive the mailer's loop.
 */
#include "mail/test_mailer_fixture.h"

namespace pelk::mail::testing {

namespace {

// Z: is the temporary volume and C: the host's root, held by ScopedDrives for the fixture's
// lifetime.
dos::DriveState VolumeDrives(const std::filesystem::path& root) {
  dos::DriveMap map;
  map.Map('Z', root);
  map.Map('C', "/");
  return dos::DriveState(map);
}

// Saturday December 12, 2026, 10:00:00 plus the simulated time.
toolkit::LocalTime At(std::chrono::milliseconds since) {
  // Example: 3,725,000 ms since start gives 36000 + 3725 = 39725 s, which is 11:02:05. The hour
  // wraps with % 24, but the date never moves on.
  long seconds = 10 * 3600 + static_cast<long>(since.count() / 1000);
  return {{2026, 12, 12},
          {static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
           static_cast<int>(seconds % 60)}};
}

}  // namespace

MailerTest::MailerTest() : drives_(VolumeDrives(dir_.path())) {
  std::filesystem::create_directories(mail_dir());
  env_.pelkroot = dir_.path().string();
}

// The mailer is reset in the destructor body, so it goes while the toolkit and console it was
// built over still exist.
MailerTest::~MailerTest() { mailer_.reset(); }

void MailerTest::Start(int rows) {
  auto backend = std::make_unique<console::HeadlessBackend>(console::Size{80, rows}, colors_);
  // The raw pointer is taken before ownership moves into the console; later calls script keys and
  // time through it.
  backend_ = backend.get();
  console_ = std::make_unique<console::Console>(std::move(backend), 80, rows);
  tk_ = std::make_unique<toolkit::Toolkit>(*console_);
  // The clock is the backend's elapsed time plus the 100 ms that each busy-wait pause adds to
  // extra_.
  tk_->SetClock([this] { return At(backend_->Elapsed() + extra_); });
  config::UserIdentity id{"JO", "1A", "Jo Smith"};
  // An ASSERT here ends Start early, and the mailer is never built.
  ASSERT_EQ(config::SetConfigurationDefaults(config_, env_, id, args_), std::nullopt);
  Mailer::Hooks hooks;
  hooks.pause = [this] {
    extra_ += std::chrono::milliseconds(100);
    if (on_pause_) on_pause_();
  };
  hooks.serial_port = serial_port_;
  mailer_ = std::make_unique<Mailer>(*tk_, config_, env_, shell_, hooks);
  mailer_->set_semaphore_name("SERVER/JO");
  mailer_->ApplyScreenSettings();
  config::LoadHooks load;
  load.apply_screen_settings = [this] { mailer_->ApplyScreenSettings(); };
  ASSERT_EQ(config::LoadConfiguration(config_, env_, load), std::nullopt);
  // lock_name is set only after LoadConfiguration, so nothing the load does can replace it.
  config_.lock_name = config_.user.str();
  mailer_->DrawFrame();
  mailer_->ReadMailbox();
}

std::string MailerTest::Row(int row) const { return Text(1, row, 80); }

std::string MailerTest::Text(int col, int row, std::size_t length) const {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    // Screen cells are 0-based, so column 1 of row 1 is cell (0, 0).
    out += static_cast<char>(console_->screen().Get(col - 1 + static_cast<int>(i), row - 1).ch);
  }
  return out;
}

console::Cell MailerTest::CellAt(int col, int row) const {
  return console_->screen().Get(col - 1, row - 1);
}

void MailerTest::Keys(std::initializer_list<int> keys) {
  for (int key : keys) mailer_->RunKey(key);
}

void MailerTest::IdleFor(int seconds) {
  // The wait lets the idle handler run for that simulated time. Scan 0x39 with ' ' then ends it,
  // and ReadKey must return that space, proving no other key was left in the script.
  backend_->Wait(std::chrono::seconds(seconds)).Key(0x39, ' ');
  EXPECT_EQ(tk_->ReadKey(), ' ');
}

}  // namespace pelk::mail::testing
