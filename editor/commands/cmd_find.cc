// Search and replace: Find, FindReplace and RepeatFind with their prompts,
// where a search starts and ends (options B, G, L), the asking loop of
// FindReplace and the replacement of the stored text a search matched.

#include <cctype>
#include <limits>

#include "editor/screen/editor.h"
#include "editor/text/text_block.h"

namespace pelk::editor {

namespace {

constexpr std::string_view kSearchFor = "Search for:";
constexpr std::string_view kReplaceWith = "Replace with:";
constexpr std::string_view kFindOptions = "Options [BGLIW] (Back Global Local Ignore-case Whole-words):";
constexpr std::string_view kReplaceOptions =
    "Options [BGLIWN] (Back Global Local Ignore-case Whole-words No-prompting):";
constexpr std::string_view kReplaceQuestion = "Replace (Yes/No/Only/Rest/Quit):";
constexpr std::string_view kBreak = "<Break> pressed";

// Find starts one character after the cursor; FindReplace allows a match
// at the cursor.
constexpr size_t kFindSkip = 1;
constexpr size_t kReplaceSkip = 0;

}  // namespace

bool Editor::FindCmd() {
  if (!AskSearch(false)) return false;
  search_.last = SearchCommand::kFind;
  return RunFind(true);
}

bool Editor::FindReplace() {
  if (!AskSearch(true)) return false;
  search_.last = SearchCommand::kReplace;
  return RunReplace(true);
}

bool Editor::RepeatFind() {
  if (search_.text.empty() || search_.last == SearchCommand::kNone) return FindCmd();
  return search_.last == SearchCommand::kReplace ? RunReplace(false) : RunFind(false);
}

// The prompts. Nothing is kept unless every question was answered.
bool Editor::AskSearch(bool replace) {
  std::optional<std::string> text = Prompt(kSearchFor, search_.text, kMaxSearchText);
  if (!text || text->empty()) return false;
  std::optional<std::string> replacement = search_.replacement;
  if (replace) {
    replacement = Prompt(kReplaceWith, search_.replacement, kMaxSearchText);
    if (!replacement) return false;
  }
  std::optional<std::string> options = replace ? Prompt(kReplaceOptions, config_.FindReplaceOptions, kMaxOptionAnswer)
                                               : Prompt(kFindOptions, config_.FindOptions, kMaxOptionAnswer);
  if (!options) return false;
  search_.text = *text;
  search_.replacement = *replacement;
  search_.options = *options;
  search_.flags = ParseSearchOptions(*options);
  return true;
}

// Where a search starts and where its range ends. A first search with G
// starts at the file's first line (last with B); with L the range is the
// block's lines and a cursor outside the block starts at its edge. Without
// a block in this file, L fails.
std::optional<SearchScope> Editor::MakeScope(bool first, size_t skip) {
  const SearchFlags& flags = search_.flags;
  TextBuffer& b = Cur();
  model_.CommitLine();
  if (b.count < 1) return std::nullopt;
  SearchScope scope;
  scope.back = flags.back;
  scope.whole_words = flags.whole_words;
  scope.word_chars = &config_.WordCharsInUse;
  scope.skip = skip;
  scope.first_line = std::clamp<LineNo>(b.line, 1, b.count);
  std::string_view stored = model_.NodeText(model_.NodeAt(b, scope.first_line));
  scope.start = b.line > b.count ? stored.size() : StoredIndex(stored, b.col, b.phys_tab, config_.TabsExpand);
  scope.last_line = flags.back ? 1 : b.count;
  bool from_edge = first && flags.global;
  LineNo edge = flags.back ? b.count : 1;
  if (flags.local) {
    const Block& block = model_.block();
    if (!BlockIn(block, b.id)) return std::nullopt;
    scope.block = &block;
    scope.buffer_id = b.id;
    scope.tab_width = b.phys_tab;
    scope.expand = config_.TabsExpand;
    scope.last_line = flags.back ? block.begin_line : block.end_line;
    edge = flags.back ? block.end_line : block.begin_line;
    from_edge = from_edge || !BlockHolds(block, b.id, b.line, b.col);
  }
  if (from_edge) {
    scope.first_line = edge;
    scope.start = flags.back ? std::numeric_limits<size_t>::max() : 0;
    scope.skip = 0;
  }
  return scope;
}

bool Editor::RunFind(bool first) {
  SearchPattern pattern(search_.text, search_.flags.ignore_case);
  std::optional<SearchScope> scope = MakeScope(first, kFindSkip);
  if (!scope) return false;
  ShowMessage("Searching for: " + search_.text);
  console_.Present();
  ClearBreak();
  SearchHit hit;
  switch (SearchLines(model_, Cur(), pattern, *scope, *this, &hit)) {
    case SearchResult::kFound:
      GoToMatch(hit, pattern.size());
      return true;
    case SearchResult::kBreak:
      ShowError(kBreak);
      return false;
    case SearchResult::kNotFound:
      break;
  }
  message_shown_ = false;
  ShowMessage(search_.text + " Not found.");
  if (config_.ErrorBeep) console_.Beep();
  return false;
}

// The cursor goes to the match and the window scrolls sideways so that the
// whole match shows when it fits.
void Editor::GoToMatch(const SearchHit& hit, size_t length) {
  GoToLine(hit.line);
  TextBuffer& b = Cur();
  std::string_view stored = model_.NodeText(b.node);
  int from = ScreenColumn(stored, hit.pos, b.phys_tab, config_.TabsExpand);
  int to = ScreenColumn(stored, hit.pos + length, b.phys_tab, config_.TabsExpand);
  SetCol(from);
  int width = CurWidth();
  if (to - 1 - b.left > width) b.left = std::min(to - 1 - width, from - 1);
  FixCursor();
  highlight_ = {true, hit.line, from, to};
  redraw_all_ = true;
}

void Editor::PaintHighlight(int index, LineNo n, int screen_row) {
  const EditWindow& w = windows_[index];
  if (!highlight_.on || index != cur_win_ || n != highlight_.line) return;
  console::Screen& screen = console_.screen();
  int left = Cur().left;
  for (int c = std::max(highlight_.from, left + 1); c < highlight_.to && c - left <= w.Width(); ++c) {
    console::Cell cell = screen.Get(w.left - 1 + c - left - 1, screen_row - 1);
    cell.attr = console::Attr(static_cast<uint8_t>(config_.HighlightColor));
    screen.Put(w.left - 1 + c - left - 1, screen_row - 1, cell);
  }
}

// --- Replace ------------------------------------------------------------------------------

bool Editor::RunReplace(bool first) {
  const SearchFlags flags = search_.flags;
  bool asking = !flags.no_prompt && !flags.count;
  int64_t limit = flags.count.value_or(std::numeric_limits<int64_t>::max());
  SearchPattern pattern(search_.text, flags.ignore_case);
  TextBuffer& b = Cur();
  Position began{b.line, b.col, b.win_row};
  std::optional<SearchScope> scope = MakeScope(first, kReplaceSkip);
  if (!scope) return false;
  ClearBreak();
  ReplaceTally total;
  bool changing_shown = false;
  bool broken = false;
  std::optional<SearchHit> asked;
  while (total.made < limit) {
    SearchHit hit;
    SearchResult result = SearchLines(model_, Cur(), pattern, *scope, *this, &hit);
    if (result != SearchResult::kFound) {
      broken = result == SearchResult::kBreak;
      break;
    }
    ReplaceAnswer answer = ReplaceAnswer::kRest;
    if (asking) {
      GoToMatch(hit, pattern.size());
      asked = hit;
      answer = AskReplace();
      if (answer == ReplaceAnswer::kQuit) break;
    } else if (!changing_shown) {
      ShowMessage("Changing...");
      console_.Present();
      changing_shown = true;
    }
    // Without asking, the rest of the line goes at once: one new line node
    // however many matches it holds.
    ReplaceTally line;
    line.next = scope->back ? hit.pos : hit.pos + 1;
    if (answer != ReplaceAnswer::kNo) {
      int64_t room = asking ? 1 : limit - total.made;
      line = ReplaceInLine(hit, pattern, *scope, room);
    }
    total.made += line.made;
    total.not_made += line.not_made;
    if (line.failed || answer == ReplaceAnswer::kOnly) break;
    asking = asking && answer != ReplaceAnswer::kRest;
    scope->first_line = hit.line;
    scope->start = line.next;
    scope->skip = 0;
  }
  if (asked) {
    GoToMatch(*asked, pattern.size());
    highlight_.on = false;
  } else {
    GoToLine(began.line);
    b.col = began.col;
    b.win_row = began.row;
    FixCursor();
  }
  if (broken) ShowError(kBreak);
  ReportReplaced(total.made, total.not_made);
  return total.made > 0;
}

Editor::ReplaceAnswer Editor::AskReplace() {
  message_shown_ = false;
  Paint();
  for (;;) {
    ShowMessage(kReplaceQuestion);
    Cmd cmd = ReadCommand();
    if (cmd == Cmd::CReturn) return ReplaceAnswer::kYes;
    if (cmd == Cmd::Escape) return ReplaceAnswer::kQuit;
    if (cmd != Cmd::InsertChar) continue;
    switch (std::toupper(typed_char_)) {
      case 'Y': return ReplaceAnswer::kYes;
      case 'N': return ReplaceAnswer::kNo;
      case 'O': return ReplaceAnswer::kOnly;
      case 'R': case 'G': return ReplaceAnswer::kRest;
      case 'Q': return ReplaceAnswer::kQuit;
      default: break;
    }
  }
}

// Replaces the stored characters the search matched (a tab among them is
// one character), and with room for more the further matches of the line
// (after the inserted text; with B, before the match), then stores the line
// once. A replacement that would make the line pass 512 characters is not
// made: nothing of the line is cut off.
Editor::ReplaceTally Editor::ReplaceInLine(const SearchHit& hit, const SearchPattern& pattern,
                                           const SearchScope& scope, int64_t room) {
  model_.MoveToLine(hit.line);
  std::string text(model_.NodeText(Cur().node));
  size_t length = pattern.size();
  size_t with = search_.replacement.size();
  ReplaceTally tally;
  for (std::optional<size_t> pos = hit.pos; pos && tally.made < room;) {
    size_t at = *pos;
    size_t after = at + 1;
    if (text.size() - length + with > static_cast<size_t>(kMaxLine)) {
      ++tally.not_made;
    } else {
      ReplaceText(text, at, length, hit.line);
      ++tally.made;
      after = at + with;
    }
    tally.next = scope.back ? at : after;
    if (room == 1) break;
    pos = scope.back ? MatchInLine(text, 0, at, hit.line, pattern, scope)
                     : MatchInLine(text, after, text.size(), hit.line, pattern, scope);
  }
  if (tally.made > 0 && !model_.ReplaceCurrentText(text)) tally = ReplaceTally{0, 0, true, 0};
  redraw_all_ = true;
  return tally;
}

// One replacement in the line's text; a marked block on the line follows the
// characters after it.
void Editor::ReplaceText(std::string& text, size_t at, size_t length, LineNo line) {
  const std::string& with = search_.replacement;
  if (!BlockIn(model_.block(), Cur().id)) {
    text.replace(at, length, with);
    return;
  }
  int tab = Cur().phys_tab;
  bool expand = config_.TabsExpand;
  int col = ScreenColumn(text, at + std::min(length, with.size()), tab, expand);
  int old_end = ScreenColumn(text, at + length, tab, expand);
  text.replace(at, length, with);
  int delta = ScreenColumn(text, at + with.size(), tab, expand) - old_end;
  if (delta != 0) model_.BlockCharsMoved(line, col, delta);
}

void Editor::ReportReplaced(int64_t made, int64_t not_made) {
  std::string text = std::to_string(made) + " changes made.";
  if (not_made > 0) text += " " + std::to_string(not_made) + " not made: the line would pass 512 characters.";
  message_shown_ = false;
  ShowMessage(text);
}

}  // namespace pelk::editor
