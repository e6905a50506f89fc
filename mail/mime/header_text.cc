// Unfolding is done here; GMime decodes the words, with the parser
// options every decoding in this folder shares.

#include "mail/mime/header_text.h"

#include <algorithm>

#include "mail/mime/gmime_support.h"

namespace pelk::mime {

namespace {

constexpr std::string_view kMimeHeaders[] = {"mime-version:", "content-type:",
                                             "content-transfer-encoding:"};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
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
      g_mime_utils_header_decode_text(internal::ParserOptions(), unfolded.c_str()));
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsMimeHeaderLine(std::string_view line) {
  return std::any_of(std::begin(kMimeHeaders), std::end(kMimeHeaders),
                     [&](std::string_view name) { return StartsWithNoCase(line, name); });
}

}  // namespace pelk::mime
