/*
 * MacroPlayer walks its copy of a body with DecodeStep, starting the body again while plays are
 * left, and keeps the last jump step for TakeJump; the jump commands then call Jump to move the
 * position. MacroRecorder gathers steps into a body capped at kMaxMacroBody and hands it over with
 * Finish.
 */
#include "editor/macros/macro_player.h"

namespace pelk::editor {

void MacroPlayer::Start(std::span<const uint8_t> body, Cmd started_by, int repeats) {
  body_.assign(body.begin(), body.end());
  pos_ = 0;
  running_ = !body_.empty();
  // `repeats` counts every play, so 1 leaves none after the first and 10 leaves nine.
  repeats_left_ = repeats - 1;
  started_by_ = started_by;
  jump_.reset();
}

void MacroPlayer::Stop() {
  running_ = false;
  repeats_left_ = 0;
  jump_.reset();
}

std::optional<MacroStep> MacroPlayer::Next() {
  // Cleared on every call, so TakeJump only ever sees the step just handed out.
  jump_.reset();
  if (!running_) return std::nullopt;
  // With no plays left, the position stays at the end, DecodeStep gives nullopt and the macro
  // stops; an undecodable byte ends it the same way.
  if (pos_ >= body_.size() && repeats_left_ > 0) {
    --repeats_left_;
    pos_ = 0;
  }
  std::optional<MacroStep> step = DecodeStep(body_, pos_);
  if (!step) {
    Stop();
    return std::nullopt;
  }
  pos_ = step->next;
  if (IsMacroJump(step->cmd)) jump_ = step;
  return step;
}

std::optional<MacroStep> MacroPlayer::TakeJump() {
  std::optional<MacroStep> out = jump_;
  jump_.reset();
  return running_ ? out : std::nullopt;
}

bool MacroPlayer::Jump(const MacroStep& step) {
  // A jump at position 4 has its offset at 5; an offset of -5 lands on 0. A target equal to the
  // size is allowed: the next Next ends or restarts the body.
  auto target = static_cast<long>(step.operand) + step.offset;
  if (target < 0 || target > static_cast<long>(body_.size())) {
    Stop();
    return false;
  }
  pos_ = static_cast<size_t>(target);
  return true;
}

void MacroRecorder::Begin(uint16_t key) {
  body_.clear();
  key_ = key;
  recording_ = true;
}

bool MacroRecorder::Append(Cmd cmd, uint8_t ch) {
  uint8_t step[2] = {static_cast<uint8_t>(cmd), ch};
  // Only InsertChar carries a second byte, its character.
  return Append(std::span<const uint8_t>(step, cmd == Cmd::InsertChar ? 2 : 1));
}

bool MacroRecorder::Append(std::span<const uint8_t> bytes) {
  // All or nothing: a rejected append leaves the body as it was.
  if (body_.size() + bytes.size() > kMaxMacroBody) return false;
  body_.insert(body_.end(), bytes.begin(), bytes.end());
  return true;
}

std::vector<uint8_t> MacroRecorder::Finish() {
  recording_ = false;
  return std::move(body_);
}

void MacroRecorder::Abort() {
  recording_ = false;
  body_.clear();
}

}  // namespace pelk::editor
