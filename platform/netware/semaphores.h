#pragma once
// Named semaphores: a value and the number of opens.
//
// SEMAPHOR/<hash>-<k> holds one semaphore: its value on the first line and
// its name (raw bytes) after it. The file name comes from a 64-bit hash of
// the name, so a name never becomes a path; <k> numbers names whose hashes
// collide. Every open holds an exclusive lock on one slot byte of the file
// for as long as the opener keeps it open, and the open count is the
// number of slot bytes locked: when a station dies, the kernel drops its
// locks and the count falls with no clean-up step. A semaphore whose count
// is 0 no longer exists; the next open makes it anew with its own initial
// value. Opens happen under SEMAPHOR.LCK; examining and closing need no
// table lock.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/netware/state_file.h"

namespace pelk::netware::emu {

/// Opens one semaphore may have at a time.
inline constexpr int kMaxSemaphoreOpens = 255;

/// One open of a semaphore, held by the opener; destroying it closes it.
class SemaphoreOpen {
 public:
  SemaphoreOpen(StateFile file, int slot) : file_(std::move(file)), slot_(slot) {}
  const StateFile& file() const { return file_; }
  int slot() const { return slot_; }

 private:
  StateFile file_;
  int slot_ = 0;
};

struct SemaphoreState {
  std::string name;  ///< raw bytes as opened
  int value = 0;     ///< -128 to 127
  int open_count = 0;
};

class SemaphoreTable {
 public:
  /// Names a semaphore's file from its name (SemaphoreHashName; tests pass
  /// one that makes names collide).
  using HashFunction = std::string (*)(std::string_view name);
  explicit SemaphoreTable(std::filesystem::path folder, HashFunction hash = nullptr);

  /// Opens `name` (1 to 127 bytes), making the semaphore with
  /// `initial_value` when nobody has it open. nullopt when the folder
  /// cannot be written or the semaphore has kMaxSemaphoreOpens opens.
  [[nodiscard]] std::optional<SemaphoreOpen> Open(std::string_view name, int initial_value);
  /// Value and open count as they are now.
  [[nodiscard]] static std::optional<SemaphoreState> Examine(const SemaphoreOpen& open);
  /// Every semaphore somebody has open, in file order.
  std::vector<SemaphoreState> List() const;

 private:
  std::filesystem::path folder_;
  HashFunction hash_;
};

/// The file name stem for a semaphore name: 16 hex digits of its hash.
std::string SemaphoreHashName(std::string_view name);

}  // namespace pelk::netware::emu
