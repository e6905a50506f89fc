// pelk-deliver: the delivery agent of a Pelk volume.
//
//   pelk-deliver --once  [options]   deliver what is queued now, then end
//   pelk-deliver --watch [options]   keep delivering until stopped
//
// Options:
//   --volume DIR       the volume's host folder (default: PELKROOT, else Z:)
//   --sendmail CMD     relay command for other hosts (default: SYSTEM/SENDMAIL)
//   --interval SECS    pause between passes with --watch (default 1)
//   --log FILE         append the log there instead of standard output
//
// One agent works on a volume at a time (SYSTEM/DELIVER.LCK is held).

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "platform/dos/paths.h"
#include "platform/netware/process_shell.h"
#include "tools/pelk_deliver_agent.h"

namespace {

namespace fs = std::filesystem;
using namespace pelk;

constexpr const char* kUsage =
    "usage: pelk-deliver --once|--watch [--volume DIR] [--sendmail CMD] [--interval SECS] "
    "[--log FILE]\n";

// Set from the signal handler and polled by Watch, hence atomic.
std::atomic<bool> g_stop{false};

void OnStopSignal(int) { g_stop = true; }

struct Options {
  bool watch = false;
  bool once = false;
  std::optional<std::string> volume, sendmail, log_file;
  double interval = 1.0;
};

// Returns nullopt, which leads to the usage text and exit 2, on an unknown argument or a missing
// value.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Consumes the next argument, advancing i, or gives nullopt when the option is last.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--once") o.once = true;
    else if (arg == "--watch") o.watch = true;
    else if (arg == "--volume") { if (!(o.volume = value())) return std::nullopt; }
    else if (arg == "--sendmail") { if (!(o.sendmail = value())) return std::nullopt; }
    else if (arg == "--log") { if (!(o.log_file = value())) return std::nullopt; }
    else if (arg == "--interval") {
      auto text = value();
      if (!text) return std::nullopt;
      // Text that atof cannot read as a number gives 0 and is refused below, as is any negative
      // interval.
      o.interval = std::atof(text->c_str());
      if (o.interval <= 0) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Exactly one of --once and --watch must be given; neither or both is a usage error.
  if (o.once == o.watch) return std::nullopt;
  return o;
}

std::optional<fs::path> VolumeRoot(const Options& o) {
  if (o.volume) return fs::path(*o.volume);
  const char* root = std::getenv("PELKROOT");
  // An empty PELKROOT counts as unset, and the default DOS drive path goes through
  // dos::ResolvePath.
  std::string dos_root = root && *root ? root : "Z:\\";
  auto resolved = dos::ResolvePath(dos_root);
  if (!resolved) return std::nullopt;
  return *resolved;
}

// The server folder named in the process environment replaces SYSTEM only when no --volume was
// given.
deliver::Volume FindVolume(const Options& o, const fs::path& root) {
  deliver::Volume volume = deliver::VolumeAt(root);
  if (!o.volume) {
    if (auto server = netware::emu::FindServerFolder(netware::emu::ProcessEnvReader())) {
      volume.system_folder = *server;
    }
  }
  return volume;
}

// Held for the whole run; the kernel drops it when the agent dies.
bool TakeVolume(const deliver::Volume& volume) {
  fs::path path = volume.system_folder / "DELIVER.LCK";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
  return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Settings are read again on every pass, so edits to HOSTS or SENDMAIL take effect at the next
// pass.
void Watch(deliver::Agent& agent, const deliver::Volume& volume, const Options& options) {
  // For example, --interval 1.5 gives a 1500 ms pause, which is slept in 20 ms steps so a stop
  // signal ends the wait within about 20 ms.
  const auto pause = std::chrono::milliseconds(static_cast<long>(options.interval * 1000));
  while (!g_stop) {
    agent.UpdateSettings(deliver::LocalHosts(volume),
                         deliver::RelayCommand(volume, options.sendmail));
    agent.RunOnce();
    for (auto waited = std::chrono::milliseconds(0); waited < pause && !g_stop;
         waited += std::chrono::milliseconds(20)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

}  // namespace

// Exit codes: 2 for bad arguments, 1 when no volume is found, and 0 otherwise, including when
// another agent holds the lock.
int main(int argc, char** argv) {
  auto options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  auto root = VolumeRoot(*options);
  std::error_code ec;
  if (!root || !fs::is_directory(*root, ec)) {
    std::cerr << "pelk-deliver: no volume folder found (use --volume or PELKROOT)\n";
    return 1;
  }
  deliver::Volume volume = FindVolume(*options, *root);
  if (!fs::is_directory(volume.mail_folder, ec) || !fs::is_directory(volume.system_folder, ec)) {
    std::cerr << "pelk-deliver: " << root->string() << " holds no MAIL and SYSTEM folders\n";
    return 1;
  }
  std::ofstream log_file;
  // The file is opened for appending, so earlier runs' logs are kept.
  if (options->log_file) log_file.open(*options->log_file, std::ios::app);
  std::ostream& log = options->log_file ? static_cast<std::ostream&>(log_file) : std::cout;
  if (!TakeVolume(volume)) {
    log << "another delivery agent is at work on this volume" << std::endl;
    // Signal handlers are installed only after the lock is taken; an agent that finds the volume
    // busy ends here.
    return 0;
  }
  ::signal(SIGTERM, OnStopSignal);
  ::signal(SIGINT, OnStopSignal);

  deliver::AgentOptions agent_options;
  agent_options.volume = volume;
  // These first settings serve --once. Watch replaces them before each pass.
  agent_options.local_hosts = deliver::LocalHosts(volume);
  agent_options.relay = deliver::RelayCommand(volume, options->sendmail);
  // The callback refers to log, which outlives agent because agent is declared later and destroyed
  // first.
  agent_options.log = [&log](const std::string& line) { log << line << std::endl; };
  deliver::Agent agent(agent_options);
  if (options->once) {
    agent.RunOnce();
  } else {
    Watch(agent, volume, *options);
  }
  return 0;
}
