#pragma once
// Text of a message part in whatever character set it came in, turned
// into UTF-8 with iconv. Mail mislabels its text often enough that the
// label is a hint: what is unlabelled (or labelled plain ASCII) is UTF-8
// when it is valid UTF-8 and Windows-1252 otherwise, and Latin-1 is read
// as Windows-1252, its superset.

#include <string>
#include <string_view>

namespace pelk::mime {

/// `bytes` in the character set `label` (a MIME charset name, any case,
/// possibly empty) as UTF-8. Never fails: a byte the set does not define
/// becomes U+FFFD, and a label iconv does not know (or one that is not a
/// plain name) is treated as no label. Work and output are linear in the
/// input.
std::string ToUtf8(std::string_view bytes, std::string_view label);

/// Whether `label` (any case) names Latin-1 or Windows-1252, whose text is
/// read as Windows-1252.
bool IsLatin1Label(std::string_view label);

/// Whether `label` (any case) says no more than "some 8-bit text"
/// (us-ascii, unknown-8bit, ...), whose text is UTF-8 when it is valid
/// UTF-8 and Windows-1252 otherwise.
bool IsNoLabel(std::string_view label);

/// Whether `bytes` is valid UTF-8 (ASCII and NUL included).
bool IsUtf8(std::string_view bytes);

/// `bytes` with every byte that is not part of valid UTF-8 replaced by
/// U+FFFD.
std::string ValidUtf8(std::string_view bytes);

/// The length of the longest prefix of `bytes` that is valid UTF-8.
std::size_t Utf8Prefix(std::string_view bytes);

}  // namespace pelk::mime
