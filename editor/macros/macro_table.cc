/*
 * Records and steps are encoded and decoded here. WalkRecords splits an area into records, and
 * Locate, MacroTable::Find and FindMacro search its result. Store takes out an old record by
 * moving the later ones down and refilling the freed tail with kMacroFill, then appends the new
 * record at used_. CheckMacroFile and CheckScrapRecord run ValidMacroBody on every body.
 */
#include "editor/macros/macro_table.h"

#include <algorithm>

#include "editor/config/config.h"

namespace pelk::editor {

namespace {

// Little-endian: bytes 0x05 0x00 give 5; the caller makes sure both bytes lie in the span.
uint16_t Word(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void PutWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Where the record of `key` starts in `area`, with its whole length.
struct Located {
  size_t at = 0;
  size_t length = 0;
};
// Positions add up header plus body: with bodies of 3 and 6 bytes, the second record is at 7 with
// length 10.
std::optional<Located> Locate(std::span<const uint8_t> area, uint16_t key) {
  size_t at = 0;
  for (const MacroRecordView& record : WalkRecords(area)) {
    size_t length = kMacroHeader + record.body.size();
    if (record.key == key) return Located{at, length};
    at += length;
  }
  return std::nullopt;
}

}  // namespace

bool IsMacroJump(Cmd cmd) {
  return cmd == Cmd::MacroJumpFalse || cmd == Cmd::MacroJumpTrue || cmd == Cmd::MacroJump;
}

std::optional<MacroStep> DecodeStep(std::span<const uint8_t> body, size_t pos) {
  if (pos >= body.size() || body[pos] >= kCommandCount) return std::nullopt;
  MacroStep step;
  step.cmd = static_cast<Cmd>(body[pos]);
  step.next = pos + 1;
  if (step.cmd == Cmd::InsertChar) {
    if (step.next >= body.size()) return std::nullopt;
    step.ch = body[step.next++];
  } else if (IsMacroJump(step.cmd)) {
    // A jump needs two operand bytes after its command byte.
    if (step.next + 2 > body.size()) return std::nullopt;
    step.operand = step.next;
    // The offset is signed: 0xFF 0xFF gives -1, which lands on the jump's own command byte, one
    // before `operand`.
    step.offset = static_cast<int16_t>(Word(body, step.next));
    step.next += 2;
  }
  return step;
}

bool ValidMacroBody(std::span<const uint8_t> body) {
  for (size_t pos = 0; pos < body.size();) {
    std::optional<MacroStep> step = DecodeStep(body, pos);
    if (!step) return false;
    if (IsMacroJump(step->cmd)) {
      // The same bound MacroPlayer::Jump applies: the end of the body is a valid target.
      auto target = static_cast<long>(step->operand) + step->offset;
      if (target < 0 || target > static_cast<long>(body.size())) return false;
    }
    pos = step->next;
  }
  return true;
}

std::vector<MacroRecordView> WalkRecords(std::span<const uint8_t> area) {
  std::vector<MacroRecordView> out;
  size_t at = 0;
  // The walk ends at the end marker or at a header or body cut short; nothing after such a point
  // is seen.
  while (at + kMacroHeader <= area.size()) {
    uint16_t length = Word(area, at);
    if (length == kMacroEnd || at + kMacroHeader + length > area.size()) break;
    out.push_back({Word(area, at + 2), area.subspan(at + kMacroHeader, length)});
    at += kMacroHeader + length;
  }
  return out;
}

std::optional<std::span<const uint8_t>> MacroTable::Find(uint16_t key) const {
  for (const MacroRecordView& record : Records()) {
    if (record.key == key) return record.body;
  }
  return std::nullopt;
}

bool MacroTable::Store(uint16_t key, std::span<const uint8_t> body) {
  std::optional<Located> old = Locate(Used(), key);
  size_t freed = old ? old->length : 0;
  // The record and the end marker after it must fit before anything moves.
  if (!exists() || kMacroHeader + body.size() + 2 > free() + freed) return false;
  if (old) Remove(old->at, old->length);
  std::vector<uint8_t> record = MakeMacroRecord(key, body);
  // The bytes after the new record are still kMacroFill, so the end marker follows it.
  std::copy(record.begin(), record.end(), bytes_.begin() + static_cast<ptrdiff_t>(used_));
  used_ += record.size();
  return true;
}

void MacroTable::Remove(size_t at, size_t length) {
  auto first = bytes_.begin() + static_cast<ptrdiff_t>(at);
  auto end = bytes_.begin() + static_cast<ptrdiff_t>(used_);
  // Later records move down over the removed one; the freed tail is refilled so it reads as the
  // end marker.
  std::copy(first + static_cast<ptrdiff_t>(length), end, first);
  used_ -= length;
  std::fill(bytes_.begin() + static_cast<ptrdiff_t>(used_), end, kMacroFill);
}

void MacroTable::Clear() {
  std::fill(bytes_.begin(), bytes_.end(), kMacroFill);
  used_ = 0;
}

void MacroTable::Assign(std::span<const uint8_t> records) {
  Clear();
  // Data longer than the table is cut at its size; the rest stays filled from Clear.
  used_ = std::min(records.size(), bytes_.size());
  std::copy_n(records.begin(), used_, bytes_.begin());
}

FoundMacro FindMacro(const MacroTable& table, std::span<const uint8_t> builtin, uint16_t key) {
  // A record in the table hides a built-in one with the same key.
  if (std::optional<std::span<const uint8_t>> body = table.Find(key)) return {MacroSource::kTable, *body};
  for (const MacroRecordView& record : WalkRecords(builtin)) {
    if (record.key == key) return {MacroSource::kBuiltin, record.body};
  }
  return {};
}

MacroFileCheck CheckMacroFile(std::span<const uint8_t> data, size_t table_size, size_t* used) {
  *used = 0;
  // Fewer than two free bytes leave no room for the end marker.
  if (data.size() + 2 > table_size) return MacroFileCheck::kBadSize;
  size_t at = 0;
  while (at + kMacroHeader <= data.size()) {
    uint16_t length = Word(data, at);
    // Bytes after the end marker are not counted in `used`, so they are dropped.
    if (length == kMacroEnd) break;
    if (at + kMacroHeader + length > data.size()) return MacroFileCheck::kBadSize;
    uint16_t key = Word(data, at + 2);
    std::span<const uint8_t> body = data.subspan(at + kMacroHeader, length);
    // A key past the key table or a body with a bad step or jump rejects the whole file.
    if (key >= kKeyCodeCount || !ValidMacroBody(body)) return MacroFileCheck::kBadContent;
    at += kMacroHeader + length;
  }
  *used = at;
  return MacroFileCheck::kOk;
}

MacroFileCheck CheckScrapRecord(std::span<const uint8_t> data, std::vector<uint8_t>* body) {
  body->clear();
  if (data.size() < kMacroHeader) return MacroFileCheck::kBadSize;
  uint16_t length = Word(data, 0);
  // Only the first record is read; its key field is not checked and bytes after its body are
  // ignored.
  if (length > kMaxMacroBody || kMacroHeader + length > data.size()) return MacroFileCheck::kBadSize;
  std::span<const uint8_t> bytes = data.subspan(kMacroHeader, length);
  if (!ValidMacroBody(bytes)) return MacroFileCheck::kBadContent;
  body->assign(bytes.begin(), bytes.end());
  return MacroFileCheck::kOk;
}

std::vector<uint8_t> MakeMacroRecord(uint16_t key, std::span<const uint8_t> body) {
  std::vector<uint8_t> out;
  PutWord(out, static_cast<uint16_t>(body.size()));
  PutWord(out, key);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace pelk::editor
