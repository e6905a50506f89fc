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
constexpr std::string_view kUnknown8bit = "unknown-8bit";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Labels are hints, as they are for parts: mail that says Latin-1 often
// holds Windows-1252 (the euro sign, curly quotes), and mail that says
// us-ascii may hold anything. Such words are read as Windows-1252, or as
// UTF-8 else Windows-1252 (GMime's "unknown-8bit" with our fallbacks).
// Only the label of a well-formed word start "=?label?B?" or "=?label?Q?"
// changes; a language after "*" goes with it.
std::string_view WordCharset(std::string_view label) {
  if (IsLatin1Label(label)) return kWindows1252;
  if (IsNoLabel(label)) return kUnknown8bit;
  return label;
}

// Built piece by piece, so a huge header of many words stays linear.
std::string RelabelWords(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find("=?", at);
    const std::size_t end = start == std::string_view::npos ? start : text.find('?', start + 2);
    if (end == std::string_view::npos) break;
    const std::size_t label = start + 2;
    const bool word = end + 2 < text.size() && text[end + 2] == '?' &&
                      std::string_view("BbQq").find(text[end + 1]) != std::string_view::npos;
    std::string_view name = text.substr(label, end - label);
    name = name.substr(0, name.find('*'));
    out.append(text.substr(at, label - at));
    out.append(word ? WordCharset(name) : name);
    at = label + name.size();
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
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
                                      RelabelWords(unfolded).c_str()));
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsMimeHeaderLine(std::string_view line) {
  return std::any_of(std::begin(kMimeHeaders), std::end(kMimeHeaders),
                     [&](std::string_view name) { return StartsWithNoCase(line, name); });
}

}  // namespace pelk::mime
