// pelk-deliver: the delivery agent of a Pelk volume.
//
//   pelk-deliver --once  [options]   deliver what is queued now, then end
//   pelk-deliver --watch [options]   keep delivering until stopped
//   pelk-deliver --local LOGIN...    deliver the message on standard input
//                                    (local.h)
//
// Options:
//   --volume DIR       the volume's host folder (default: PELKROOT, else Z:)
//   --sendmail CMD     relay command for other hosts (default: SYSTEM/SENDMAIL)
//   --interval SECS    pause between passes with --watch (default 1)
//   --log FILE         append the log there instead of standard output
//
// One agent works on a volume at a time (SYSTEM/DELIVER.LCK is held, the
// agent's user's alone); a second one says which process has the volume
// and ends with exit code 75 (try again later).

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/dos/help_version.h"
#include "tools/deliver/agent.h"
#include "tools/deliver/agent_lock.h"
#include "tools/deliver/command_line.h"
#include "tools/deliver/local.h"

namespace {

namespace fs = std::filesystem;
using namespace pelk;

constexpr const char* kUsage =
    "usage: pelk-deliver --once|--watch [--volume DIR] [--sendmail CMD] [--interval SECS] "
    "[--log FILE]\n"
    "       pelk-deliver --local LOGIN... [-f SENDER] [--volume DIR] [--log FILE]\n"
    "       pelk-deliver --help | --version\n";

// EX_TEMPFAIL: another agent has the volume; try again later.
constexpr int kTryLater = 75;

std::atomic<bool> g_stop{false};

void OnStopSignal(int) { g_stop = true; }

struct Options {
  bool watch = false;
  bool once = false;
  std::optional<std::string> volume, sendmail, log_file;
  double interval = 1.0;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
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
      o.interval = std::atof(text->c_str());
      if (o.interval <= 0) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (o.once == o.watch) return std::nullopt;
  return o;
}

// The volume settings, with a line in the log for a file passed over; the
// same complaint is not repeated at every pass of a watching agent.
class Settings {
 public:
  Settings(const deliver::Volume& volume, const Options& options,
           std::function<void(const std::string&)> log)
      : volume_(volume), options_(options), log_(std::move(log)) {}

  void Read() {
    std::string hosts_problem, relay_problem;
    hosts_ = deliver::LocalHosts(volume_, &hosts_problem);
    relay_ = deliver::RelayCommand(volume_, options_.sendmail, &relay_problem);
    for (const std::string* problem : {&hosts_problem, &relay_problem}) {
      if (!problem->empty() && told_.insert(*problem).second) log_(*problem);
    }
  }
  const std::set<std::string>& hosts() const { return hosts_; }
  const std::vector<std::string>& relay() const { return relay_; }

 private:
  const deliver::Volume& volume_;
  const Options& options_;
  std::function<void(const std::string&)> log_;
  std::set<std::string> told_;
  std::set<std::string> hosts_;
  std::vector<std::string> relay_;
};

void Watch(deliver::Agent& agent, Settings& settings, const Options& options) {
  const auto pause = std::chrono::milliseconds(static_cast<long>(options.interval * 1000));
  while (!g_stop) {
    settings.Read();
    agent.UpdateSettings(settings.hosts(), settings.relay());
    agent.RunOnce();
    for (auto waited = std::chrono::milliseconds(0); waited < pause && !g_stop;
         waited += std::chrono::milliseconds(20)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

constexpr const char* kHelp =
    "\n"
    "  --once            deliver every queued job of the volume, then end (exit 75:\n"
    "                    another agent has the volume; try again later)\n"
    "  --watch           keep delivering until stopped (SIGTERM, Ctrl-C)\n"
    "  --local LOGIN...  put the message on standard input into the mailbox of\n"
    "                    each LOGIN: the mailbox command of the host's mail system.\n"
    "                    Exit 0 delivered, 65 not a message, 67 unknown user,\n"
    "                    75 try again later (a reason goes to standard error)\n"
    "  -f SENDER         with --local: the envelope sender (else the message's\n"
    "                    Return-Path, else its From: address)\n"
    "  --volume DIR      the volume's host folder (default: PELKROOT, else Z:)\n"
    "  --sendmail CMD    relay command for other hosts (default: SYSTEM/SENDMAIL)\n"
    "  --interval SECS   pause between passes with --watch (default 1)\n"
    "  --log FILE        append the log there (default: standard output;\n"
    "                    with --local: no log)\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string help = std::string(kUsage) + kHelp;
  if (dos::AnswerHelpOrVersion(argc, argv, {"pelk-deliver", help})) return 0;
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Further along the options (pelk-deliver --once --help) they are asked
  // for too, but never as a --local delivery's login or value.
  switch (deliver::FindInfoRequest(args)) {
    case deliver::InfoRequest::kHelp: std::cout << help; return 0;
    case deliver::InfoRequest::kVersion: std::cout << dos::VersionLine("pelk-deliver"); return 0;
    case deliver::InfoRequest::kNone: break;
  }
  if (deliver::AsksForLocalDelivery(args)) {
    return deliver::RunLocalDelivery(args, STDIN_FILENO, std::cerr);
  }
  auto options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  std::string problem;
  auto located = deliver::LocateVolume(options->volume, problem);
  if (!located) {
    std::cerr << "pelk-deliver: " << problem << "\n";
    return 1;
  }
  const deliver::Volume& volume = *located;
  std::ofstream log_file;
  if (options->log_file) {
    log_file.open(*options->log_file, std::ios::app);
    if (!log_file) {
      std::cerr << "pelk-deliver: cannot open the log " << *options->log_file << "\n";
      return 1;
    }
  }
  std::ostream& log = options->log_file ? static_cast<std::ostream&>(log_file) : std::cout;
  // Held for the whole run; the kernel drops it when the agent dies.
  deliver::AgentLock lock(volume.system_folder);
  switch (lock.outcome()) {
    case deliver::AgentLock::Outcome::kTaken: break;
    case deliver::AgentLock::Outcome::kBusy: {
      // Nothing was delivered: that is no success, and cron or a service
      // manager should try again later.
      const std::string line = "another delivery agent is at work on this volume: " + lock.holder() +
                               " holds " + lock.path().string();
      log << line << std::endl;
      if (options->log_file) std::cerr << "pelk-deliver: " << line << "\n";
      return kTryLater;
    }
    case deliver::AgentLock::Outcome::kFailed:
      std::cerr << "pelk-deliver: cannot take " << lock.path().string() << ": " << lock.problem() << "\n";
      return 1;
  }
  ::signal(SIGTERM, OnStopSignal);
  ::signal(SIGINT, OnStopSignal);

  auto log_line = [&log](const std::string& line) { log << line << std::endl; };
  Settings settings(volume, *options, log_line);
  settings.Read();
  deliver::AgentOptions agent_options;
  agent_options.volume = volume;
  agent_options.local_hosts = settings.hosts();
  agent_options.relay = settings.relay();
  agent_options.log = log_line;
  deliver::Agent agent(agent_options);
  if (options->once) {
    agent.RunOnce();
  } else {
    Watch(agent, settings, *options);
  }
  return 0;
}
