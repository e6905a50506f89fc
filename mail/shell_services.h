#pragma once
// What the mailer asks of the NetWare shell once it runs: the mailbox
// semaphore, the broadcast mode and the purge. An interface, so the lock
// and the main loop run against a fake in tests.

#include <cstdint>
#include <string_view>

namespace pelk::mail {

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
  int ExamineOpenCount(uint32_t) override {
    Look();
    return 1 + (others_ > 0);
  }
  void CloseSemaphore(uint32_t) override {
    if (waits_for_us_ && others_ > 0) --others_;
  }
  int GetBroadcastMode() override { return mode_; }
  void SetBroadcastMode(int mode) override { mode_ = mode > 3 ? 0 : mode; }
  void PurgeErasedFiles() override {}

  void set_others(int looks, bool waits_for_us = false) {
    others_ = looks;
    waits_for_us_ = waits_for_us;
  }
  int examinations() const { return examinations_; }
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
};

}  // namespace pelk::mail
