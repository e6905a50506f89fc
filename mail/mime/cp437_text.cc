// Three steps per character, each a lookup: the code page's own table
// (shared with the terminal), then the spellings below for what it lacks,
// then the character's Unicode decomposition (a letter with marks becomes
// its base letter, a ligature or full-width form its plain letters).

#include "mail/mime/cp437_text.h"

#include <glib.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

#include "mail/mime/charset.h"
#include "platform/console/cp437.h"

namespace pelk::mime {

namespace {

using Spelling = std::pair<char32_t, std::string_view>;

// Characters the code page lacks and that no decomposition reduces well
// (a decomposition of some of these, such as U+00B4 to a blank and a
// mark, would lose them). Sorted by code point.
constexpr Spelling kSpellings[] = {
    {0x00A6, "|"},    {0x00A8, "\""},   {0x00A9, "(C)"},  {0x00AD, ""},     {0x00AE, "(R)"},
    {0x00AF, "-"},    {0x00B4, "'"},    {0x00B8, ","},    {0x00D0, "D"},    {0x00D7, "x"},
    {0x00D8, "O"},    {0x00DE, "Th"},   {0x00F0, "d"},    {0x00F8, "o"},    {0x00FE, "th"},
    {0x0110, "D"},    {0x0111, "d"},    {0x0126, "H"},    {0x0127, "h"},    {0x0131, "i"},
    {0x0141, "L"},    {0x0142, "l"},    {0x0152, "OE"},   {0x0153, "oe"},   {0x0166, "T"},
    {0x0167, "t"},    {0x0180, "b"},    {0x02B9, "'"},    {0x02BA, "\""},   {0x02BB, "'"},
    {0x02BC, "'"},    {0x02C6, "^"},    {0x02C8, "'"},    {0x02DC, "~"},    {0x2010, "-"},
    {0x2011, "-"},    {0x2012, "-"},    {0x2013, "-"},    {0x2014, "-"},    {0x2015, "-"},
    {0x2016, "||"},   {0x2018, "'"},    {0x2019, "'"},    {0x201A, "'"},    {0x201B, "'"},
    {0x201C, "\""},   {0x201D, "\""},   {0x201E, "\""},   {0x201F, "\""},   {0x2020, "+"},
    {0x2021, "+"},    {0x2023, ">"},    {0x2026, "..."},  {0x2028, " "},    {0x2029, " "},
    {0x2030, "o/oo"}, {0x2032, "'"},    {0x2033, "\""},   {0x2039, "<"},    {0x203A, ">"},
    {0x2044, "/"},    {0x20AC, "EUR"},  {0x2122, "TM"},   {0x2190, "<-"},   {0x2191, "^"},
    {0x2192, "->"},   {0x2193, "v"},    {0x2194, "<->"},  {0x21D0, "<="},   {0x21D2, "=>"},
    {0x21D4, "<=>"},  {0x2212, "-"},    {0x2215, "/"},    {0x2217, "*"},    {0x2223, "|"},
    {0x2260, "!="},   {0x25CF, "*"},    {0x25E6, "o"},    {0x2713, "v"},    {0x2714, "v"},
    {0x2716, "x"},    {0x2717, "x"},    {0xFFFD, "?"},
};
static_assert(std::is_sorted(std::begin(kSpellings), std::end(kSpellings),
                             [](const Spelling& a, const Spelling& b) { return a.first < b.first; }));

// Overlays such as U+0338 turn a sign into its opposite (U+2260 is "="
// with a slash); dropping them would invert the meaning.
constexpr char32_t kNegatingOverlay = 0x0338;
constexpr std::size_t kMaxDecomposition = 18;  // G_UNICHAR_MAX_DECOMPOSITION_LENGTH

std::optional<std::string_view> Spelled(char32_t code) {
  auto it = std::lower_bound(std::begin(kSpellings), std::end(kSpellings), code,
                             [](const Spelling& s, char32_t c) { return s.first < c; });
  if (it != std::end(kSpellings) && it->first == code) return it->second;
  return std::nullopt;
}

bool Invisible(char32_t code) {
  return g_unichar_ismark(code) || g_unichar_type(code) == G_UNICODE_FORMAT;
}

// The code page's byte or a spelling; nullopt when neither exists.
std::optional<std::string> Direct(char32_t code) {
  if (code == '\t' || (code >= 0x20 && code < 0x7F)) return std::string(1, static_cast<char>(code));
  if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return std::string("?");
  if (std::optional<uint8_t> byte = console::UnicodeToCp437(code)) {
    return std::string(1, static_cast<char>(*byte));
  }
  if (std::optional<std::string_view> spelled = Spelled(code)) return std::string(*spelled);
  if (Invisible(code)) return std::string();
  return std::nullopt;
}

// The compatibility decomposition's characters, each taken directly.
std::optional<std::string> Decomposed(char32_t code) {
  gunichar parts[kMaxDecomposition];
  gsize count = g_unichar_fully_decompose(code, TRUE, parts, kMaxDecomposition);
  if (count == 0 || (count == 1 && parts[0] == code)) return std::nullopt;
  std::string out;
  bool any = false;
  for (gsize i = 0; i < count; ++i) {
    if (parts[i] == kNegatingOverlay) return std::nullopt;
    std::optional<std::string> piece = Direct(parts[i]);
    if (!piece) return std::nullopt;
    any = any || !piece->empty();
    out += *piece;
  }
  if (!any) return std::nullopt;
  return out;
}

void AppendCharacter(char32_t code, std::string* out) {
  if (std::optional<std::string> direct = Direct(code)) {
    *out += *direct;
  } else if (std::optional<std::string> decomposed = Decomposed(code)) {
    *out += *decomposed;
  } else {
    out->push_back('?');
  }
}

// Valid UTF-8 in canonical composed form, so that a letter followed by a
// combining accent finds its code page letter; invalid bytes are U+FFFD.
std::string Composed(std::string_view utf8) {
  std::string valid = ValidUtf8(utf8);
  // A NUL would end the text for GLib; it is a control character anyway.
  std::replace(valid.begin(), valid.end(), '\0', '?');
  std::unique_ptr<char, decltype(&g_free)> composed(
      g_utf8_normalize(valid.data(), static_cast<gssize>(valid.size()), G_NORMALIZE_NFC), &g_free);
  return composed ? std::string(composed.get()) : valid;
}

}  // namespace

std::string ToCp437(std::string_view utf8) {
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char ch) {
    return ch == '\t' || (ch >= 0x20 && ch < 0x7F);
  });
  if (ascii) return std::string(utf8);
  const std::string text = Composed(utf8);
  std::string out;
  out.reserve(text.size());
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    AppendCharacter(g_utf8_get_char(p), &out);
  }
  return out;
}

}  // namespace pelk::mime
