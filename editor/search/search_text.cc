/*
 * Finds a fixed string in a buffer's stored lines. SearchLines walks the line nodes from
 * first_line towards last_line and narrows the first line's range by start and skip. It hands each
 * line to MatchInLine, which clips the range to the block's columns under option L and drops
 * candidates that fail the whole-word check. SearchPattern::Find does the byte search:
 * std::string_view::find when case matters, or FindFolded, which scans for both cases of the first
 * letter and compares the rest in lower case.
 */
#include "editor/search/search_text.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "editor/text/text_block.h"

namespace pelk::editor {

namespace {

// The break key is looked for once in this many lines (the first included).
constexpr LineNo kBreakEvery = 256;

// Only ASCII letters are folded; every other byte, those above 127 included, stays itself.
char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + ('a' - 'A')) : ch; }
char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - ('a' - 'A')) : ch; }

// Searches [from, last] inclusively and gives nullptr when that range is empty or has no ch.
const char* Scan(const char* from, const char* last, char ch) {
  if (from > last) return nullptr;
  return static_cast<const char*>(std::memchr(from, ch, static_cast<size_t>(last - from) + 1));
}

bool WholeWord(std::string_view text, size_t at, size_t length, const CharSet& word) {
  // A match that touches the start or the end of the line counts as bounded on that side.
  bool before = at > 0 && word.Has(static_cast<uint8_t>(text[at - 1]));
  bool after = at + length < text.size() && word.Has(static_cast<uint8_t>(text[at + length]));
  return !before && !after;
}

}  // namespace

// A rejected candidate lets the search go on one character after its start.
std::optional<size_t> MatchInLine(std::string_view text, size_t from, size_t to, LineNo line,
                                  const SearchPattern& pattern, const SearchScope& scope) {
  if (scope.block) {
    StoredSpan span = BlockStoredSpan(*scope.block, scope.buffer_id, line, text, scope.tab_width, scope.expand);
    from = std::max(from, span.begin);
    to = std::min(to, span.end);
  }
  std::optional<size_t> found;
  for (size_t at = from; at < to;) {
    size_t candidate = pattern.Find(text, at, to);
    if (candidate == std::string_view::npos) break;
    if (!scope.whole_words || WholeWord(text, candidate, pattern.size(), *scope.word_chars)) {
      found = candidate;
      // With back, each passing candidate replaces the one before, so the last in the line is
      // kept; forward stops at the first.
      if (!scope.back) break;
    }
    at = candidate + 1;
  }
  return found;
}

SearchPattern::SearchPattern(std::string_view text, bool ignore_case) : text_(text), ignore_case_(ignore_case) {
  if (!ignore_case_) return;
  for (char& ch : text_) ch = Lower(ch);
  // "Abc" becomes "abc" with upper_first_ 'A'; a non-letter first byte gives upper_first_ equal to
  // it, so FindFolded runs only one scan.
  if (!text_.empty()) upper_first_ = Upper(text_[0]);
}

size_t SearchPattern::Find(std::string_view text, size_t from, size_t to) const {
  to = std::min(to, text.size());
  // An empty pattern, a from past to, or a range shorter than the pattern finds nothing.
  if (text_.empty() || from > to || to - from < text_.size()) return std::string_view::npos;
  if (ignore_case_) return FindFolded(text, from, to);
  // substr(0, to) keeps find from returning a match that runs past to.
  size_t at = text.substr(0, to).find(text_, from);
  return at;
}

bool SearchPattern::FoldedAt(const char* at) const {
  for (size_t i = 1; i < text_.size(); ++i) {
    if (Lower(at[i]) != text_[i]) return false;
  }
  return true;
}

// Candidates are the places of either case of the first letter; each of the
// two scans moves on only when its candidate has been tried, so every byte
// is scanned once per case.
size_t SearchPattern::FindFolded(std::string_view text, size_t from, size_t to) const {
  const char* base = text.data();
  // The last start at which the whole pattern still fits: a line of 10, a pattern of 3 and to 10
  // give base + 7.
  const char* last = base + (to - text_.size());
  char lower = text_[0];
  char upper = upper_first_;
  const char* next_lower = Scan(base + from, last, lower);
  const char* next_upper = lower == upper ? nullptr : Scan(base + from, last, upper);
  while (next_lower || next_upper) {
    bool take_lower = next_lower && (!next_upper || next_lower < next_upper);
    const char* candidate = take_lower ? next_lower : next_upper;
    if (FoldedAt(candidate)) return static_cast<size_t>(candidate - base);
    if (take_lower) {
      next_lower = Scan(candidate + 1, last, lower);
    } else {
      next_upper = Scan(candidate + 1, last, upper);
    }
  }
  return std::string_view::npos;
}

SearchResult SearchLines(const TextModel& model, const TextBuffer& buffer, const SearchPattern& pattern,
                         const SearchScope& scope, ModelHooks& hooks, SearchHit* hit) {
  if (pattern.empty()) return SearchResult::kNotFound;
  LineNo step = scope.back ? -1 : 1;
  HeapRef ref = model.NodeAt(buffer, scope.first_line);
  for (LineNo n = scope.first_line, walked = 0;; n += step, ++walked) {
    // Stepping past either end of the buffer ends the search, even when last_line was not reached.
    if (n < 1 || n > buffer.count) return SearchResult::kNotFound;
    // walked starts at 0, so the key is checked before the first line and then once every
    // kBreakEvery lines.
    if (walked % kBreakEvery == 0 && hooks.BreakPressed()) return SearchResult::kBreak;
    std::string_view text = model.NodeText(ref);
    size_t from = 0;
    size_t to = text.size();
    if (n == scope.first_line) {
      size_t start = std::min(scope.start, text.size());
      if (scope.back) {
        to = start;
      } else {
        // Start 4 with skip 1 gives from 5; both are clamped to the line's length.
        from = std::min(start + scope.skip, text.size());
      }
    }
    if (std::optional<size_t> pos = MatchInLine(text, from, to, n, pattern, scope)) {
      *hit = {n, *pos};
      return SearchResult::kFound;
    }
    // Checked after the line is searched, so last_line itself is included.
    if (n == scope.last_line) return SearchResult::kNotFound;
    ref = scope.back ? model.PrevNode(ref) : model.NextNode(ref);
  }
}

}  // namespace pelk::editor
