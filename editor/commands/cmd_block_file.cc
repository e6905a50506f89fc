// ReadBlock and WriteBlock: a file read into the text at the cursor as a
// marked block, and the block (or the whole file) written to a file.

#include <sys/stat.h>

#include <cerrno>
#include <tuple>

#include "editor/screen/editor.h"
#include "editor/text/text_block.h"

namespace pelk::editor {

namespace {

constexpr int kNameMax = 99;

}  // namespace

// A file name answered to `question`, as a full path; asked again while
// the name cannot be used; nullopt on Escape or an empty answer.
std::optional<std::string> Editor::AskPath(std::string_view question, std::string* last) {
  for (;;) {
    std::optional<std::string> answer = Prompt(question, *last, kNameMax);
    if (!answer || answer->empty()) return std::nullopt;
    *last = *answer;
    bool ok = false;
    std::string path = ResolveName(*answer, &ok);
    if (ok) return path;
    ShowError(msg::kErrorOpening);
  }
}

bool Editor::ReadBlock() {
  for (;;) {
    std::optional<std::string> path = AskPath("File to insert:", &last_read_name_);
    if (!path) return false;
    struct stat st;
    if (stat(path->c_str(), &st) == 0 || errno != ENOENT) return InsertFile(*path);
    ShowError("File not found.");
  }
}

// The file goes in after the cursor line and only then is that line split:
// a file that cannot be read leaves the line whole.
bool Editor::InsertFile(const std::string& path) {
  EnsureCursorLine();
  model_.CommitLine();
  LineNo line = Cur().line;
  int col = Cur().col;
  int row = Cur().win_row;
  std::string text(Ln().View());
  LineNo lines = 0;
  int long_lines = 0;
  LoadResult result = model_.ReadFile(path, &lines, &long_lines);
  if (result == LoadResult::kOpenFailed || lines == 0) {
    ReturnTo(line, col, line, row, line);
    return false;
  }
  std::string before = text.substr(0, std::min<size_t>(col - 1, text.size()));
  before.resize(col - 1, ' ');
  std::string after = static_cast<int>(text.size()) > col - 1 ? text.substr(col - 1) : "";
  model_.MoveToLine(line + 1);
  std::string first(Ln().View());
  model_.DeleteCurrentLine();
  model_.MoveToLine(line);
  int extra = PutWithCarry(before + first, true);
  Block blk;
  blk.buffer_id = Cur().id;
  blk.type = BlockType::kInclusive;
  blk.begin_line = blk.anchor_line = line;
  blk.begin_col = blk.anchor_col = col;
  if (lines == 1) {
    std::tie(blk.end_line, blk.end_col) = CarriedPosition(line, col + static_cast<int>(first.size()), extra, true);
  } else {
    blk.end_line = line + extra + lines - 1;
    blk.end_col = static_cast<int>(ScreenLine(blk.end_line).size()) + 1;
  }
  model_.MoveToLine(blk.end_line);
  model_.InsertLineAfter(after);
  blk.marked = true;
  model_.block() = blk;
  ReturnTo(line, col, line, row, line);
  redraw_all_ = true;
  return true;
}

bool Editor::WriteBlock() {
  bool block_only = BlockHere();
  for (;;) {
    std::optional<std::string> path = AskPath("File to write:", &last_write_name_);
    if (!path) return false;
    struct stat st;
    bool append = false;
    if (lstat(path->c_str(), &st) == 0) {
      int choice = PullDownList({"Overlay existing file", "Append to file"}, 1, 0, "Choose", "OA");
      if (choice == 0) continue;
      append = choice == 2;
    }
    ShowMessage("Writing: " + *path);
    bool written = model_.WriteBlockFile(*path, append, block_only);
    redraw_all_ = true;
    return written;
  }
}

}  // namespace pelk::editor
