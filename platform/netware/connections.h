#pragma once
// Connection numbers 1-250 and what the server knows of each station.
//
// CONNECT/nnn holds the record of connection nnn. A connection is in use
// while some process holds an exclusive lock on the record's hold byte;
// the taker keeps that lock open until it exits, so the number frees
// itself when the process ends, however it ends. Byte 0 guards the record's
// content. Taking a number happens under CONNECT.LCK.

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/netware/message_queues.h"
#include "platform/netware/state_file.h"

namespace pelk::netware::emu {

struct ConnectionRecord {
  int number = 0;                ///< 1-250
  std::string login_name;        ///< empty: nobody logged in
  uint32_t object_id = 0;        ///< 0: nobody logged in
  uint16_t object_type = 0;
  std::array<uint8_t, 7> login_time{};  ///< year - 1900, month, day, hour, minute, second, weekday
  std::array<uint8_t, 6> node{};        ///< node address, most significant byte first
  uint8_t broadcast_mode = 0;
  pid_t pid = 0;                 ///< the process that took the number
  std::string host;              ///< the machine it runs on
  friend bool operator==(const ConnectionRecord&, const ConnectionRecord&) = default;
};

/// The record as text lines and back (the file's content).
std::string FormatConnection(const ConnectionRecord& record);
/// nullopt when the text is not a record.
std::optional<ConnectionRecord> ParseConnection(std::string_view text, int number);
/// Replaces the record in `file`, whose content lock the caller holds, so
/// that a station reading it never finds it empty or cut, even when the
/// writer is killed half-way (StateFile::Rewrite). False on a write error.
[[nodiscard]] bool WriteConnection(const StateFile& file, const ConnectionRecord& record);

class ConnectionTable {
 public:
  explicit ConnectionTable(std::filesystem::path folder);

  /// A held connection number; destroying it gives the number back.
  struct Held {
    int number = 0;
    StateFile hold;
  };
  /// Takes a free number, trying `preferred` (when 1-250) first, and writes
  /// `record` (its number set) as its record. With `queues`, the number's
  /// broadcast messages left for an earlier holder are dropped. A number
  /// whose record or queue another open keeps locked is passed over.
  /// nullopt when no number could be taken; errno then says why: EBUSY
  /// when every number is in use, EAGAIN when the table lock stayed taken
  /// (TakeStuckLock names its holder), else why the folder cannot be
  /// written.
  [[nodiscard]] std::optional<Held> Take(ConnectionRecord record, int preferred = 0, MessageQueues* queues = nullptr);

  /// Whether some live process holds `number`.
  bool IsInUse(int number) const;
  /// The record of a connection in use; nullopt for a free or bad number.
  std::optional<ConnectionRecord> Read(int number) const;
  /// Sets the broadcast mode in the record of a connection in use.
  [[nodiscard]] bool SetBroadcastMode(int number, uint8_t mode);
  /// The records of every connection in use, in number order. A record
  /// whose lock stayed taken ends the list there (TakeStuckLock names its
  /// holder), so the whole listing waits at most one patience.
  std::vector<ConnectionRecord> List() const;

 private:
  std::filesystem::path RecordPath(int number) const;
  std::filesystem::path folder_;
};

}  // namespace pelk::netware::emu
