/*
 * Delivers the mail queued in the per-user directories of a volume's mail folder. RunOnce reloads
 * the bindery and, in each directory, clears envelopes whose text is gone, then passes each
 * complete job through Decide and Route. From there a job goes either to DeliverLocal, which
 * follows redirect.dat chains, or to Relay, which hands it to an outside command. Each path ends
 * in one fate: delivered, handed on, returned to the directory's owner as a bounce, or kept, and
 * only a kept job stays on disk. bindery_, last_kept_, kept_logged_ and relay_retry_ carry state
 * from one call to the next.
 */
#include "tools/deliver/agent.h"

#include <cstdio>

#include "platform/netware/file_server.h"
#include "queue/job_read.h"
#include "tools/deliver/bounce.h"
#include "tools/deliver/identity.h"
#include "tools/deliver/mailbox.h"
#include "tools/deliver/relay.h"

namespace pelk::deliver {
namespace fs = std::filesystem;
using netware::emu::BinderyUser;

namespace {

// A redirect chain longer than this is taken for a loop.
constexpr std::size_t kMaxRedirects = 8;

// The whole address when it has no '@': "bob@h" and "bob" both give "bob".
std::string UserPart(std::string_view address) {
  return std::string(address.substr(0, address.find('@')));
}

// Empty when there is no '@', which FollowRedirect reads as a local target.
std::string HostPart(std::string_view address) {
  auto at = address.find('@');
  return at == std::string_view::npos ? std::string() : std::string(address.substr(at + 1));
}

// Read with the rights of the directory's owner; no rights, an unreadable file or an empty one all
// give "", which DeliverLocal takes as no redirect.
std::string FirstLine(const fs::path& path) {
  ActingAsOwner owner(path.parent_path());
  if (!owner.ok()) return {};
  auto lines = queue::ReadPlainFileLines(path);
  if (!lines || lines->empty()) return {};
  return std::string(TrimBlanks(lines->front()));
}

// Reads the directory name as a hexadecimal object ID in either letter case, so "1A" and "1a" give
// 26; more than eight digits would not fit 32 bits, and any other character gives no ID.
std::optional<uint32_t> ObjectIdOfDirectory(const fs::path& directory) {
  const std::string name = directory.filename().string();
  if (name.empty() || name.size() > 8) return std::nullopt;
  uint32_t id = 0;
  for (char ch : name) {
    int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                         : -1;
    if (digit < 0) return std::nullopt;
    id = id * 16 + static_cast<uint32_t>(digit);
  }
  return id;
}

}  // namespace

Agent::Agent(AgentOptions options) : options_(std::move(options)) {}

// Uses the clock from the options when one is set, so log stamps and bounce dates can be fixed.
dos::DateTime Agent::Now() {
  return (options_.clock ? *options_.clock : dos::CurrentClock()).Now();
}

void Agent::Log(const Message& m, const std::string& text) {
  if (!options_.log) return;
  dos::DateTime now = Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", now.year, now.month,
                now.day, now.hour, now.minute, now.second);
  // Each line reads "YYYY-MM-DD hh:mm:ss label: text", where the label is the directory name, a
  // slash and the job number.
  options_.log(stamp + m.label + ": " + text);
}

// The host is lowered before the lookup, so local_hosts must hold lower-case names for any host to
// match.
bool Agent::IsLocal(const std::string& host) const {
  return options_.local_hosts.count(LowerAscii(host)) > 0;
}

void Agent::UpdateSettings(std::set<std::string> local_hosts, std::vector<std::string> relay) {
  options_.local_hosts = std::move(local_hosts);
  options_.relay = std::move(relay);
}

// The bindery is loaded afresh on every pass; when loading fails, no job is touched and every
// count stays zero.
PassCounts Agent::RunOnce() {
  PassCounts counts;
  std::string error;
  if (auto bindery = netware::emu::FileServer(options_.volume.system_folder).LoadBindery(error)) {
    bindery_ = std::move(*bindery);
    bindery_problem_.clear();
  } else {
    // A watching agent tries every pass; the log says it once.
    if (options_.log && error != bindery_problem_) options_.log("cannot read the bindery: " + error);
    // Cleared on success, so the same problem coming back later is logged again.
    bindery_problem_ = error;
    return counts;
  }
  OpenJournal();
  if (!SettlePendingAppend()) return counts;
  std::error_code ec;
  for (fs::directory_iterator it(options_.volume.mail_folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_directory()) continue;
    // Lone envelopes go first, before the complete jobs of the same directory are delivered.
    ClearLoneEnvelopes(it->path());
    for (const queue::JobOnDisk& job : queue::CompleteJobs(it->path())) {
      switch (DeliverJob(it->path(), job)) {
        case Fate::kDelivered: ++counts.delivered; break;
        case Fate::kHandedOn: ++counts.handed_on; break;
        case Fate::kReturned: ++counts.returned; break;
        case Fate::kKept: ++counts.kept; break;
      }
    }
  }
  return counts;
}

// An envelope is removed only when its job is not locked and no .TXT of the same number exists in
// any letter case; a failed removal is skipped without a log line.
void Agent::ClearLoneEnvelopes(const fs::path& directory) {
  for (const queue::JobOnDisk& lone : queue::LoneEnvelopes(directory)) {
    std::error_code ec;
    if (queue::JobLocked(directory, lone.number)) continue;
    if (fs::exists(FindNoCase(directory, std::to_string(lone.number) + ".TXT"), ec)) continue;
    if (!fs::remove(lone.envelope, ec)) continue;
    Message m{directory, lone, directory.filename().string() + "/" + std::to_string(lone.number),
              "", {}};
    Log(m, "removed the envelope of a job already delivered");
  }
}

Fate Agent::DeliverJob(const fs::path& directory, const queue::JobOnDisk& job) {
  Message m{directory, job, directory.filename().string() + "/" + std::to_string(job.number), "",
            {}};
  // current_ points at m only while Decide runs and is reset before m goes out of scope.
  current_ = &m;
  Fate fate = Decide(m);
  current_ = nullptr;
  if (fate != Fate::kKept) {
    // Only these two fates wrote a mailbox; a job that was handed on does not call after_append.
    if ((fate == Fate::kDelivered || fate == Fate::kReturned) && options_.after_append) {
      options_.after_append();
    }
    std::error_code ec;
    // The text goes first: an envelope left alone holds no message, and the
    // next pass clears it away.
    fs::remove(job.text, ec);
    if (!ec) fs::remove(job.envelope, ec);
    if (ec) {
      // The journal keeps the record: the next pass removes the job rather
      // than deliver it again.
      Log(m, "could not remove the job (" + ec.message() + ")");
    } else {
      journal_.Clear();
    }
  }
  return fate;
}

// Delivers a message that has no job on disk, with the caller's bindery replacing the loaded one.
// why gets the reason for a keep and is otherwise empty; it is cleared first so that a reason from
// an earlier call cannot show.
Fate Agent::DeliverFromOutside(const netware::emu::Bindery& bindery, const BinderyUser& user,
                               const std::string& sender, const std::vector<std::string>& lines,
                               std::string& why) {
  bindery_ = bindery;
  Message m{{}, {}, "local/" + user.login_name, sender, lines};
  last_kept_.clear();
  std::set<std::string> visited;
  Fate fate = DeliverLocal(m, user, visited);
  why = last_kept_;
  return fate;
}

Fate Agent::Decide(Message& m) {
  // A locked job is left without a log line.
  if (queue::JobLocked(m.directory, m.job.number)) return Fate::kKept;
  dos::Result<std::vector<std::string>> text = dos::Fail(dos::kAccessDenied);
  dos::Result<queue::Envelope> envelope = dos::Fail(dos::kAccessDenied);
  {
    // The owner's rights last only for these reads; the routing that follows runs without them.
    ActingAsOwner owner(m.directory);
    if (!owner.ok()) return Keep(m, "cannot take on the rights of the owner of the directory");
    text = queue::ReadPlainFileLines(m.job.text);
    envelope = queue::ReadEnvelope(m.job.envelope);
    m.text_identity = mail::IdentityOf(m.job.text);
  }
  if (!text) {
    return Keep(m, "cannot read " + m.job.text.filename().string() + " (" +
                       std::string(dos::ErrorText(text.error())) + ")");
  }
  m.lines = std::move(*text);
  if (!envelope) {
    // A malformed envelope is returned to the directory's owner, while any other read error leaves
    // the job kept for a later pass.
    if (envelope.error() != dos::kBadFormat) {
      return Keep(m, "cannot read " + m.job.envelope.filename().string());
    }
    return Return(m, "", "its envelope has fewer than three lines");
  }
  m.sender = std::string(TrimBlanks(envelope->sender));
  const std::string recipient(TrimBlanks(envelope->recipient));
  if (m.lines.empty()) return Return(m, recipient, "the message is empty");
  return Route(m, std::string(TrimBlanks(envelope->host)), recipient);
}

Fate Agent::Route(const Message& m, const std::string& host, const std::string& recipient) {
  if (!IsLocal(host)) return Relay(m, recipient);
  const std::string login = UserPart(recipient);
  if (login.empty() || !netware::emu::LoginNameProblem(login).empty()) {
    return Return(m, recipient, "not a valid local address");
  }
  const BinderyUser* user = bindery_.Find(login);
  if (!user) {
    const std::string why = "no local user " + netware::emu::UpperAscii(login);
    // The user may be on a damaged line: the mail waits until it is mended
    // rather than going back to the sender.
    if (!bindery_.damaged.empty()) return Keep(m, why + " and the bindery has damaged lines");
    return Return(m, recipient, why);
  }
  std::set<std::string> visited;
  return DeliverLocal(m, *user, visited);
}

// Mail directories are named by the user's object ID in hexadecimal and are found in any letter
// case.
std::optional<fs::path> Agent::MailDirectoryOf(const BinderyUser& user) {
  fs::path directory =
      FindNoCase(options_.volume.mail_folder, netware::emu::HexText(user.object_id));
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) return std::nullopt;
  return directory;
}

Fate Agent::DeliverLocal(const Message& m, const BinderyUser& user,
                         std::set<std::string>& visited) {
  auto directory = MailDirectoryOf(user);
  if (!directory) return Keep(m, "no mail directory for " + user.login_name);
  const std::string target = FirstLine(FindNoCase(*directory, "redirect.dat"));
  if (!target.empty()) return FollowRedirect(m, user, target, visited);
  std::string problem;
  if (!Append(user, m.sender, m.lines, problem)) return Keep(m, problem);
  std::string via = visited.empty() ? "" : ", redirected";
  Log(m, "delivered to " + user.login_name + via + " (from " + m.sender + ")");
  return Fate::kDelivered;
}

// Example: A redirects to B and B back to A. FollowRedirect(A) records A and delivers on to B;
// FollowRedirect(B) records B, finds A already visited, logs a loop and appends to B's mailbox. A
// redirect to oneself ends the same way at once.
Fate Agent::FollowRedirect(const Message& m, const BinderyUser& user, const std::string& target,
                           std::set<std::string>& visited) {
  visited.insert(user.login_name);
  const std::string host = HostPart(target);
  const BinderyUser* next = nullptr;
  if (host.empty() || IsLocal(host)) {
    next = bindery_.Find(UserPart(target));
    // Checked in order: a target that is not a valid local user, then a repeat or a chain with
    // more than kMaxRedirects users recorded; only a fresh user is followed.
    if (next == nullptr || !netware::emu::LoginNameProblem(UserPart(target)).empty()) {
      Log(m, "redirect of " + user.login_name + " to " + target + " names no local user");
    } else if (visited.count(next->login_name) || visited.size() > kMaxRedirects) {
      Log(m, "redirects of " + user.login_name + " go round in a loop");
    } else {
      return DeliverLocal(m, *next, visited);
    }
  } else if (RelayableAddress(target)) {
    return Relay(m, target);
  } else {
    Log(m, "redirect of " + user.login_name + " to " + target + " is not a valid address");
  }
  // A redirect that leads nowhere must not lose the message: it stays with
  // the user who set it.
  std::string problem;
  if (!Append(user, m.sender, m.lines, problem)) return Keep(m, problem);
  Log(m, "delivered to " + user.login_name + " (from " + m.sender + ")");
  return Fate::kDelivered;
}

Fate Agent::Relay(const Message& m, const std::string& recipient) {
  if (!RelayableAddress(recipient)) return Return(m, recipient, "not a valid address");
  if (options_.relay.empty()) return Keep(m, "no relay command for " + recipient);
  // A relay that failed is not run again for the same job at every pass.
  const std::string key = m.label + "\n" + recipient;
  const auto now = std::chrono::steady_clock::now();
  // While the wait lasts, the job is kept without a log line and without running the command.
  if (auto retry = relay_retry_.find(key); retry != relay_retry_.end() && now < retry->second) {
    return Fate::kKept;
  }
  // A sender the relay would not take goes out as MAILER-DAEMON.
  const std::string sender = RelayableAddress(m.sender) ? m.sender : "MAILER-DAEMON";
  RelayResult result = HandToRelay(options_.relay, sender, recipient, m.lines);
  if (!result.handed_on) {
    // The next try waits relay_retry from now; a success erases the entry.
    relay_retry_[key] = now + options_.relay_retry;
    return Keep(m, result.problem + " for " + recipient);
  }
  relay_retry_.erase(key);
  Log(m, "handed on for " + recipient + " (from " + m.sender + ")");
  return Fate::kHandedOn;
}

Fate Agent::Return(const Message& m, const std::string& recipient, const std::string& reason) {
  // The directory's owner is the user whose object ID its name spells; a job in a directory that
  // no user owns cannot bounce and is kept.
  auto id = ObjectIdOfDirectory(m.directory);
  const BinderyUser* owner = id ? bindery_.FindObject(*id) : nullptr;
  if (!owner) return Keep(m, reason + "; no user owns this directory to return it to");
  // With several local hosts, the set's first in sort order signs the bounce; with none, localhost
  // does.
  const std::string agent =
      AgentAddress(options_.local_hosts.empty() ? "localhost" : *options_.local_hosts.begin());
  // The bounce is addressed to the sender, or to the owner's login when the envelope gave no
  // sender, but it always lands in the owner's mailbox.
  const std::string to = m.sender.empty() ? owner->login_name : m.sender;
  std::string problem;
  if (!Append(*owner, agent, BounceMessage(agent, to, recipient, reason, m.lines, Now()),
              problem)) {
    return Keep(m, reason + "; returning it failed: " + problem);
  }
  Log(m, "returned to " + owner->login_name + ": " + reason +
             (recipient.empty() ? "" : " (" + recipient + ")"));
  return Fate::kReturned;
}

Fate Agent::Keep(const Message& m, const std::string& why) {
  last_kept_ = why;
  const std::string key = m.label + "\n" + why;
  // Each reason is logged once per job label for the Agent's lifetime, so a job kept on every pass
  // does not fill the log; last_kept_ still gets every reason.
  if (kept_logged_.insert(key).second) Log(m, "kept: " + why);
  return Fate::kKept;
}

bool Agent::Append(const BinderyUser& user, const std::string& sender,
                   const std::vector<std::string>& lines, std::string& problem) {
  auto directory = MailDirectoryOf(user);
  if (!directory) {
    problem = "no mail directory for " + user.login_name;
    return false;
  }
  dos::Status status = dos::Fail(dos::kAccessDenied);
  {
    // The owner's rights are held only for the append; without them, status stays access denied.
    ActingAsOwner owner(*directory);
    if (owner.ok()) {
      status = AppendToMailbox(*directory, user.login_name, MailboxEntry(sender, lines, Now()),
                               options_.lock_patience, JournalSteps(*directory, user.login_name));
    }
  }
  if (status) return true;
  journal_.Clear();  // the append was undone, or never began
  problem = status.error() == dos::kLockViolation
                ? "the mailbox of " + user.login_name + " stayed locked"
                : "cannot write the mailbox of " + user.login_name + " (" +
                      std::string(dos::ErrorText(status.error())) + ")";
  return false;
}

}  // namespace pelk::deliver
