#pragma once
// Terminal input to BIOS key words. A terminal sends bytes: plain characters,
// control codes and escape sequences (xterm, VT220/Linux console, rxvt,
// whatever terminfo lists), SGR mouse reports and UTF-8. The decoder turns
// them into the key words a PC keyboard would have produced, with the US
// keyboard's scan code on every key, because the editor matches some keys
// on the whole word.
//
// It is a pure function of the bytes (plus a terminfo key table), so tests
// drive it with byte strings; the terminal backend feeds it what it reads.

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/event.h"

namespace pelk::console {

/// How long a lone ESC waits for the rest of a sequence before it counts as
/// the Esc key (and ESC + a key as Alt + that key). The terminal backend
/// takes ESCDELAY (milliseconds) from the environment instead when set, as
/// curses programs do, so a user can type Esc then a key for Alt + it.
inline constexpr std::chrono::milliseconds kEscTimeout{50};

/// A key string from terminfo (kf1, khome, kbs ...) and the key it means.
struct KeyString {
  std::string bytes;
  KeyWord key;
};

/// A terminal's answer to a question the program asked: the keyboard
/// protocol flags it has on (`CSI ? flags u`, terminals with the kitty
/// keyboard protocol) or its device attributes (`CSI ? ... c`, every
/// terminal), which answer last and so end the wait for the other.
struct TerminalReport {
  enum class Kind : uint8_t { kKeyboardFlags, kDeviceAttributes };
  Kind kind = Kind::kDeviceAttributes;
  int value = 0;  ///< the flags of kKeyboardFlags
  friend bool operator==(const TerminalReport&, const TerminalReport&) = default;
};

/// One step of decoding the front of a byte queue.
struct DecodeStep {
  enum class Status : uint8_t {
    kEmpty,       ///< no bytes
    kIncomplete,  ///< the bytes start a sequence: wait for more or a timeout
    kDone,        ///< `length` bytes were decoded into `event` (or nothing)
  };
  Status status = Status::kEmpty;
  size_t length = 0;
  /// The key or mouse event; nullopt for a sequence that means no key
  /// (an unknown or unsupported report), which is dropped.
  std::optional<Event> event;
  /// Set for a report the program may have asked for (never with an event).
  std::optional<TerminalReport> report;
};

/// Decodes the front of `bytes`. `timed_out` says that no byte followed
/// within the escape timeout, so an incomplete sequence must be decided now (a lone
/// ESC is the Esc key, "ESC [" is Alt-[, a cut-off sequence is dropped).
/// Entries of `table` take precedence over the built-in sequences.
DecodeStep DecodeInput(std::string_view bytes, bool timed_out,
                       std::span<const KeyString> table = {});

/// One decoded piece of input with the bytes it came from.
struct DecodedInput {
  std::optional<Event> event;  ///< nullopt: bytes that mean no key
  std::string bytes;
  std::optional<TerminalReport> report;
};

/// A byte queue in front of DecodeInput.
class KeyDecoder {
 public:
  explicit KeyDecoder(std::vector<KeyString> table = {}) : table_(std::move(table)) {}

  void Feed(std::string_view bytes) { queue_.append(bytes); }
  /// The next complete piece of input; nullopt when the queue is empty or
  /// holds only the start of a sequence. With `timed_out` (no byte came for
  /// the escape timeout) a waiting start is decided instead of kept.
  std::optional<DecodedInput> Next(bool timed_out = false);
  /// True when bytes wait that may be the start of a sequence.
  bool Pending() const { return !queue_.empty(); }

 private:
  std::vector<KeyString> table_;
  std::string queue_;
};

/// The US keyboard's BIOS key word for a typed character (ASCII or a code
/// page 437 byte from 128 on): the character with the scan code of its key.
KeyWord CharacterKey(uint8_t ch);

}  // namespace pelk::console
