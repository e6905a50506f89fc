#include "platform/netware/message_queues.h"

#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "platform/netware/shell.h"
#include "platform/netware/state_file.h"

namespace pelk::netware::emu {
namespace {

constexpr char kFolder[] = "MESSAGES";

bool ValidNumber(int number) { return number >= 1 && number <= kMaxConnections; }

// The whole records at the start of a queue: how many, and the bytes they
// take. What follows them (a record cut short, or what a killed Fetch
// left) is no message.
struct WholeRecords {
  int count = 0;
  size_t length = 0;
};

WholeRecords Walk(std::string_view data) {
  WholeRecords whole;
  while (whole.length < data.size()) {
    const size_t next = whole.length + 1 + static_cast<uint8_t>(data[whole.length]);
    if (next > data.size()) break;
    whole.length = next;
    ++whole.count;
  }
  return whole;
}

// What a Fetch leaves after the remaining records until it cuts the file: a
// length byte that promises more than follows, so readers drop it as a
// record cut short. That holds for n up to 255, i.e. after taking a message
// of up to 254 bytes; Send writes at most 58.
std::string QueueFiller(size_t n) {
  std::string filler(n, '\0');
  filler[0] = '\xFF';
  return filler;
}

// Cuts off whatever follows the whole records, so that a record written
// after them is read. Only bytes no reader counts go.
std::optional<size_t> CutToWholeRecords(const StateFile& file, const std::string& data) {
  const size_t whole = Walk(data).length;
  if (whole < data.size() && ftruncate(file.fd(), static_cast<off_t>(whole)) != 0) return std::nullopt;
  return whole;
}

}  // namespace

MessageQueues::MessageQueues(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path MessageQueues::QueuePath(int number) const {
  char name[8];
  std::snprintf(name, sizeof name, "%03d", number);
  return folder_ / kFolder / name;
}

MessageQueues::SendResult MessageQueues::Send(int number, std::string_view text) {
  if (!ValidNumber(number)) return SendResult::kBadConnection;
  StateFile file = StateFile::Open(QueuePath(number), /*create=*/true);
  if (!file.is_open() || !file.Lock(StateFile::Kind::kExclusive, 0, 0)) return SendResult::kFailed;
  std::optional<std::string> data = file.ReadAll();
  std::optional<size_t> size = data ? CutToWholeRecords(file, *data) : std::nullopt;
  if (!size) return SendResult::kFailed;
  // The size bounds the count: every record takes at least one byte more
  // than the shortest message, at most one more than the longest.
  if (*size >= static_cast<size_t>(kMaxWaitingMessages * (1 + kMaxBroadcastMessage))) {
    return SendResult::kQueueFull;
  }
  text = text.substr(0, kMaxBroadcastMessage);
  std::string record(1, static_cast<char>(text.size()));
  record.append(text);
  return file.Append(record) ? SendResult::kQueued : SendResult::kFailed;
}

std::optional<std::string> MessageQueues::Fetch(int number) {
  if (!ValidNumber(number)) return std::nullopt;
  StateFile file = StateFile::Open(QueuePath(number), /*create=*/false);
  // A poll: a queue somebody else holds at this moment has nothing to give
  // now, and the station looks again at its next poll rather than wait.
  if (!file.is_open() || !file.TryLock(StateFile::Kind::kExclusive, 0, 0)) return std::nullopt;
  return FetchHeld(file);
}

std::optional<std::string> MessageQueues::FetchHeld(const StateFile& queue) {
  std::optional<std::string> data = queue.ReadAll();
  if (!data) return std::nullopt;
  // Cut first what no reader counts, so that what the rewrite leaves after
  // the remaining records is never longer than the message taken.
  std::optional<size_t> whole = CutToWholeRecords(queue, *data);
  if (!whole || *whole == 0) return std::nullopt;
  const size_t length = static_cast<uint8_t>((*data)[0]);
  std::string message = data->substr(1, length);
  std::string_view rest = std::string_view(*data).substr(1 + length, *whole - 1 - length);
  if (!queue.Rewrite(rest, QueueFiller)) return std::nullopt;
  return message;
}

void MessageQueues::Clear(int number) {
  if (!ValidNumber(number)) return;
  StateFile file = StateFile::Open(QueuePath(number), /*create=*/false);
  if (file.is_open() && file.Lock(StateFile::Kind::kExclusive, 0, 0)) ClearHeld(file);
}

StateFile MessageQueues::Hold(int number) {
  if (!ValidNumber(number)) return StateFile();
  StateFile file = StateFile::Open(QueuePath(number), /*create=*/true);
  if (!file.is_open() || !file.TryLock(StateFile::Kind::kExclusive, 0, 0)) return StateFile();
  return file;
}

void MessageQueues::ClearHeld(const StateFile& queue) { (void)queue.WriteAll(""); }

int MessageQueues::Count(int number) const {
  if (!ValidNumber(number)) return 0;
  StateFile file = StateFile::Open(QueuePath(number), /*create=*/false);
  if (!file.is_open() || !file.Lock(StateFile::Kind::kShared, 0, 0)) return 0;
  std::optional<std::string> data = file.ReadAll();
  return data ? Walk(*data).count : 0;
}

}  // namespace pelk::netware::emu
