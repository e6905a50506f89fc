#pragma once
// Broadcast messages waiting for a connection: MESSAGES/nnn holds them in
// arrival order as length-prefixed records (one length byte, then up to 58
// bytes of code page 437 text). Senders append and the station takes the
// first record, both under an exclusive lock on the file, so messages are
// neither lost nor fetched twice, and each sender's messages keep their
// order.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/netware/state_file.h"

namespace pelk::netware::emu {

/// Full-length messages a station may have waiting (shorter ones fit in
/// greater number); more are refused, so a station that never fetches
/// cannot fill the server's disk.
inline constexpr int kMaxWaitingMessages = 4096;

class MessageQueues {
 public:
  explicit MessageQueues(std::filesystem::path folder);

  enum class SendResult { kQueued, kQueueFull, kBadConnection, kFailed };
  /// Appends `text`, cut to 58 bytes, to connection `number`'s queue. The
  /// caller checks that the connection is in use.
  [[nodiscard]] SendResult Send(int number, std::string_view text);
  /// The oldest waiting message, removed from the queue; nullopt when none
  /// waits, the queue cannot be read, or another open holds it locked right
  /// now (a poll never waits).
  [[nodiscard]] std::optional<std::string> Fetch(int number);
  /// The same from a queue the caller holds locked. Taking a message
  /// rewrites the queue in place (StateFile::Rewrite), so a station killed
  /// half-way loses neither that message nor the ones after it.
  [[nodiscard]] static std::optional<std::string> FetchHeld(const StateFile& queue);
  /// Drops every waiting message: a number taken anew starts empty.
  void Clear(int number);
  /// Holds connection `number`'s queue: senders wait until the result is
  /// gone. A station taking the number holds it while it takes the number
  /// and clears the queue, so a message sent to the new holder can never
  /// be cleared with the old holder's. Not open on failure, nor when
  /// another open holds the queue (never waits).
  [[nodiscard]] StateFile Hold(int number);
  /// Clears a queue held with Hold.
  static void ClearHeld(const StateFile& queue);
  /// How many messages wait.
  int Count(int number) const;

 private:
  std::filesystem::path QueuePath(int number) const;
  std::filesystem::path folder_;
};

}  // namespace pelk::netware::emu
