#pragma once
// Finding a fixed string in the stored lines of a buffer. The search walks
// the line nodes without fetching each line into the line editor; a match
// never spans a line end. Positions are indexes into a line's stored text
// (tab characters as they are stored).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "editor/config/config.h"
#include "editor/text/text_buffer.h"
#include "editor/text/text_model.h"

namespace pelk::editor {

/// A string to look for, compared exactly or, ignoring case, through the
/// case pairs of the ASCII letters (every other byte matches only itself).
class SearchPattern {
 public:
  SearchPattern(std::string_view text, bool ignore_case);
  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  /// The leftmost occurrence lying wholly inside text[from, to); npos when
  /// there is none.
  size_t Find(std::string_view text, size_t from, size_t to) const;

 private:
  size_t FindFolded(std::string_view text, size_t from, size_t to) const;
  bool FoldedAt(const char* at) const;

  std::string text_;  // lower case when ignoring case
  bool ignore_case_ = false;
  char upper_first_ = 0;
};

/// Where a search looks and what a match must pass.
struct SearchScope {
  LineNo first_line = 1;  ///< where the search starts
  /// On the first line: forward, the part searched starts at start + skip;
  /// with `back` it is [0, start). Past the end of the text it is clamped.
  size_t start = 0;
  size_t skip = 0;
  LineNo last_line = 1;  ///< the range's other end (before first_line with back)
  bool back = false;
  bool whole_words = false;
  const CharSet* word_chars = nullptr;
  /// Option L: a match must lie inside the block's columns of its line.
  const Block* block = nullptr;
  uint16_t buffer_id = 0;
  int tab_width = 8;
  bool expand = true;
};

struct SearchHit {
  LineNo line = 0;
  size_t pos = 0;
};

/// The match in text[from, to) of line `line`: the leftmost that passes the
/// scope's checks, or with `back` the last one.
std::optional<size_t> MatchInLine(std::string_view text, size_t from, size_t to, LineNo line,
                                  const SearchPattern& pattern, const SearchScope& scope);

enum class SearchResult { kFound, kNotFound, kBreak };

/// Searches `buffer` (whose current line must be committed) line by line;
/// `hooks.BreakPressed()` is asked as it goes.
SearchResult SearchLines(const TextModel& model, const TextBuffer& buffer, const SearchPattern& pattern,
                         const SearchScope& scope, ModelHooks& hooks, SearchHit* hit);

}  // namespace pelk::editor
