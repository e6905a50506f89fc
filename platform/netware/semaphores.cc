/*
 * Keeps named semaphores as files SEMAPHOR/<hash>-<k>, each holding the decimal value, a newline
 * and the name. Every open holds an exclusive lock on one slot byte from kSlotBase on. Open walks
 * the chain of files for the name's hash under the SEMAPHOR.LCK table lock, then reuses the named
 * file or an idle one and takes a slot. Examine and List read a file and count its locked slot
 * bytes to get the number of opens.
 */
#include "platform/netware/semaphores.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

namespace pelk::netware::emu {
namespace {

// Open slots are single lock bytes counted from this offset, one per open; a lock may cover bytes
// past the file's end, so the file need not grow.
constexpr off_t kSlotBase = 1 << 20;
constexpr int kMaxCollisions = 1000;
constexpr char kFolder[] = "SEMAPHOR";
constexpr char kTableLock[] = "SEMAPHOR.LCK";

// The text is "<value>\n<name>", so "3\nQUEUE" gives value 3 and name QUEUE; a missing newline or
// non-digits before it give nullopt.
std::optional<SemaphoreState> ParseSemaphore(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  size_t end = text->find('\n');
  if (end == std::string::npos) return std::nullopt;
  SemaphoreState state;
  auto [at, error] = std::from_chars(text->data(), text->data() + end, state.value);
  if (error != std::errc() || at != text->data() + end) return std::nullopt;
  state.name = text->substr(end + 1);
  return state;
}

int OpensElsewhere(const StateFile& file) {
  return file.CountLockedElsewhere(kSlotBase, kMaxSemaphoreOpens);
}

// The first free slot byte wins, and with every slot held the open fails; the file moves into the
// result, which keeps the lock.
std::optional<SemaphoreOpen> TakeSlot(StateFile file) {
  for (int slot = 0; slot < kMaxSemaphoreOpens; ++slot) {
    if (file.TryLock(StateFile::Kind::kExclusive, kSlotBase + slot, 1)) {
      return SemaphoreOpen(std::move(file), slot);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string SemaphoreHashName(std::string_view name) {
  uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
  for (char ch : name) {
    hash ^= static_cast<uint8_t>(ch);
    hash *= 0x100000001B3ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(hash));
  return text;
}

// A null hash falls back to FNV-1a.
SemaphoreTable::SemaphoreTable(std::filesystem::path folder, HashFunction hash)
    : folder_(std::move(folder)), hash_(hash ? hash : &SemaphoreHashName) {}

std::optional<SemaphoreOpen> SemaphoreTable::Open(std::string_view name, int initial_value) {
  std::optional<TableLock> table = TableLock::Acquire(folder_ / kTableLock);
  if (!table) return std::nullopt;
  const std::string stem = hash_(name);
  std::optional<std::filesystem::path> reusable;
  std::filesystem::path target;
  bool fresh = true;
  // Probing goes on past idle entries, because the name may lie further along the chain; a missing
  // file ends the chain, which means the name is not in it.
  for (int k = 0;; ++k) {
    if (k == kMaxCollisions) return std::nullopt;
    std::filesystem::path path = folder_ / kFolder / (stem + "-" + std::to_string(k));
    StateFile file = StateFile::Open(path, /*create=*/false);
    if (!file.is_open() && errno == ELOOP) continue;  // a link left here: not a slot to use
    if (!file.is_open()) {
      if (errno != ENOENT) return std::nullopt;
      // The earliest idle or unreadable entry is reused before the chain grows by one.
      target = reusable.value_or(path);
      break;
    }
    std::optional<SemaphoreState> state = ParseSemaphore(file.ReadAll());
    const int opens = OpensElsewhere(file);
    if (state && state->name == name) {
      target = path;
      // A matching file that nobody else has open restarts at initial_value.
      fresh = opens == 0;
      break;
    }
    if ((opens == 0 || !state) && !reusable) reusable = path;
  }
  StateFile file = StateFile::Open(target, /*create=*/true);
  if (!file.is_open()) return std::nullopt;
  if (fresh && !file.WriteAll(std::to_string(initial_value) + "\n" + std::string(name))) {
    return std::nullopt;
  }
  return TakeSlot(std::move(file));
}

std::optional<SemaphoreState> SemaphoreTable::Examine(const SemaphoreOpen& open) {
  std::optional<SemaphoreState> state = ParseSemaphore(open.file().ReadAll());
  // The one added counts the caller's own open.
  if (state) state->open_count = OpensElsewhere(open.file()) + 1;
  return state;
}

std::vector<SemaphoreState> SemaphoreTable::List() const {
  std::vector<SemaphoreState> states;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_ / kFolder, error)) {
    StateFile file = StateFile::Open(entry.path(), /*create=*/false);
    if (!file.is_open()) continue;
    std::optional<SemaphoreState> state = ParseSemaphore(file.ReadAll());
    if (!state) continue;
    state->open_count = OpensElsewhere(file);
    // Files that nobody has open are left out.
    if (state->open_count > 0) states.push_back(std::move(*state));
  }
  return states;
}

}  // namespace pelk::netware::emu
