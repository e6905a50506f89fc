#pragma once
// The text of an HTML part, for a message that has no plain-text one.

#include <string>
#include <string_view>

namespace pelk::mime {

/// The readable text of the UTF-8 HTML `html`: tags removed, the contents
/// of script, style and head left out, character references (named and
/// numeric) decoded, white space collapsed as a browser would, and line
/// breaks where paragraphs, line breaks, list items, table rows and
/// headings were; list items start "* ". Lines are separated by "\n".
/// Linear in the input, also for unclosed tags and comments.
std::string HtmlToText(std::string_view html);

/// The character a reference such as "&eacute;" or "&#233;" stands for,
/// in UTF-8; `name` is the text between "&" and ";". Empty when unknown.
std::string DecodeCharacterReference(std::string_view name);

}  // namespace pelk::mime
