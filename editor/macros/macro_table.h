#pragma once
// Keyboard macros as records: a 16-bit length, a 16-bit key code and a body
// of command bytes, all little-endian, the same in memory and in macro
// files. Here are the steps of a body, the macro table that recordings and
// macro files fill, the lookup in the built-in table, and the checks that a
// macro made elsewhere must pass before it may be played.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "editor/config/commands.h"

namespace pelk::editor {

/// The key field of the scrap macro; never stored in the table.
inline constexpr uint16_t kScrapKey = 32767;
/// The longest body a recording or the scrap macro holds.
inline constexpr size_t kMaxMacroBody = 500;
/// Length and key.
inline constexpr size_t kMacroHeader = 4;
/// A length of all ones where a record would start ends a table.
inline constexpr uint16_t kMacroEnd = 0xFFFF;
/// Free space of a table is filled with this byte, so that the first free
/// position reads as the end marker.
inline constexpr uint8_t kMacroFill = 0xFF;

/// One step of a body: a command byte, its character (InsertChar) or its
/// signed 16-bit jump offset (the jump commands).
struct MacroStep {
  Cmd cmd = Cmd::Unassigned;
  uint8_t ch = 0;
  size_t operand = 0;  ///< position of the jump offset in the body
  int offset = 0;      ///< counted from `operand`
  size_t next = 0;     ///< position of the following step
};

bool IsMacroJump(Cmd cmd);
/// Decodes the step at `pos`; nullopt when the byte is no command or its
/// operand runs past the end of the body.
std::optional<MacroStep> DecodeStep(std::span<const uint8_t> body, size_t pos);
/// True when every step decodes and every jump lands inside the body (its
/// end included, which ends the macro).
bool ValidMacroBody(std::span<const uint8_t> body);

/// A record found in a table.
struct MacroRecordView {
  uint16_t key = 0;
  std::span<const uint8_t> body;
};

/// The records of a table area, up to its end marker or to the point where
/// no whole header (or no whole body) is left.
std::vector<MacroRecordView> WalkRecords(std::span<const uint8_t> area);

/// The macro table: `size` bytes (0 = no table), records one after another
/// from the start, the rest filled with 255.
class MacroTable {
 public:
  explicit MacroTable(size_t size = 0) : bytes_(size, kMacroFill) {}

  bool exists() const { return !bytes_.empty(); }
  size_t size() const { return bytes_.size(); }
  size_t used() const { return used_; }
  size_t free() const { return bytes_.size() - used_; }
  /// The records, without the end marker and the free space.
  std::span<const uint8_t> Used() const { return {bytes_.data(), used_}; }
  std::vector<MacroRecordView> Records() const { return WalkRecords(Used()); }
  std::optional<std::span<const uint8_t>> Find(uint16_t key) const;

  /// Stores a record under `key`, replacing the one there. False (and the
  /// old record kept) when the new one and the end marker do not fit.
  bool Store(uint16_t key, std::span<const uint8_t> body);
  void Clear();
  /// Replaces the contents with records already checked to fit.
  void Assign(std::span<const uint8_t> records);

 private:
  void Remove(size_t at, size_t length);

  std::vector<uint8_t> bytes_;
  size_t used_ = 0;
};

/// Where FindMacro found a macro.
enum class MacroSource { kNone, kTable, kBuiltin };
struct FoundMacro {
  MacroSource source = MacroSource::kNone;
  std::span<const uint8_t> body;
};
/// The macro table first, then the built-in table.
FoundMacro FindMacro(const MacroTable& table, std::span<const uint8_t> builtin, uint16_t key);

/// What a macro file or a start-up keystroke file was found to hold.
enum class MacroFileCheck { kOk, kBadSize, kBadContent };
/// Checks the bytes of a macro file for a table of `table_size` bytes: the
/// data must leave room for the end marker, every record must lie inside
/// the data, bind a key of the key table and hold a valid body. `used`
/// gets the length of the records to keep (trailing bytes that hold no
/// whole header are dropped).
MacroFileCheck CheckMacroFile(std::span<const uint8_t> data, size_t table_size, size_t* used);
/// Checks a start-up keystroke file: one scrap record whose body of at
/// most 500 bytes lies inside the data. `body` gets the body.
MacroFileCheck CheckScrapRecord(std::span<const uint8_t> data, std::vector<uint8_t>* body);

/// A record's bytes: length, key, body.
std::vector<uint8_t> MakeMacroRecord(uint16_t key, std::span<const uint8_t> body);

}  // namespace pelk::editor
