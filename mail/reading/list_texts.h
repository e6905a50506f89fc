#pragma once
// The sender and subject of a message as the list shows them: the index
// keeps them as they stand in the file (cut to 80 characters, first line
// only); a text with encoded words is looked up again in the message's
// header, whole, and decoded. Only the rows on the screen ask, so reading
// the mailbox costs what it always did.

#include <filesystem>
#include <string>

#include "mailbox/mailbox_index.h"

namespace pelk::mail {

struct ListTexts {
  std::string from;     ///< code page 437, padded with blanks to 80
  std::string subject;  ///< code page 437, padded with blanks to 80
};

/// Whether an index text may need decoding: it holds an encoded word or an
/// 8-bit character (decoded only in a MIME message).
bool MayNeedDecoding(std::string_view text);

/// The texts of entry `entry` (1-based) of `index`. A FromText or
/// SubjectText that may need decoding is replaced by the header field it
/// was taken from (the From:, Reply-To: or Subject: line whose value it
/// is, with its continuation lines), decoded into the code page, tabs as
/// blanks, cut after decoding to 80 characters. The header is read from
/// `mailbox` only while that is still the file indexed; otherwise, and
/// for a text that needs nothing, the index's text stands.
ListTexts DecodedListTexts(const std::filesystem::path& mailbox, const MessageIndex& index,
                           int entry);

}  // namespace pelk::mail
