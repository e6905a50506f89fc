#pragma once
// A DR editor over the headless console, for tests: keys in, buffer text
// and screen cells out.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/screen/editor.h"
#include "editor/text/test_files.h"
#include "platform/console/headless.h"
#include "platform/dos/clock.h"

namespace pelk::editor {

class EditorFixture {
 public:
  explicit EditorFixture(console::Size size = {80, 25}) {
    auto backend = std::make_unique<console::HeadlessBackend>(size);
    term_ = backend.get();
    console_ = std::make_unique<console::Console>(std::move(backend), 0, 0);
    config_.ArenaBytes = 64 << 20;
    // A pause in the key script lets a test see the screen of a question
    // that is still open.
    console_->SetIdle([this] { snapshots_.push_back(Screenful()); });
  }

  /// Makes the editor and handles the command line (no keys are read
  /// unless the command line asks a question).
  Editor& Start(const std::vector<std::string>& args) {
    editor_ = std::make_unique<Editor>(*console_, config_, clock_);
    editor_->Start();
    Guard([&] { editor_->HandleCommandLine(args); });
    editor_->Paint();
    return *editor_;
  }

  /// Runs the whole program (command line and main loop) and returns its
  /// exit code; -1 when the script ran out first.
  /// `setup`, when given, sees the editor before it starts.
  int RunProgram(const std::vector<std::string>& args, const std::function<void(Editor&)>& setup = {}) {
    editor_ = std::make_unique<Editor>(*console_, config_, clock_);
    if (setup) setup(*editor_);
    int code = -1;
    Guard([&] { code = editor_->Run(args); });
    return code;
  }

  /// Runs the main loop until the script is used up or the editor ends;
  /// true when the editor ended.
  bool Run() {
    bool ended = false;
    Guard([&] {
      editor_->MainLoop();
      ended = true;
    });
    return ended;
  }

  console::HeadlessBackend& keys() { return *term_; }
  console::Console& console() { return *console_; }
  /// A pause in the script: the screen is recorded while it lasts.
  void Pause() { term_->Wait(std::chrono::milliseconds(100)); }
  /// True when the screen recorded at the n-th pause (0-based) showed `text`.
  bool ShownAtPause(size_t n, std::string_view text) const {
    return n < snapshots_.size() && snapshots_[n].find(text) != std::string::npos;
  }
  /// Row `row` (1-based) of the screen recorded at the n-th pause; "" when
  /// there was no such pause.
  std::string RowAtPause(size_t n, int row) const {
    if (n >= snapshots_.size()) return "";
    std::string_view rest = snapshots_[n];
    for (int r = 1; r < row && !rest.empty(); ++r) rest.remove_prefix(std::min(rest.size(), rest.find('\n') + 1));
    return std::string(rest.substr(0, rest.find('\n')));
  }
  void Key(uint16_t code) { term_->Key(KeyWordOf(code)); }
  void Type(std::string_view text) { term_->Type(text); }
  Editor& editor() { return *editor_; }
  TextModel& model() { return editor_->model(); }
  TextBuffer& buffer() { return *model().current(); }

  /// The current buffer's lines, with the working copy stored first.
  std::vector<std::string> Lines() {
    model().CommitLine();
    std::vector<std::string> out;
    for (LineNo n = 1; n <= buffer().count; ++n) out.push_back(model().LineText(n));
    return out;
  }

  /// Screen row (1-based) as text, trailing blanks removed.
  std::string Row(int row) {
    const console::Screen& screen = console_->screen();
    std::string out;
    for (int c = 0; c < screen.Cols(); ++c) out.push_back(static_cast<char>(screen.Get(c, row - 1).ch));
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
  }
  /// All rows, one per line.
  std::string Screenful() {
    std::string out;
    for (int r = 1; r <= console_->screen().Rows(); ++r) out += Row(r) + "\n";
    return out;
  }
  /// True when some screen row contains `text`.
  bool Shows(std::string_view text) { return Screenful().find(text) != std::string::npos; }
  console::Cell Cell(int col, int row) { return console_->screen().Get(col - 1, row - 1); }

  /// Replaces the current line's text and puts the cursor at `col`.
  void SetLine(std::string_view text, int col) {
    LineEditor& line = model().line();
    std::memcpy(line.text, text.data(), text.size());
    line.len = static_cast<int>(text.size());
    model().Touch();
    buffer().col = col;
  }

  Config& config() { return editor_ ? editor_->config() : config_; }
  TempDir& dir() { return dir_; }
  dos::FakeClock& clock() { return clock_; }

 private:
  template <typename F>
  void Guard(F&& body) {
    try {
      body();
    } catch (const console::ScriptExhausted&) {
    }
  }

  TempDir dir_;
  console::HeadlessBackend* term_ = nullptr;
  std::unique_ptr<console::Console> console_;
  dos::FakeClock clock_{dos::DateTime{1990, 2, 3, 6, 14, 5, 9, 33}};
  Config config_ = DefaultConfig();
  std::unique_ptr<Editor> editor_;
  std::vector<std::string> snapshots_;
};

}  // namespace pelk::editor
