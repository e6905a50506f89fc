/*
 * Keeps each connection's record as key=value lines in its own file and tracks who holds which
 * number through byte-range locks on that file. Take picks a number under the table lock, locks
 * the record's hold byte for as long as the returned Held lives, and writes the record under the
 * content byte. Read, SetBroadcastMode and List act only on numbers whose hold byte is locked
 * elsewhere. They take the content byte shared or exclusive around each read or rewrite.
 */
#include "platform/netware/connections.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "platform/netware/bindery.h"
#include "platform/netware/shell.h"

namespace pelk::netware::emu {
namespace {

constexpr off_t kContentByte = 0;
// The hold byte sits at offset 1048576, apart from content byte 0, so the two locks are taken and
// released independently.
constexpr off_t kHoldByte = 1 << 20;
constexpr char kFolder[] = "CONNECT";
constexpr char kTableLock[] = "CONNECT.LCK";

bool ValidNumber(int number) { return number >= 1 && number <= kMaxConnections; }

template <size_t N>
std::string BytesText(const std::array<uint8_t, N>& bytes) {
  std::string text;
  // Bytes are written as space-separated decimals, e.g. {1, 2, 3} becomes "1 2 3".
  for (uint8_t byte : bytes) text += (text.empty() ? "" : " ") + std::to_string(byte);
  return text;
}

template <size_t N>
bool ParseBytes(std::string_view text, std::array<uint8_t, N>& bytes) {
  // Exactly N numbers are read, and extra trailing numbers are ignored. A missing or non-numeric
  // one, or one above 255, fails; for N = 3, "1 2" fails.
  std::istringstream in{std::string(text)};
  for (uint8_t& byte : bytes) {
    unsigned value = 0;
    if (!(in >> value) || value > 255) return false;
    byte = static_cast<uint8_t>(value);
  }
  return true;
}

template <class T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
  // from_chars must consume the whole text, so "12x" and an empty value fail, as does a value that
  // overflows T. With base 16, "0A" reads as 10.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Returns false only when a known numeric or byte field fails to parse. Login and host take any
// text.
bool ApplyField(std::string_view key, std::string_view value, ConnectionRecord& record) {
  if (key == "login") { record.login_name = std::string(value); return true; }
  if (key == "host") { record.host = std::string(value); return true; }
  if (key == "object") return ParseNumber(value, record.object_id, 16);
  if (key == "type") return ParseNumber(value, record.object_type);
  if (key == "time") return ParseBytes(value, record.login_time);
  if (key == "node") return ParseBytes(value, record.node);
  if (key == "mode") return ParseNumber(value, record.broadcast_mode);
  if (key == "pid") return ParseNumber(value, record.pid);
  return true;  // a field of a later version
}

// What a rewrite leaves after a shorter record until it cuts the file: a
// line of a field no version reads, so every parser passes over it.
std::string RecordFiller(size_t n) {
  constexpr std::string_view kKey = "pad=";
  // Example: n = 10 gives "pad=", five blanks and a newline, 10 bytes in all. For n of 5 or less
  // the result is the 5-byte "pad=\n".
  const size_t blanks = n > kKey.size() + 1 ? n - kKey.size() - 1 : 0;
  return std::string(kKey) + std::string(blanks, ' ') + "\n";
}

std::string NumberName(int number) {
  char name[8];
  // Numbers are zero-padded to three digits, so connection 7 is the file "007".
  std::snprintf(name, sizeof name, "%03d", number);
  return name;
}

}  // namespace

std::string FormatConnection(const ConnectionRecord& record) {
  // The object ID is written through HexText, to match the base 16 read in ApplyField. Field order
  // does not matter to the parser.
  return "login=" + record.login_name + "\nobject=" + HexText(record.object_id) +
         "\ntype=" + std::to_string(record.object_type) + "\ntime=" + BytesText(record.login_time) +
         "\nnode=" + BytesText(record.node) + "\nmode=" + std::to_string(record.broadcast_mode) +
         "\npid=" + std::to_string(record.pid) + "\nhost=" + record.host + "\n";
}

std::optional<ConnectionRecord> ParseConnection(std::string_view text, int number) {
  ConnectionRecord record;
  record.number = number;
  bool any = false;
  // Every line needs an '='. The last line may lack its newline, but an empty line inside the
  // text, as in "a=1\n\nb=2", rejects the whole record.
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    if (!ApplyField(line.substr(0, equals), line.substr(equals + 1), record)) return std::nullopt;
    any = true;
  }
  // Empty text is not a record, so a file that was created but never written reads as nullopt.
  if (!any) return std::nullopt;
  return record;
}

bool WriteConnection(const StateFile& file, const ConnectionRecord& record) {
  return file.Rewrite(FormatConnection(record), RecordFiller);
}

ConnectionTable::ConnectionTable(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path ConnectionTable::RecordPath(int number) const {
  return folder_ / kFolder / NumberName(number);
}

std::optional<ConnectionTable::Held> ConnectionTable::Take(ConnectionRecord record, int preferred,
                                                           MessageQueues* queues) {
  std::optional<TableLock> table = TableLock::Acquire(folder_ / kTableLock);
  if (!table) return std::nullopt;
  // Attempt 0 tries preferred, and attempts 1 to 250 then scan in order, skipping preferred. For
  // preferred 5 the order is 5, 1, 2, 3, 4, 6 and so on. An invalid preferred such as 0 just skips
  // attempt 0.
  for (int attempt = 0; attempt <= kMaxConnections; ++attempt) {
    const int number = attempt == 0 ? preferred : attempt;
    if (!ValidNumber(number) || (attempt != 0 && number == preferred)) continue;
    StateFile file = StateFile::Open(RecordPath(number), /*create=*/true);
    if (!file.is_open()) continue;  // e.g. a link left under the number's name
    // The queue is held before the hold byte is tried. Without queues it stays a default
    // StateFile, and the check below is skipped.
    StateFile queue = queues ? queues->Hold(number) : StateFile();
    if (!file.TryLock(StateFile::Kind::kExclusive, kHoldByte, 1)) continue;
    // A free number whose record or queue somebody keeps locked is one this
    // station cannot use; it takes the next rather than wait for it.
    if (queues && !queue.is_open()) continue;
    // The content byte is held only for the write and let go right after, while the hold byte
    // stays locked in the Held.
    if (!file.TryLock(StateFile::Kind::kExclusive, kContentByte, 1)) continue;
    // Messages left for an earlier holder are cleared only after both locks on the record are
    // owned.
    if (queue.is_open()) MessageQueues::ClearHeld(queue);
    record.number = number;
    const bool written = WriteConnection(file, record);
    file.Unlock(kContentByte, 1);
    // A failed write gives up at once instead of trying another number.
    if (!written) return std::nullopt;
    return Held{number, std::move(file)};
  }
  // Reached only when every valid number was skipped.
  errno = EBUSY;
  return std::nullopt;
}

bool ConnectionTable::IsInUse(int number) const {
  if (!ValidNumber(number)) return false;
  StateFile file = StateFile::Open(RecordPath(number), /*create=*/false);
  // What marks a number as used is the hold byte being locked elsewhere, not the file existing. A
  // file left by a holder that has gone is free.
  return file.is_open() && file.IsLockedElsewhere(kHoldByte);
}

std::optional<ConnectionRecord> ConnectionTable::Read(int number) const {
  if (!ValidNumber(number)) return std::nullopt;
  StateFile file = StateFile::Open(RecordPath(number), /*create=*/false);
  if (!file.is_open() || !file.IsLockedElsewhere(kHoldByte)) return std::nullopt;
  // Lock may wait here, unlike TryLock in Take. A shared lock lets readers overlap but keeps a
  // writer out.
  if (!file.Lock(StateFile::Kind::kShared, kContentByte, 1)) return std::nullopt;
  std::optional<std::string> text = file.ReadAll();
  file.Unlock(kContentByte, 1);
  if (!text) return std::nullopt;
  return ParseConnection(*text, number);
}

bool ConnectionTable::SetBroadcastMode(int number, uint8_t mode) {
  if (!ValidNumber(number)) return false;
  StateFile file = StateFile::Open(RecordPath(number), /*create=*/false);
  if (!file.is_open() || !file.IsLockedElsewhere(kHoldByte)) return false;
  // The exclusive lock covers the whole read, change and rewrite, so no other writer using this
  // byte changes the record in between.
  if (!file.Lock(StateFile::Kind::kExclusive, kContentByte, 1)) return false;
  std::optional<std::string> text = file.ReadAll();
  std::optional<ConnectionRecord> record = text ? ParseConnection(*text, number) : std::nullopt;
  bool written = false;
  if (record) {
    record->broadcast_mode = mode;
    written = WriteConnection(file, *record);
  }
  file.Unlock(kContentByte, 1);
  return written;
}

std::vector<ConnectionRecord> ConnectionTable::List() const {
  std::vector<ConnectionRecord> records;
  // A group member can keep every record locked; waiting the full patience
  // for each of them would hold the listing up for many minutes, so the
  // first wait that gives up ends it (TakeStuckLock names the holder).
  const bool stuck_before = StuckLockPending();
  for (int number = 1; number <= kMaxConnections; ++number) {
    if (std::optional<ConnectionRecord> record = Read(number)) records.push_back(std::move(*record));
    // Stops after the number whose wait gave up, so later numbers are not read.
    if (!stuck_before && StuckLockPending()) break;
  }
  return records;
}

}  // namespace pelk::netware::emu
