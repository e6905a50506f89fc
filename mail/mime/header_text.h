#pragma once
// Header text as a reader wants it: encoded words ("=?UTF-8?B?...?=",
// B and Q, any character set iconv knows) decoded, folded lines joined.

#include <string>
#include <string_view>

namespace pelk::mime {

/// Whether a header value needs decoding before it is shown: it holds an
/// encoded word, or raw 8-bit text in a MIME message (where 8-bit header
/// text is taken as UTF-8, else Windows-1252). Text of a message that is
/// not MIME is left as it stands, in the PC character set.
bool HeaderNeedsDecoding(std::string_view raw, bool mime);

/// The raw value `raw` (possibly folded over several lines, line ends
/// included) unfolded and decoded, in UTF-8. Adjacent encoded words join
/// without the blanks between them, also when a character's bytes are
/// split over two of them; a malformed encoded word stays as written.
/// Blanks at either end are removed.
std::string DecodeHeaderText(std::string_view raw);

/// Whether a header line names the message as MIME: MIME-Version:,
/// Content-Type: or Content-Transfer-Encoding:, in any case.
bool IsMimeHeaderLine(std::string_view line);

}  // namespace pelk::mime
