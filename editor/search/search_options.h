#pragma once
// What Find and FindReplace remember from one command to the next: the
// search and replacement strings, the last option answer and the flags read
// from it, and which of the two commands ran last (for RepeatFind).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelk::editor {

/// The longest search or replacement string.
inline constexpr int kMaxSearchText = 59;
/// The longest option answer.
inline constexpr int kMaxOptionAnswer = 8;

struct SearchFlags {
  bool back = false;         ///< B: towards the beginning of the file
  bool global = false;       ///< G: a first search starts at the file's start (end with B)
  bool local = false;        ///< L: only inside the marked block of this file
  bool ignore_case = false;  ///< I or U: ASCII letters match in either case
  bool whole_words = false;  ///< W: no word character directly before or after
  bool no_prompt = false;    ///< N: FindReplace replaces without asking
  /// The first run of digits in the answer: at most this many replacements,
  /// without asking. A number too large for the type stays the largest one.
  std::optional<int64_t> count;
};

/// Reads an option answer: letters anywhere, in either case; other
/// characters are ignored.
SearchFlags ParseSearchOptions(std::string_view answer);

enum class SearchCommand : uint8_t { kNone, kFind, kReplace };

struct SearchState {
  std::string text;         ///< the search string
  std::string replacement;
  std::string options;      ///< the last option answer
  SearchFlags flags;
  SearchCommand last = SearchCommand::kNone;
};

}  // namespace pelk::editor
