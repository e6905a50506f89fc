#pragma once
// Searches over whole lines at memory speed, sixteen bytes at a time, for
// the mailbox: a body needs no line-by-line look, only its line count and
// the next line that could start a message or carry a mark the index
// keeps. The scanner and the write-back step over such stretches with it.

#include <cstddef>
#include <cstdint>

namespace pelk::mail {

/// Whether a line beginning with these two bytes can matter to the index
/// once a message's header is behind it: "Fr" (an envelope line "From "),
/// "St" and "Da" in any case (a "Status:" or "Date" line).
bool MarkedLineStart(char first, char second);

/// What a search stepped over: whole lines only, ending right after a
/// line end.
struct PassedLines {
  std::size_t bytes = 0;
  int64_t lines = 0;
  bool stopped = false;  ///< it stopped before a marked line or at `most`
};

/// Steps over the whole lines at the front of [data, end), which must
/// start a line: at most `most` of them, and, when `stop_at_marked` is
/// set, none that MarkedLineStart picks. A line whose first two bytes are
/// not in view is not passed when `stop_at_marked` is set (it may be
/// marked); otherwise a final line without its end is never passed.
PassedLines PassWholeLines(const char* data, const char* end, int64_t most,
                           bool stop_at_marked);

}  // namespace pelk::mail
