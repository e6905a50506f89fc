#pragma once
// The delivery agent: takes every complete job from every user's mail
// directory and delivers it to a local mailbox (following redirect.dat),
// hands it to the relay command for another host, or returns it to its
// sender. A job is removed only once its message is safely in a mailbox or
// with the relay, so a crash never loses a message; and every append to a
// mailbox is recorded in the agent's journal first (delivery_journal.h), so
// a crash between the append and the removal of the job does not deliver
// it twice either.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/netware/bindery.h"
#include "queue/job_scan.h"
#include "tools/deliver/delivery_journal.h"
#include "tools/deliver/mailbox.h"
#include "tools/deliver/volume.h"

namespace pelk::deliver {

struct AgentOptions {
  Volume volume;
  std::set<std::string> local_hosts;  ///< lower case
  std::vector<std::string> relay;     ///< command words; empty: none
  /// Receives one line per job and per problem, without a line end.
  std::function<void(const std::string&)> log;
  dos::Clock* clock = nullptr;  ///< nullptr: the process clock
  /// How long a mailbox lock held by a live program is waited for before
  /// the job is left for the next pass.
  std::chrono::milliseconds lock_patience = std::chrono::seconds(30);
  /// How long a job whose relay failed waits before the relay is tried again.
  std::chrono::milliseconds relay_retry = std::chrono::minutes(1);
  /// Runs when a job's message is in a mailbox, before the job is removed:
  /// tests stop the agent there, as a crash would.
  std::function<void()> after_append;
};

enum class Fate { kDelivered, kHandedOn, kReturned, kKept };

struct PassCounts {
  int delivered = 0, handed_on = 0, returned = 0, kept = 0;
  int Done() const { return delivered + handed_on + returned; }
};

class Agent {
 public:
  explicit Agent(AgentOptions options);

  /// One pass over every mail directory of the volume.
  PassCounts RunOnce();

  /// New volume settings for the next pass (a watching agent reads them
  /// before every pass, so a changed HOSTS or SENDMAIL needs no restart).
  void UpdateSettings(std::set<std::string> local_hosts, std::vector<std::string> relay);

  /// What happened to one job (its files are removed unless it was kept).
  Fate DeliverJob(const std::filesystem::path& directory, const queue::JobOnDisk& job);

  /// A message from outside the volume (pelk-deliver --local) for `user`,
  /// delivered as a job's message is: to the mailbox or where the user's
  /// redirect.dat sends it, with `bindery` for the users a redirect names.
  /// When it is kept, `why` says what stopped it.
  Fate DeliverFromOutside(const netware::emu::Bindery& bindery,
                          const netware::emu::BinderyUser& user, const std::string& sender,
                          const std::vector<std::string>& lines, std::string& why);

 private:
  struct Message {
    std::filesystem::path directory;
    queue::JobOnDisk job;
    std::string label;   // "<directory>/<n>" for the log
    std::string sender;  // envelope line 2, or "" when unknown
    std::vector<std::string> lines;
    // The job's text file, taken when it is read: the journal names the job
    // by it, and later, with a recipient's rights, it may be out of sight.
    mail::FileIdentity text_identity;
  };
  void ClearLoneEnvelopes(const std::filesystem::path& directory);
  Fate Decide(Message& m);
  Fate Route(const Message& m, const std::string& host, const std::string& recipient);
  Fate DeliverLocal(const Message& m, const netware::emu::BinderyUser& user,
                    std::set<std::string>& visited);
  Fate FollowRedirect(const Message& m, const netware::emu::BinderyUser& user,
                      const std::string& target, std::set<std::string>& visited);
  Fate Relay(const Message& m, const std::string& recipient);
  Fate Return(const Message& m, const std::string& recipient, const std::string& reason);
  Fate Keep(const Message& m, const std::string& why);
  bool Append(const netware::emu::BinderyUser& user, const std::string& sender,
              const std::vector<std::string>& lines, std::string& problem);
  // The journal (agent_journal.cc).
  void OpenJournal();
  mail::AppendSteps JournalSteps(const std::filesystem::path& mail_directory, const std::string& login);
  /// Settles the append an earlier run left unfinished; false while it
  /// cannot be (its mailbox stays locked), and nothing else is delivered
  /// meanwhile, so that the journal keeps its record.
  bool SettlePendingAppend();
  std::optional<std::filesystem::path> MailDirectoryOf(const netware::emu::BinderyUser& user);
  bool IsLocal(const std::string& host) const;
  void Log(const Message& m, const std::string& text);
  dos::DateTime Now();

  AgentOptions options_;
  netware::emu::Bindery bindery_;
  std::set<std::string> kept_logged_;  // a kept job is logged once per reason
  std::string bindery_problem_;        // the last one logged, until it is gone
  std::string last_kept_;              // why the last message was kept
  std::map<std::string, std::chrono::steady_clock::time_point> relay_retry_;
  DeliveryJournal journal_;
  bool journal_tried_ = false;
  const Message* current_ = nullptr;  // the job being delivered
};

}  // namespace pelk::deliver
