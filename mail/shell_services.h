#pragma once
// What the mailer asks of the NetWare shell once it runs: the mailbox
// semaphore, the broadcast mode and the purge. An interface, so the lock
// and the main loop run against a fake in tests.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace pelk::mail {

/// The semaphore every mailer opens at start-up and holds for the run: its
/// open count is the number of mailers running on the network.
inline constexpr std::string_view kMailerSemaphoreName = "PELK: An electronic mail system for Netware";

class ShellServices {
 public:
  virtual ~ShellServices() = default;

  struct Opened {
    uint32_t handle = 0;
    int open_count = 0;  ///< 0 when the open failed, so that nobody waits
  };
  virtual Opened OpenSemaphore(std::string_view name, int initial_value) = 0;
  /// The semaphore's open count now (0 when the call fails).
  virtual int ExamineOpenCount(uint32_t handle) = 0;
  virtual void CloseSemaphore(uint32_t handle) = 0;
  virtual int GetBroadcastMode() = 0;
  virtual void SetBroadcastMode(int mode) = 0;
  virtual void PurgeErasedFiles() = 0;
  /// The next waiting broadcast message (at most 58 characters); "" when
  /// none waits.
  virtual std::string GetBroadcastMessage() = 0;
  /// The IDENTIFICATION property of a user; "" when it cannot be read.
  virtual std::string GetUserFullName(std::string_view login_name) = 0;
};

/// A shell with nobody else on the network: every semaphore is ours alone.
/// `others` makes the mailbox semaphore look held by another program for
/// that many more looks (opens and examinations; tests of the busy wait).
/// With `waits_for_us` that program is a mailer waiting in its turn for our
/// open to go: it gets on only while we have the semaphore closed, one step
/// each time we close it.
class LoneShell : public ShellServices {
 public:
  Opened OpenSemaphore(std::string_view, int) override {
    Look();
    return {1, 1 + (others_ > 0)};
  }
  int ExamineOpenCount(uint32_t handle) override {
    if (handle == kMailersHandle) return mailers_;
    Look();
    return 1 + (others_ > 0);
  }
  void CloseSemaphore(uint32_t) override {
    if (waits_for_us_ && others_ > 0) --others_;
  }
  int GetBroadcastMode() override { return mode_; }
  void SetBroadcastMode(int mode) override { mode_ = mode > 3 ? 0 : mode; }
  void PurgeErasedFiles() override {}
  std::string GetBroadcastMessage() override {
    if (messages_.empty()) return {};
    std::string next = std::move(messages_.front());
    messages_.pop_front();
    return next;
  }
  std::string GetUserFullName(std::string_view) override { return full_name_; }

  void set_others(int looks, bool waits_for_us = false) {
    others_ = looks;
    waits_for_us_ = waits_for_us;
  }
  int examinations() const { return examinations_; }
  /// The handle tests give the mailer for the mailer semaphore, whose open
  /// count is `mailers`.
  static constexpr uint32_t kMailersHandle = 0xFFFF0001;
  void set_mailers(int mailers) { mailers_ = mailers; }
  /// A broadcast message waits for the station.
  void Send(std::string message) { messages_.push_back(std::move(message)); }
  size_t waiting() const { return messages_.size(); }
  void set_full_name(std::string name) { full_name_ = std::move(name); }
  int mode() const { return mode_; }

 private:
  void Look() {
    ++examinations_;
    if (!waits_for_us_ && others_ > 0) --others_;
  }

  int others_ = 0;
  bool waits_for_us_ = false;
  int examinations_ = 0;
  int mode_ = 0;
  int mailers_ = 1;
  std::deque<std::string> messages_;
  std::string full_name_;
};

}  // namespace pelk::mail
