// pelk-deliver --local: one message from the host's mail system into the
// mailboxes of the logins named, through the agent's own delivery.

#include "tools/deliver/local.h"

#include <sysexits.h>

#include <fstream>
#include <ostream>
#include <set>

#include "platform/netware/file_server.h"
#include "queue/job_read.h"
#include "tools/deliver/agent.h"
#include "tools/deliver/local_message.h"

namespace pelk::deliver {
namespace {

using netware::emu::Bindery;
using netware::emu::BinderyUser;

constexpr std::string_view kLocalUsage =
    "usage: pelk-deliver --local LOGIN... [-f SENDER] [--volume DIR] [--log FILE]";

LocalOutcome Fails(int code, std::string reason) { return {code, std::move(reason)}; }

// The users the logins name, each once; on failure `outcome` says why and
// nothing may be delivered.
std::vector<BinderyUser> UsersOf(const Bindery& bindery, const std::vector<std::string>& logins,
                                 LocalOutcome& outcome) {
  std::vector<BinderyUser> users;
  std::set<uint32_t> seen;
  for (const std::string& login : logins) {
    // A name that cannot be a login is not repeated: it may hold anything.
    if (!netware::emu::LoginNameProblem(login).empty()) {
      outcome = Fails(EX_NOUSER, "a LOGIN is no login name (letters, digits, - _ . only)");
      return {};
    }
    const BinderyUser* user = bindery.Find(login);
    if (user == nullptr) {
      const std::string name = netware::emu::UpperAscii(login);
      // The user may stand on a damaged line: the mail waits until it is
      // mended rather than going back to its sender.
      outcome = bindery.damaged.empty()
                    ? Fails(EX_NOUSER, "no Pelk user " + name + " on this volume")
                    : Fails(EX_TEMPFAIL, "no Pelk user " + name + " and the bindery has damaged lines");
      return {};
    }
    if (seen.insert(user->object_id).second) users.push_back(*user);
  }
  return users;
}

Agent AgentFor(const LocalRequest& request) {
  AgentOptions options;
  options.volume = request.volume;
  options.local_hosts = LocalHosts(request.volume);
  options.relay = RelayCommand(request.volume, std::nullopt);
  options.log = request.log;
  options.lock_patience = request.lock_patience;
  return Agent(options);
}

struct CommandLine {
  LocalRequest request;
  std::optional<std::string> volume_folder, log_file;
};

// nullopt for a command line that is not --local's.
std::optional<CommandLine> ParseLocal(const std::vector<std::string>& args) {
  CommandLine line;
  bool local = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::optional<std::string>& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (arg == "--local") {
      local = true;
    } else if (arg == "-f") {
      if (!value(line.request.sender)) return std::nullopt;
    } else if (arg == "--volume") {
      if (!value(line.volume_folder)) return std::nullopt;
    } else if (arg == "--log") {
      if (!value(line.log_file)) return std::nullopt;
    } else if (arg.starts_with("-")) {
      return std::nullopt;
    } else {
      line.request.logins.push_back(arg);
    }
  }
  if (!local || line.request.logins.empty()) return std::nullopt;
  return line;
}

}  // namespace

LocalOutcome DeliverLocally(const LocalRequest& request, std::string_view input) {
  std::string problem;
  auto message = ParseOutsideMessage(input, problem);
  if (!message) return Fails(EX_DATAERR, problem);
  std::string error;
  auto bindery = netware::emu::FileServer(request.volume.system_folder).LoadBindery(error);
  if (!bindery) return Fails(EX_TEMPFAIL, "cannot read the bindery: " + error);
  LocalOutcome outcome;
  const std::vector<BinderyUser> users = UsersOf(*bindery, request.logins, outcome);
  if (users.empty()) return outcome;
  const std::string sender = EnvelopeSenderOf(*message, request.sender);
  Agent agent = AgentFor(request);
  for (const BinderyUser& user : users) {
    std::string why;
    Fate fate = agent.DeliverFromOutside(*bindery, user, sender, message->lines, why);
    // The others still get their copy; the host's mail system tries again.
    if (fate != Fate::kDelivered && fate != Fate::kHandedOn && outcome.exit_code == EX_OK) {
      outcome = Fails(EX_TEMPFAIL, why.empty() ? "not delivered to " + user.login_name : why);
    }
  }
  return outcome;
}

int RunLocalDelivery(const std::vector<std::string>& args, int input_fd, std::ostream& err) {
  auto fail = [&err](const LocalOutcome& outcome) {
    err << "pelk-deliver: " << outcome.reason << "\n";
    return outcome.exit_code;
  };
  auto line = ParseLocal(args);
  if (!line) return fail(Fails(EX_USAGE, std::string(kLocalUsage)));
  // Read first: a mail system may take a closed pipe for a crash.
  auto input = queue::ReadEverything(input_fd);
  if (!input) return fail(Fails(EX_TEMPFAIL, "cannot read the message from standard input"));
  std::string problem;
  auto volume = LocateVolume(line->volume_folder, problem);
  if (!volume) return fail(Fails(EX_TEMPFAIL, problem));
  line->request.volume = *volume;
  std::ofstream log;
  if (line->log_file) {
    log.open(*line->log_file, std::ios::app);
    if (!log) return fail(Fails(EX_TEMPFAIL, "cannot open the log " + *line->log_file));
    line->request.log = [&log](const std::string& text) { log << text << std::endl; };
  }
  LocalOutcome outcome = DeliverLocally(line->request, *input);
  return outcome.exit_code == EX_OK ? EX_OK : fail(outcome);
}

}  // namespace pelk::deliver
