// Keyboard macros: recording (MacroRecord, "Assign to what key"), playing
// (MacroKey, ExecuteScrap, RepeatCmd after a macro), the commands inside
// macros (MacroPause and the jumps), macro files (MacroRead, MacroWrite,
// the -l and -e options) and the command source the key reader asks first.

#include "editor/macros/macro_file.h"
#include "editor/screen/editor.h"

namespace pelk::editor {

namespace {

constexpr int kNameMax = 99;
// Status line column of "R" (recording) and "P" (pausing).
constexpr size_t kMacroFlagCol = 22;
// A start-up keystroke file holds one scrap record.
constexpr size_t kScrapRecordMax = kMacroHeader + kMaxMacroBody;

constexpr std::string_view kAssignKey = "Assign to what key: (Enter for 'scrap', Escape to abort)";
constexpr std::string_view kAborted = "Macro assignment aborted";
constexpr std::string_view kOverlayCommand = "Overlay existing command";
constexpr std::string_view kTooLong = "Macro too long";
constexpr std::string_view kTableFull = "Macro table full";
constexpr std::string_view kActive = "Macro recording on or macro already active";
constexpr std::string_view kBadSize = "Invalid macro filesize.";
constexpr std::string_view kBadFile = "Invalid macro file.";
constexpr std::string_view kNoMacros = "No macros defined.";
constexpr std::string_view kNotFound = "File not found.";
constexpr std::string_view kOverlayFile = "Overlay existing file?";
constexpr std::string_view kReadQuestion = "Macro file to read:";
constexpr std::string_view kWriteQuestion = "Macro file to write:";

std::string_view FileMessage(MacroFileResult result) {
  switch (result) {
    case MacroFileResult::kNotFound: return kNotFound;
    case MacroFileResult::kReadFailed: return msg::kErrorReading;
    case MacroFileResult::kWriteFailed: return msg::kErrorWriting;
    default: return msg::kErrorOpening;
  }
}

std::string_view CheckMessage(MacroFileCheck check) {
  return check == MacroFileCheck::kBadSize ? kBadSize : kBadFile;
}

}  // namespace

// --- The command source ---------------------------------------------------------

bool Editor::NextMacroCommand(Cmd* cmd) {
  bool found = false;
  while (player_.running() && !paused_ && !found) {
    if (BreakPressed()) {
      StopMacro();
      break;
    }
    std::optional<MacroStep> step = player_.Next();
    if (!step) break;
    typed_char_ = step->ch;
    if (step->cmd == Cmd::MacroPause) {
      paused_ = true;
    } else {
      *cmd = step->cmd;
      found = true;
    }
  }
  SettleMacro();
  return found;
}

// Keys while a macro pauses are carried out but not recorded; Enter ends
// the pause and Escape ends the pause, the macro and the recording.
Cmd Editor::KeyboardCommand() {
  for (;;) {
    Cmd cmd = KeyCommand();
    if (paused_) {
      if (cmd == Cmd::Escape) {
        StopMacro();
        recorder_.Abort();
        return Cmd::Unassigned;
      }
      if (cmd != Cmd::CReturn) return cmd;
      paused_ = false;
      if (NextMacroCommand(&cmd)) return cmd;
      continue;
    }
    if (recorder_.recording()) RecordCommand(cmd);
    if (cmd == Cmd::MacroPause && recorder_.recording()) {
      paused_ = true;
      continue;
    }
    return cmd;
  }
}

// The macro ended (its end, a break, a bad byte or jump): RepeatCmd now
// repeats the macro rather than its last command.
void Editor::SettleMacro() {
  if (!macro_active_ || player_.running()) return;
  macro_active_ = false;
  if (!recorder_.recording()) paused_ = false;
  last_cmd_ = player_.started_by();
  redraw_all_ = true;
}

void Editor::StopMacro() {
  player_.Stop();
  paused_ = false;
  SettleMacro();
}

// --- Recording ------------------------------------------------------------------------

void Editor::RecordCommand(Cmd cmd) {
  // MacroRecord ends the recording and MacroKey is replaced by the body it
  // plays; the others cannot be replayed from a body.
  switch (cmd) {
    case Cmd::MacroRecord: case Cmd::MacroKey: case Cmd::ExecuteScrap: case Cmd::Literal:
    case Cmd::MacroJumpFalse: case Cmd::MacroJumpTrue: case Cmd::MacroJump: case Cmd::Unassigned:
      return;
    default:
      break;
  }
  if (!recorder_.Append(cmd, typed_char_)) RecordingTooLong();
}

// Literal reads its key itself: the recording gets the character it typed.
void Editor::RecordLiteral(uint8_t ch) {
  if (recorder_.recording() && !paused_ && !recorder_.Append(Cmd::InsertChar, ch)) RecordingTooLong();
}

void Editor::RecordingTooLong() {
  recorder_.Abort();
  paused_ = paused_ && player_.running();
  ShowError(kTooLong);
}

bool Editor::MacroRecord() {
  if (recorder_.recording()) return FinishRecording();
  std::optional<uint16_t> key = AskMacroKey();
  message_shown_ = false;
  if (!key) {
    ShowMessage(kAborted);
    return false;
  }
  if (*key != kScrapKey) config_.Keys[*key] = static_cast<uint8_t>(Cmd::MacroKey);
  recorder_.Begin(*key);
  redraw_all_ = true;
  return true;
}

std::optional<uint16_t> Editor::AskMacroKey() {
  for (;;) {
    ShowMessage(kAssignKey);
    KeyInput in = ReadKey();
    // Typed characters, keys that type one, the break key and a resize are
    // no keys to bind.
    if (in.is_char || in.code >= kKeyCodeCount || IsBreakKey(in)) continue;
    auto cmd = static_cast<Cmd>(config_.Keys[in.code]);
    if (cmd == Cmd::CReturn) return kScrapKey;
    if (cmd == Cmd::Escape) return std::nullopt;
    if (cmd == Cmd::Unassigned) {
      if (in.code >= key::kBackspace) continue;
      return in.code;
    }
    switch (AskYesNo(kOverlayCommand)) {
      case Answer::kYes: return in.code;
      case Answer::kNo: continue;
      case Answer::kEscape: return std::nullopt;
    }
  }
}

// StoreMacro: the scrap macro stays in its own area; a keyed one goes into
// the table, replacing the key's old record only when the new one fits.
bool Editor::FinishRecording() {
  uint16_t key = recorder_.key();
  std::vector<uint8_t> body = recorder_.Finish();
  paused_ = paused_ && player_.running();
  redraw_all_ = true;
  if (key == kScrapKey) {
    scrap_macro_ = std::move(body);
    return true;
  }
  if (!macro_table_.Store(key, body)) {
    ShowError(kTableFull);
    return false;
  }
  return true;
}

// --- Playing ------------------------------------------------------------------------------

bool Editor::MacroKey() {
  macro_key_ = last_key_code_;
  return PlayKeyMacro(macro_key_, 1);
}

bool Editor::ExecuteScrap() { return PlayScrap(1); }

bool Editor::PlayKeyMacro(uint16_t key, int repeats) {
  if (player_.running()) {
    ShowError(kActive);
    return false;
  }
  FoundMacro found = FindMacro(macro_table_, config_.BuiltinMacros, key);
  if (found.body.empty()) return false;
  return StartPlaying(found.body, Cmd::MacroKey, repeats);
}

bool Editor::PlayScrap(int repeats) {
  if (player_.running() || recorder_.recording()) {
    ShowError(kActive);
    return false;
  }
  if (scrap_macro_.empty() || scrap_macro_.size() > kMaxMacroBody) return false;
  return StartPlaying(scrap_macro_, Cmd::ExecuteScrap, repeats);
}

bool Editor::StartPlaying(std::span<const uint8_t> body, Cmd started_by, int repeats) {
  // A recording takes the played body in place of the key that played it.
  if (recorder_.recording() && !paused_ && !recorder_.Append(body)) RecordingTooLong();
  player_.Start(body, started_by, repeats);
  macro_active_ = true;
  ClearBreak();
  return true;
}

bool Editor::RepeatMacro(int count) {
  repeat_left_ = 0;
  if (last_cmd_ == Cmd::ExecuteScrap) return PlayScrap(count);
  return PlayKeyMacro(macro_key_, count);
}

bool Editor::MacroPause() {
  if (!player_.running() && !recorder_.recording()) return false;
  paused_ = true;
  return true;
}

bool Editor::MacroJumpFalse() { return MacroJumpIf(!last_result_); }
bool Editor::MacroJumpTrue() { return MacroJumpIf(last_result_); }
bool Editor::MacroJump() { return MacroJumpIf(true); }

// A jump passes the previous command's result on, so that a JumpTrue after
// a JumpFalse tests the same result.
bool Editor::MacroJumpIf(bool condition) {
  std::optional<MacroStep> step = player_.TakeJump();
  if (!step) return false;
  if (condition && !player_.Jump(*step)) SettleMacro();
  return last_result_;
}

void Editor::PlaceMacroFlag(std::string& status_line) const {
  char flag = paused_ ? 'P' : recorder_.recording() ? 'R' : 0;
  if (flag && status_line.size() >= kMacroFlagCol) status_line[kMacroFlagCol - 1] = flag;
}

// --- Macro files ----------------------------------------------------------------------------

std::optional<std::string> Editor::AskMacroFile(std::string_view question) {
  std::optional<std::string> answer = Prompt(question, last_macro_file_, kNameMax);
  if (!answer || answer->empty()) return std::nullopt;
  last_macro_file_ = *answer;
  return answer;
}

bool Editor::MacroRead() {
  for (;;) {
    std::optional<std::string> name = AskMacroFile(kReadQuestion);
    if (!name) return false;
    bool ok = false;
    std::string path = ResolveName(*name, &ok);
    if (ok && MacroFileExists(path)) return LoadMacroFile(path);
    ShowError(kNotFound);
  }
}

// The file is read and checked on the side: the table and the key table
// change only when the whole file is good.
bool Editor::LoadMacroFile(const std::string& path) {
  std::vector<uint8_t> data;
  MacroFileResult read = ReadMacroFile(path, macro_table_.size(), &data);
  if (read != MacroFileResult::kOk) {
    ShowError(FileMessage(read));
    return false;
  }
  size_t used = 0;
  MacroFileCheck check = CheckMacroFile(data, macro_table_.size(), &used);
  if (check != MacroFileCheck::kOk) {
    ShowError(CheckMessage(check));
    return false;
  }
  macro_table_.Assign(std::span<const uint8_t>(data).first(used));
  BindMacroKeys();
  return true;
}

void Editor::BindMacroKeys() {
  for (const MacroRecordView& record : macro_table_.Records()) {
    uint8_t cmd = record.body.size() == 1 ? record.body[0] : static_cast<uint8_t>(Cmd::MacroKey);
    config_.Keys[record.key] = cmd;
  }
}

bool Editor::MacroWrite() {
  if (macro_table_.used() == 0) {
    ShowError(kNoMacros);
    return false;
  }
  for (;;) {
    std::optional<std::string> name = AskMacroFile(kWriteQuestion);
    if (!name) return false;
    bool ok = false;
    std::string path = ResolveName(*name, &ok);
    if (ok && MacroFileExists(path)) {
      Answer answer = AskYesNo(kOverlayFile);
      if (answer == Answer::kEscape) return false;
      if (answer == Answer::kNo) continue;
    }
    MacroFileResult result = ok ? WriteMacroFile(path, macro_table_.Used()) : MacroFileResult::kOpenFailed;
    if (result == MacroFileResult::kOk) return true;
    ShowError(FileMessage(result));
    if (result != MacroFileResult::kOpenFailed) return false;
  }
}

// -l loads a macro file at once; -e puts a keystroke file's scrap record in
// the scrap macro, which then runs as the first command.
void Editor::LoadMacroOption(char letter, const std::string& value) {
  bool ok = false;
  std::string path = ResolveName(value, &ok);
  if (!ok) {
    ShowError(msg::kErrorOpening);
    return;
  }
  if (letter == 'L') {
    LoadMacroFile(path);
    return;
  }
  std::vector<uint8_t> data;
  MacroFileResult read = ReadMacroFile(path, kScrapRecordMax, &data);
  if (read != MacroFileResult::kOk) {
    ShowError(FileMessage(read));
    return;
  }
  if (data.empty()) return;
  std::vector<uint8_t> body;
  MacroFileCheck check = CheckScrapRecord(data, &body);
  if (check != MacroFileCheck::kOk) {
    ShowError(CheckMessage(check));
    return;
  }
  scrap_macro_ = std::move(body);
  run_scrap_at_start_ = !scrap_macro_.empty();
}

void Editor::QueueStartupScrap() {
  if (!run_scrap_at_start_) return;
  run_scrap_at_start_ = false;
  pending_ = Cmd::ExecuteScrap;
  has_pending_ = true;
}

}  // namespace pelk::editor
