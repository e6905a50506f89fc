// Keyboard macros through the keys: recording, playing, repeating, the
// commands inside macros, macro files and the break key.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "editor/macros/macro_table.h"
#include "editor/screen/editor_fixture.h"

namespace pelk::editor {
namespace {

using key::Ctrl;

// Gives the byte a command takes in a macro body and in the key table, as the check on
// Keys[key::kAltT] below shows.
constexpr uint8_t C(Cmd cmd) { return static_cast<uint8_t>(cmd); }

std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
// Gives a whole macro record as a string, so it can be written as a file or compared with what
// ReadAll returns.
std::string Record(uint16_t key, const std::vector<uint8_t>& body) { return Bytes(MakeMacroRecord(key, body)); }
// The two bytes of a jump offset.
std::vector<uint8_t> Jump(Cmd cmd, int offset) {
  auto word = static_cast<uint16_t>(offset);
  // The command byte, then the offset as a 16-bit word, low byte first; a negative offset wraps,
  // so -2 gives the bytes 0xFE and 0xFF.
  return {C(cmd), static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
std::vector<uint8_t> Typed(std::string_view text) {
  std::vector<uint8_t> out;
  // Each character takes two bytes, InsertChar and then the character, so Typed("ab") is four
  // bytes and 251 characters are 502.
  for (char ch : text) out.insert(out.end(), {C(Cmd::InsertChar), static_cast<uint8_t>(ch)});
  return out;
}

// The same two keys start and stop a recording, so every recording needs two calls.
void MacroRecordKey(EditorFixture& f) {
  f.Key(Ctrl('Q'));
  f.Type("m");
}
// Records typing `text` on `key` (Enter: the scrap macro).
void RecordTyping(EditorFixture& f, uint16_t key, std::string_view text) {
  MacroRecordKey(f);
  f.Key(key);
  f.Type(text);
  MacroRecordKey(f);
}
// An editor on a file of one empty line.
void StartEmpty(EditorFixture& f, std::vector<std::string> more = {}) {
  // The text file goes first and the extra arguments after it, so options such as "-l" follow the
  // file name.
  more.insert(more.begin(), f.dir().Write("a.txt", "\r\n"));
  f.Start(more);
}
// Repeats the command run just before it: after the Alt-T below, two more plays of the macro.
void RepeatCmd(EditorFixture& f, std::string_view count) {
  f.Key(Ctrl('Q'));
  f.Type("q");
  f.Type(count);
  f.Key(key::kEnter);
}
// Builds the text of a file of one to three lines, each ending in CR LF; null arguments are
// skipped.
std::string Lines(const char* a, const char* b = nullptr, const char* c = nullptr) {
  std::string out = std::string(a) + "\r\n";
  if (b) out += std::string(b) + "\r\n";
  if (c) out += std::string(c) + "\r\n";
  return out;
}
// Column 22 of the status line: "R" while recording, "P" while pausing.
char MacroFlagAt(EditorFixture& f) { return f.Row(1).size() >= 22 ? f.Row(1)[21] : ' '; }

TEST(EditorMacros, RecordOnAFreeKeyPlayItAndRepeatItWithRepeatCmd) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "a\r\nb\r\nc\r\nd\r\ne\r\n")});
  MacroRecordKey(f);
  f.Pause();
  f.Key(key::kAltT);
  // Run takes only the keys given so far, so the prompt and the "R" flag can be checked while the
  // recording is still on.
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "Assign to what key: (Enter for 'scrap', Escape to abort)"));
  EXPECT_EQ(MacroFlagAt(f), 'R');
  f.Type("-");
  f.Key(key::kDown);
  f.Key(key::kHome);
  MacroRecordKey(f);
  f.Run();
  EXPECT_EQ(MacroFlagAt(f), ' ');
  f.Key(key::kAltT);
  RepeatCmd(f, "2");
  f.Run();
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"-a", "-b", "-c", "-d", "e"}));
  EXPECT_EQ(f.buffer().line, 5);
  // Recording on a free key binds that key to MacroKey.
  EXPECT_EQ(f.editor().config().Keys[key::kAltT], C(Cmd::MacroKey));
}

TEST(EditorMacros, RepeatingAMacroStopsAtTheFirstCommandThatFails) {
  EditorFixture f;
  f.Start({f.dir().Write("a.txt", "a\r\nb\r\nc\r\nd\r\n")});
  MacroRecordKey(f);
  f.Key(key::kAltT);
  f.Type("x");
  f.Key(key::kDown);
  f.Key(key::kHome);
  MacroRecordKey(f);
  f.Key(key::kAltT);
  // Alt-T types on b and the first repeat types on c; the second types on d, then its CursorDown
  // fails and no more repeats run.
  RepeatCmd(f, "10");  // CursorDown fails on the last line
  f.Run();
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"xa", "xb", "xc", "xd"}));
}

TEST(EditorMacros, RepeatCmdRepeatsTheScrapMacro) {
  EditorFixture f;
  StartEmpty(f);
  RecordTyping(f, key::kEnter, "ab");
  // The recording typed "ab" once and the play types it again, so "abab"; the two repeats give
  // eight letters.
  f.Key(key::kCtrlEnter);
  RepeatCmd(f, "2");
  f.Run();
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"abababab"}));
}

// Macros that were never checked (the built-in table is configuration): a
// byte beyond the command table or a jump out of the body ends the macro.
TEST(EditorMacros, APlayedMacroEndsAtABadByteOrJump) {
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
  } cases[] = {
      {"a jump beyond the end", Join({Typed("a"), Jump(Cmd::MacroJump, 100), Typed("b")})},
      {"a jump before the start", Join({Typed("a"), Jump(Cmd::MacroJump, -100), Typed("b")})},
      {"a byte beyond the command table", Join({Typed("a"), {200}, Typed("b")})},
      {"a jump without its offset", Join({Typed("a"), {C(Cmd::MacroJump)}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    // The body goes into the table directly, so it skips the checks a macro file gets; the same
    // bodies are refused when read from a file below.
    f.config().BuiltinMacros = MakeMacroRecord(key::kF10, c.body);
    f.config().Keys[key::kF10] = C(Cmd::MacroKey);
    StartEmpty(f);
    f.Key(key::kF10);
    // The "z" typed after the macro shows that the editor takes keys again after a macro ends this
    // way; "az" shows that "a" was played and nothing after the bad byte or jump.
    f.Type("z");
    f.Run();
    EXPECT_EQ(f.Lines(), (std::vector<std::string>{"az"}));
  }
}

TEST(EditorMacros, MacroReadAsksAgainForAFileThatIsNotThere) {
  EditorFixture f;
  std::string good = f.dir().Write("good.mac", Record(key::kAltT, Typed("ok")));
  StartEmpty(f);
  f.Key(Ctrl('Q'));
  f.Type("g");
  // The missing name shows "File not found."; the Escape after the pause clears it and the name is
  // asked again.
  f.Type(f.dir().Path("missing.mac"));
  f.Key(key::kEnter);
  f.Pause();
  f.Key(key::kEsc);
  f.Type(good);
  f.Key(key::kEnter);
  f.Key(key::kAltT);
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "File not found."));
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"ok"}));
}

TEST(EditorMacros, AssignToWhatKeyAnswers) {
  struct Case {
    const char* what;
    std::function<void(EditorFixture&)> answer;
    // After "z" recorded, then Ctrl-Enter, "1", Alt-T, "2", F4 (DupLine).
    std::vector<std::string> lines;
  } cases[] = {
      {"Escape aborts and records nothing",
       [](EditorFixture& f) { f.Key(key::kEsc); },
       {"z12", "z12"}},
      {"Enter records the scrap macro, Ctrl-Enter plays it",
       [](EditorFixture& f) { f.Key(key::kEnter); },
       {"zz12", "zz12"}},
      {"a key with a command asks; No asks for another key",
       [](EditorFixture& f) {
         // F4 already has a command, so a question is asked; "n" asks for another key, and Alt-T
         // then takes the recording.
         f.Key(key::kF4);
         f.Type("n");
         f.Key(key::kAltT);
       },
       {"z1z2", "z1z2"}},
      {"Yes takes the key from its command",
       [](EditorFixture& f) {
         f.Key(key::kF4);
         f.Type("y");
       },
       {"z12z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    StartEmpty(f);
    // The answer to the key question comes right after the recording starts, and "z" is the only
    // thing recorded.
    MacroRecordKey(f);
    c.answer(f);
    f.Pause();
    f.Type("z");
    // Escape stopped the recording, so the same keys here would start a new one.
    if (!std::string(c.what).starts_with("Escape")) MacroRecordKey(f);
    // Where nothing was recorded on scrap or Alt-T these keys type nothing, and F4 duplicates the
    // line unless the Yes case gave it to the macro.
    f.Key(key::kCtrlEnter);  // the scrap macro
    f.Type("1");
    f.Key(key::kAltT);
    f.Type("2");
    f.Key(key::kF4);
    f.Run();
    EXPECT_EQ(f.Lines(), c.lines);
    if (std::string(c.what).starts_with("Escape")) {
      EXPECT_TRUE(f.ShownAtPause(0, "Macro assignment aborted"));
    }
  }
}

TEST(EditorMacros, RecordingAgainOnAMacroKeyReplacesTheOldRecord) {
  EditorFixture f;
  StartEmpty(f);
  RecordTyping(f, key::kAltT, "a");
  // Alt-T already plays a macro, so recording on it asks whether to overlay.
  MacroRecordKey(f);
  f.Key(key::kAltT);
  f.Pause();
  f.Type("y");  // "Overlay existing command"
  f.Type("b");
  MacroRecordKey(f);
  f.Key(key::kAltT);
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "Overlay existing command"));
  // "a" and "b" were typed while recording, and Alt-T then plays only "b".
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"abb"}));
  // The new recording takes the place of the old record instead of being added as a second one.
  EXPECT_EQ(f.editor().macro_table().Records().size(), 1u);
}

TEST(EditorMacros, RecordingAMacroKeyCopiesTheBodyItPlays) {
  EditorFixture f;
  StartEmpty(f);
  RecordTyping(f, key::kAltT, "ab");
  MacroRecordKey(f);
  // While recording on F10, Alt-T plays "ab"; the expected body shows that the played commands are
  // recorded, not the MacroKey byte.
  f.Key(key::kF10);
  f.Key(key::kAltT);
  f.Type("c");
  MacroRecordKey(f);
  f.Run();
  std::optional<std::span<const uint8_t>> body = f.editor().macro_table().Find(key::kF10);
  ASSERT_TRUE(body);
  EXPECT_EQ(std::vector<uint8_t>(body->begin(), body->end()), Typed("abc"));
}

TEST(EditorMacros, TooLongARecordingStopsAndStoresNothing) {
  EditorFixture f;
  StartEmpty(f);
  f.config().WordWrap = false;
  MacroRecordKey(f);
  f.Key(key::kAltT);
  f.Type(std::string(251, 'x'));  // 502 bytes
  f.Pause();
  f.Key(key::kEsc);
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "Macro too long"));
  // The recording has stopped, so the flag is blank again.
  EXPECT_EQ(MacroFlagAt(f), ' ');
  EXPECT_FALSE(f.editor().macro_table().Find(key::kAltT));
}

TEST(EditorMacros, AFullTableKeepsTheOldRecord) {
  EditorFixture f;
  f.config().MacroTableSize = 20;  // 4 + 6 + 2 fit, 4 + 16 + 2 do not
  StartEmpty(f);
  RecordTyping(f, key::kAltT, "abc");
  MacroRecordKey(f);
  // Alt-T holds "abc", so the overlay question is asked and "y" answers it.
  f.Key(key::kAltT);
  f.Type("y");
  f.Type("12345678");
  MacroRecordKey(f);
  // The pause shows "Macro table full"; the Escape then clears it before Alt-T plays the old
  // "abc".
  f.Pause();
  f.Key(key::kEsc);
  f.Key(key::kAltT);
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "Macro table full"));
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"abc12345678abc"}));
}

TEST(EditorMacros, WithoutATableTheScrapMacroStillRecordsAndMacroWriteHasNothing) {
  EditorFixture f;
  f.config().MacroTableSize = 0;
  StartEmpty(f);
  RecordTyping(f, key::kEnter, "q");
  f.Key(key::kCtrlEnter);
  f.Key(Ctrl('Q'));
  f.Type("w");
  f.Pause();
  f.Key(key::kEsc);
  f.Run();
  // One "q" from typing and one from playing scrap: scrap works with no table at all.
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"qq"}));
  EXPECT_TRUE(f.ShownAtPause(0, "No macros defined."));
}

TEST(EditorMacros, PlayingWhilePlayingOrScrapWhileRecordingIsRefused) {
  EditorFixture f;
  // The body has a MacroKey byte between "a" and "b"; playing it from inside the macro is refused,
  // and "b" still follows.
  std::string file = f.dir().Write("m.mac", Record(key::kAltT, Join({Typed("a"), {C(Cmd::MacroKey)}, Typed("b")})));
  StartEmpty(f, {"-l" + file});
  f.Key(key::kAltT);
  f.Pause();
  f.Key(key::kEsc);
  MacroRecordKey(f);
  // Enter picks scrap, and Ctrl-Enter then tries to play scrap during that recording, which is the
  // second refusal.
  f.Key(key::kEnter);
  f.Key(key::kCtrlEnter);
  f.Pause();
  f.Key(key::kEsc);
  f.Run();
  const char* refused = "Macro recording on or macro already active";
  EXPECT_TRUE(f.ShownAtPause(0, refused));
  EXPECT_TRUE(f.ShownAtPause(1, refused));
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"ab"}));
}

TEST(EditorMacros, MacroWriteThenLoadWithDashLAndPlay) {
  EditorFixture f;
  std::string text = f.dir().Write("a.txt", "\r\n");
  std::string macros = f.dir().Path("keys.mac");
  f.Start({text});
  RecordTyping(f, key::kAltT, "hi");
  f.Key(Ctrl('Q'));
  f.Type("w");
  f.Type(macros);
  f.Key(key::kEnter);
  f.Run();
  EXPECT_EQ(ReadAll(macros), Record(key::kAltT, Typed("hi")));
  // Only the two files are left in the directory after the write.
  EXPECT_EQ(f.dir().Names(), (std::vector<std::string>{"a.txt", "keys.mac"}));  // no temporary file left

  EditorFixture g;
  g.Start({g.dir().Write("b.txt", "\r\n"), "-L" + macros});
  g.Key(key::kAltT);
  g.Run();
  EXPECT_EQ(g.Lines(), (std::vector<std::string>{"hi"}));
}

TEST(EditorMacros, MacroWriteAsksBeforeOverlayingAndRefusesWhatIsNoPlainFile) {
  EditorFixture f;
  std::string old_file = f.dir().Write("old.mac", "old");
  std::string fifo = f.dir().Path("pipe");
  // A named pipe exists under that name but is no plain file.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  StartEmpty(f);
  RecordTyping(f, key::kAltT, "x");
  f.Key(Ctrl('Q'));
  f.Type("w");
  f.Type(old_file);
  f.Key(key::kEnter);
  f.Pause();
  f.Type("n");  // "Overlay existing file?": the name is asked again
  f.Type(fifo);
  f.Key(key::kEnter);
  // The pipe's name exists, so the overlay question comes again; "y" leads to the open error.
  f.Type("y");
  f.Pause();
  f.Key(key::kEsc);  // a pipe is no plain file: asked again
  f.Type(old_file);
  f.Key(key::kEnter);
  f.Type("y");
  f.Run();
  EXPECT_TRUE(f.ShownAtPause(0, "Overlay existing file?"));
  EXPECT_TRUE(f.ShownAtPause(1, "Error opening file."));
  EXPECT_EQ(ReadAll(old_file), Record(key::kAltT, Typed("x")));
}

// A table of macro files from elsewhere: the good ones load; a bad one is
// refused with its message and the macro recorded before it still plays.
TEST(EditorMacros, MacroFilesFromElsewhere) {
  // The body length is chosen so that the record nearly fills the table; the case expects it to be
  // refused for its size.
  const std::string table_to_within_one_byte = Record(key::kAltT, std::vector<uint8_t>(2048 - 4 - 1, C(Cmd::CursorLeft)));
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;  // nullptr: loaded
    // The recording typed "R" and went left: "aRb", column 2. Then F10 and
    // Alt-T; the recorded Alt-T types "R" again unless the file replaced it.
    std::string line;
    int col;
  } cases[] = {
      {"a record for F10 of the single byte EndLine binds F10 to EndLine",
       Record(key::kF10, {C(Cmd::EndLine)}), nullptr, "aRb", 4},
      {"jumps inside the body",
       Record(key::kAltT, Join({Typed("x"), Jump(Cmd::MacroJumpTrue, 3), Typed("y")})), nullptr, "axRb", 3},
      {"an empty file clears the table", "", nullptr, "aRb", 2},
      {"table filled to within one byte", table_to_within_one_byte, "Invalid macro filesize.", "aRRb", 2},
      {"larger than the table", std::string(3000, '\0'), "Invalid macro filesize.", "aRRb", 2},
      {"a record longer than the data", Record(key::kAltT, Typed("ab")).substr(0, 6), "Invalid macro filesize.",
       "aRRb", 2},
      {"a jump beyond the end of the body", Record(key::kAltT, Join({Jump(Cmd::MacroJump, 5), Typed("x")})),
       "Invalid macro file.", "aRRb", 2},
      {"a jump before the start", Record(key::kAltT, Jump(Cmd::MacroJump, -2)), "Invalid macro file.", "aRRb", 2},
      {"a jump without its offset", Record(key::kAltT, {C(Cmd::MacroJump), 0}), "Invalid macro file.", "aRRb", 2},
      {"InsertChar without its character", Record(key::kAltT, {C(Cmd::InsertChar)}), "Invalid macro file.",
       "aRRb", 2},
      {"a byte beyond the command table", Record(key::kAltT, {166}), "Invalid macro file.", "aRRb", 2},
      {"a key beyond the key table", Record(304, Typed("x")), "Invalid macro file.", "aRRb", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    std::string file = f.dir().Write("m.mac", c.bytes);
    f.Start({f.dir().Write("a.txt", "ab\r\n")});
    // Puts the cursor on "b" of "ab"; typing "R" there and going left gives "aRb" with the cursor
    // at column 2 again.
    f.buffer().col = 2;
    MacroRecordKey(f);
    f.Key(key::kAltT);
    f.Type("R");
    f.Key(key::kLeft);
    MacroRecordKey(f);
    f.Key(Ctrl('Q'));
    f.Type("g");  // MacroRead
    f.Type(file);
    f.Key(key::kEnter);
    f.Pause();
    // Only a refused file shows a message that needs Escape to clear.
    if (c.message) f.Key(key::kEsc);
    // F10 moves to the line's end only where the file bound it; Alt-T types "R" again only where
    // the recorded macro is still in the table.
    f.Key(key::kF10);
    f.Key(key::kAltT);
    f.Run();
    if (c.message) {
      EXPECT_TRUE(f.ShownAtPause(0, c.message));
    }
    // "aRRb" shows a refused file left the recorded Alt-T in place; "aRb" shows a loaded file took
    // the place of the whole table, even an empty one.
    EXPECT_EQ(f.Lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(f.buffer().col, c.col);
  }
}

TEST(EditorMacros, StartUpKeystrokesRunFirst) {
  EditorFixture f;
  // A record on key 0 holds the keystrokes played at start: EndLine then "!".
  std::string keys = f.dir().Write("start.key", Record(0, Join({{C(Cmd::EndLine)}, Typed("!")})));
  f.Start({f.dir().Write("a.txt", "hey\r\n"), "-e" + keys});
  f.Run();
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"hey!"}));

  EditorFixture g;
  // 251 typed characters make the same 502-byte body that was too long to record.
  std::string too_long = g.dir().Write("long.key", Record(0, Typed(std::string(251, 'x'))));
  // The pause and Escape are given before Start, since the message comes while the editor starts.
  g.Pause();
  g.Key(key::kEsc);
  g.Start({g.dir().Write("a.txt", "hey\r\n"), "-E" + too_long});
  g.Run();
  EXPECT_TRUE(g.ShownAtPause(0, "Invalid macro filesize."));
  EXPECT_EQ(g.Lines(), (std::vector<std::string>{"hey"}));
}

TEST(EditorMacros, JumpsLoopOverTheLinesUntilACommandFails) {
  // Loop: EndLine, ";", CursorDown; JumpFalse to the end; Jump back to the start.
  std::vector<uint8_t> body = Join({{C(Cmd::EndLine)}, Typed(";"), {C(Cmd::CursorDown)}});
  // The loop body is 4 bytes; JumpFalse leaves the loop once CursorDown fails, and the back jump's
  // offset is worked from that length.
  body = Join({body, Jump(Cmd::MacroJumpFalse, 4), Jump(Cmd::MacroJump, -static_cast<int>(body.size()) - 4)});
  EditorFixture f;
  std::string file = f.dir().Write("m.mac", Record(key::kAltT, body));
  f.Start({f.dir().Write("a.txt", Lines("a", "b", "c")), "-l" + file});
  f.Key(key::kAltT);
  f.Run();
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"a;", "b;", "c;"}));
  // The jump commands fail when no macro is playing.
  EXPECT_FALSE(f.editor().RunCommand(Cmd::MacroJump));  // outside a macro
}

TEST(EditorMacros, TheBreakKeyStopsAMacroThatJumpsBackForEver) {
  EditorFixture f;
  // CursorRight and a jump back form a loop that only the break key ends.
  std::string file = f.dir().Write("m.mac", Record(key::kAltT, Join({{C(Cmd::CursorRight)}, Jump(Cmd::MacroJump, -2)})));
  StartEmpty(f, {"-l" + file});
  f.config().WordWrap = false;
  f.Key(key::kAltT);
  // The break key is given right after Alt-T, so the loop has already moved the cursor right when
  // it stops.
  f.Key(Editor::kBreakKey);
  f.Type("z");
  f.Pause();
  f.Run();
  ASSERT_EQ(f.Lines().size(), 1u);
  std::string line = f.Lines()[0];
  EXPECT_GT(line.size(), 1u);
  // The cursor went right past the end of the empty line, so "z" lands after a run of spaces.
  EXPECT_EQ(line.find_first_not_of(' '), line.size() - 1);
  EXPECT_EQ(line.back(), 'z');
}

TEST(EditorMacros, PauseTakesKeysUntilEnterAndEscapeStopsTheMacro) {
  std::vector<uint8_t> body = Join({Typed("a"), {C(Cmd::MacroPause)}, Typed("b")});
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Enter");
    EditorFixture f;
    std::string file = f.dir().Write("m.mac", Record(key::kAltT, body));
    StartEmpty(f, {"-l" + file});
    f.Key(key::kAltT);
    f.Type("z");
    f.Pause();
    // Enter ends the pause and the macro goes on to type "b"; Escape ends the macro too, so "b" is
    // never typed.
    f.Key(escape ? key::kEsc : key::kEnter);
    f.Run();
    EXPECT_TRUE(f.ShownAtPause(0, "IAWP"));
    EXPECT_EQ(MacroFlagAt(f), ' ');
    EXPECT_EQ(f.Lines(), (std::vector<std::string>{escape ? "az" : "azb"}));
  }
}

TEST(EditorMacros, AMacroThatReadsAMacroFileGoesOnWithItsOwnBody) {
  EditorFixture f;
  std::string other = f.dir().Write("other.mac", Record(key::kAltT, Typed("OTHER")));
  std::string self = f.dir().Write(
      "self.mac", Record(key::kAltT, Join({{C(Cmd::MacroRead)}, Typed(other), {C(Cmd::CReturn)}, Typed("!")})));
  StartEmpty(f, {"-l" + self});
  f.Key(key::kAltT);
  // The first Alt-T types "!"; the second plays the Alt-T that was just loaded, so "OTHER"
  // follows.
  f.Key(key::kAltT);
  f.Run();
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"!OTHER"}));
}

}  // namespace
}  // namespace pelk::editor
