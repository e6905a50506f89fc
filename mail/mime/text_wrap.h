#pragma once
// Long lines of decoded text broken into lines that fit the screen. Mail
// writers send a paragraph as one line and leave the breaking to the
// reader; the mailer's pager, printout and reply quote take lines as they
// come, so the decoded text is broken once, here.

#include <string>
#include <string_view>
#include <vector>

namespace pelk::mime {

/// `line` (one byte per column, tabs to the next multiple of 8) broken at
/// blanks into lines of at most `width` columns; the blanks at a break
/// are dropped. A word longer than `width` is not split: it stands on a line
/// of its own (a long address stays whole). A line that fits is returned
/// unchanged, also an empty one.
std::vector<std::string> WrapLine(std::string_view line, std::size_t width);

}  // namespace pelk::mime
