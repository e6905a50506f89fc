#pragma once
// Scripted block sessions for the editor's tests: steps that press keys,
// type text, run a command or put the cursor somewhere, and a short text
// for the marked block ("C 1:3-2:5": type, begin line:column, end
// line:column; "-" when nothing is marked).

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editor/screen/editor_fixture.h"
#include "editor/text/text_block.h"

namespace pelk::editor {

struct BlockStep {
  enum Kind { kKey, kText, kCommand, kAt } kind = kKey;
  uint16_t key = 0;
  std::string text;
  Cmd cmd = Cmd::Unassigned;
  LineNo line = 1;
  int col = 1;
};
inline BlockStep K(uint16_t code) { return {BlockStep::kKey, code}; }
inline BlockStep T(std::string text) { return {BlockStep::kText, 0, std::move(text)}; }
inline BlockStep C(Cmd cmd) { return {BlockStep::kCommand, 0, "", cmd}; }
inline BlockStep At(LineNo line, int col) { return {BlockStep::kAt, 0, "", Cmd::Unassigned, line, col}; }

inline std::string Describe(const Block& b) {
  if (!b.marked) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%c %d:%d-%d:%d", "ICLKN"[static_cast<int>(b.type)], b.begin_line, b.begin_col,
                b.end_line, b.end_col);
  return text;
}

/// Puts the cursor on (line, col), the line on the window row of its
/// number (as far as the window reaches).
inline void PlaceCursor(EditorFixture& f, LineNo line, int col) {
  f.model().MoveToLine(line);
  f.buffer().col = col;
  f.buffer().win_row = static_cast<int>(std::min<LineNo>(line, 20));
}

/// Runs the steps: keys and text go through the main loop, commands run
/// directly, At moves the cursor.
inline void RunSteps(EditorFixture& f, const std::vector<BlockStep>& steps) {
  bool queued = false;
  auto flush = [&] {
    if (queued) f.Run();
    queued = false;
  };
  for (const BlockStep& s : steps) {
    switch (s.kind) {
      case BlockStep::kKey: f.Key(s.key); queued = true; break;
      case BlockStep::kText: f.Type(s.text); queued = true; break;
      case BlockStep::kCommand: flush(); f.editor().RunCommand(s.cmd); break;
      case BlockStep::kAt: flush(); PlaceCursor(f, s.line, s.col); break;
    }
  }
  flush();
}

/// Lets the test see the screen (an error box), then closes it.
inline void PauseThenEscape(EditorFixture& f) {
  f.Pause();
  f.Key(key::kEsc);
}

/// The file's text as lines ending in CR LF.
inline std::string DosText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

struct BlockCase {
  const char* what;
  std::vector<std::string> lines;
  std::vector<BlockStep> steps;
  std::vector<std::string> expect;
  std::string block;  ///< Describe() of the block afterwards
  LineNo line;        ///< the cursor afterwards
  int col;
  std::function<void(Config&)> setup = {};
};

inline void RunBlockCase(const BlockCase& c) {
  SCOPED_TRACE(c.what);
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", DosText(c.lines))});
  if (c.setup) c.setup(f.config());
  RunSteps(f, c.steps);
  EXPECT_EQ(f.Lines(), c.expect);
  EXPECT_EQ(Describe(f.model().block()), c.block);
  EXPECT_EQ(f.buffer().line, c.line);
  EXPECT_EQ(f.buffer().col, c.col);
}

}  // namespace pelk::editor
