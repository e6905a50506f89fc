// Unfolding is done here; GMime decodes the words, with the parser
// options every decoding in this folder shares.

#include "mail/mime/header_text.h"

#include <algorithm>

#include "mail/mime/charset.h"
#include "mail/mime/gmime_support.h"

namespace pelk::mime {

namespace {

constexpr std::string_view kMimeHeaders[] = {"mime-version:", "content-type:",
                                             "content-transfer-encoding:"};
constexpr std::string_view kWindows1252 = "windows-1252";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Mail that says Latin-1 often holds Windows-1252 (the euro sign, curly
// quotes), so its encoded words are read as that superset, as its parts
// are. Only the label of a well-formed word start "=?label?B?" or
// "=?label?Q?" changes; a language after "*" goes with it.
std::string Latin1WordsAsWindows1252(std::string text) {
  std::size_t at = 0;
  while ((at = text.find("=?", at)) != std::string::npos) {
    const std::size_t label = at + 2;
    const std::size_t end = text.find('?', label);
    if (end == std::string::npos) break;
    const bool word = end + 2 < text.size() && text[end + 2] == '?' &&
                      std::string_view("BbQq").find(text[end + 1]) != std::string_view::npos;
    const std::size_t name_end = std::min(text.find('*', label), end);
    const std::string_view name = std::string_view(text).substr(label, name_end - label);
    if (word && IsLatin1Label(name)) {
      text.replace(label, name_end - label, kWindows1252);
      at = label + kWindows1252.size();
    } else {
      at = label;
    }
  }
  return text;
}

}  // namespace

bool HeaderNeedsDecoding(std::string_view raw, bool mime) {
  if (raw.find("=?") != std::string_view::npos) return true;
  return mime && std::any_of(raw.begin(), raw.end(),
                             [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
}

std::string DecodeHeaderText(std::string_view raw) {
  std::string unfolded;
  unfolded.reserve(raw.size());
  for (char ch : raw) {
    if (ch != '\r' && ch != '\n' && ch != '\0') unfolded.push_back(ch);
  }
  std::string text = internal::TakeGString(
      g_mime_utils_header_decode_text(internal::ParserOptions(),
                                      Latin1WordsAsWindows1252(std::move(unfolded)).c_str()));
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsMimeHeaderLine(std::string_view line) {
  return std::any_of(std::begin(kMimeHeaders), std::end(kMimeHeaders),
                     [&](std::string_view name) { return StartsWithNoCase(line, name); });
}

}  // namespace pelk::mime
