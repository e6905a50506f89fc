#pragma once
// Playing a macro back and recording one. The player works on its own copy
// of the body, so a macro that changes the macro table (MacroRead in its
// body, StoreMacro during a pause, a new recording of the scrap macro)
// goes on with the bytes it started with.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "editor/macros/macro_table.h"

namespace pelk::editor {

class MacroPlayer {
 public:
  /// Starts a body; `repeats` plays in all (RepeatCmd), `started_by` is the
  /// command that started it (MacroKey or ExecuteScrap).
  void Start(std::span<const uint8_t> body, Cmd started_by, int repeats);
  void Stop();
  bool running() const { return running_; }
  Cmd started_by() const { return started_by_; }

  /// The next step. At the end of the body the macro starts again while
  /// plays are left; nullopt when it has ended, or when it met a byte that
  /// is no command (the macro ends there too).
  std::optional<MacroStep> Next();
  /// A command of the macro failed: this play is the last one.
  void StopRepeating() { repeats_left_ = 0; }

  /// The jump step just handed out, for the jump commands; nullopt outside
  /// a macro or when the last step was no jump.
  std::optional<MacroStep> TakeJump();
  /// Continues at the jump's target; a target outside the body ends the
  /// macro (false).
  bool Jump(const MacroStep& step);

 private:
  std::vector<uint8_t> body_;
  size_t pos_ = 0;
  bool running_ = false;
  int repeats_left_ = 0;
  Cmd started_by_ = Cmd::MacroKey;
  std::optional<MacroStep> jump_;
};

class MacroRecorder {
 public:
  /// Starts recording for `key` (kScrapKey for the scrap macro).
  void Begin(uint16_t key);
  bool recording() const { return recording_; }
  uint16_t key() const { return key_; }
  /// Appends a step or a played body; false when the body would pass 500
  /// bytes (the caller stops the recording).
  bool Append(Cmd cmd, uint8_t ch);
  bool Append(std::span<const uint8_t> bytes);
  /// Stops and hands over the body.
  std::vector<uint8_t> Finish();
  void Abort();

 private:
  std::vector<uint8_t> body_;
  uint16_t key_ = kScrapKey;
  bool recording_ = false;
};

}  // namespace pelk::editor
