#include "platform/netware/message_queues.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "platform/netware/shell.h"
#include "platform/netware/state_file.h"

namespace pelk::netware::emu {
namespace {

constexpr char kFolder[] = "MESSAGES";

bool ValidNumber(int number) { return number >= 1 && number <= kMaxConnections; }

// Offsets of the records' starts; a truncated last record is dropped.
std::vector<size_t> RecordStarts(const std::string& data) {
  std::vector<size_t> starts;
  for (size_t at = 0; at < data.size();) {
    const size_t length = static_cast<uint8_t>(data[at]);
    if (at + 1 + length > data.size()) break;
    starts.push_back(at);
    at += 1 + length;
  }
  return starts;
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
  struct stat status {};
  if (fstat(file.fd(), &status) != 0) return SendResult::kFailed;
  // The size bounds the count: every record takes at least one byte more
  // than the shortest message, at most one more than the longest.
  if (status.st_size >= kMaxWaitingMessages * (1 + kMaxBroadcastMessage)) return SendResult::kQueueFull;
  text = text.substr(0, kMaxBroadcastMessage);
  std::string record(1, static_cast<char>(text.size()));
  record.append(text);
  return file.Append(record) ? SendResult::kQueued : SendResult::kFailed;
}

std::optional<std::string> MessageQueues::Fetch(int number) {
  if (!ValidNumber(number)) return std::nullopt;
  StateFile file = StateFile::Open(QueuePath(number), /*create=*/false);
  if (!file.is_open() || !file.Lock(StateFile::Kind::kExclusive, 0, 0)) return std::nullopt;
  std::optional<std::string> data = file.ReadAll();
  if (!data || RecordStarts(*data).empty()) return std::nullopt;
  const size_t length = static_cast<uint8_t>((*data)[0]);
  std::string message = data->substr(1, length);
  if (!file.WriteAll(std::string_view(*data).substr(1 + length))) return std::nullopt;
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
  if (!file.is_open() || !file.Lock(StateFile::Kind::kExclusive, 0, 0)) return StateFile();
  return file;
}

void MessageQueues::ClearHeld(const StateFile& queue) { (void)queue.WriteAll(""); }

int MessageQueues::Count(int number) const {
  if (!ValidNumber(number)) return 0;
  StateFile file = StateFile::Open(QueuePath(number), /*create=*/false);
  if (!file.is_open() || !file.Lock(StateFile::Kind::kShared, 0, 0)) return 0;
  std::optional<std::string> data = file.ReadAll();
  return data ? static_cast<int>(RecordStarts(*data).size()) : 0;
}

}  // namespace pelk::netware::emu
