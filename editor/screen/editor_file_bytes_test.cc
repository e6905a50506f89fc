// Files through the editor as a user sees them: bytes on disk after a
// session, the notices of loading on the status line, the questions and
// messages of saving.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "editor/screen/editor_fixture.h"

namespace pelk::editor {
namespace {

using key::Ctrl;

void Save(EditorFixture& f) {
  f.Key(Ctrl('K'));
  f.Type("s");
}

// One character typed at the start of the file and saved: every other
// byte stays as it was, line ends included.
TEST(EditorFileBytes, ASavedFileKeepsItsLineEnds) {
  struct Case {
    const char* what;
    std::string before;  // "<new>": no file yet
    std::string after;
  } cases[] = {
      {"LF file", "#!/bin/sh\necho hi\n", "x#!/bin/sh\necho hi\n"},
      {"CR LF file", "one\r\ntwo\r\n", "xone\r\ntwo\r\n"},
      {"LF file without a final line end", "a\nb", "xa\nb\n"},
      {"mostly LF", "a\r\nb\nc\n", "xa\nb\nc\n"},
      {"mostly CR LF", "a\nb\r\nc\r\n", "xa\r\nb\r\nc\r\n"},
      {"as many of each: the first line's end", "a\nb\r\n", "xa\nb\n"},
      {"no line end at all: CR LF", "abc", "xabc\r\n"},
      {"empty file: CR LF", "", "x\r\n"},
      {"new file: CR LF", "<new>", "x\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    std::string path = c.before == "<new>" ? f.dir().Path("new.txt") : f.dir().Write("f.txt", c.before);
    f.Start({path});
    f.Type("x");
    Save(f);
    f.Run();
    EXPECT_EQ(ReadAll(path), c.after);
    EXPECT_FALSE(f.buffer().modified);
  }
}

}  // namespace
}  // namespace pelk::editor
