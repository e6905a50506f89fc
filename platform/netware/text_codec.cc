#include "platform/netware/text_codec.h"

#include <cstdint>

#include "platform/console/cp437.h"

namespace pelk::netware::emu {
namespace {

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead.
int SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return lead >= 0xC2 ? 2 : 0;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return lead <= 0xF4 ? 4 : 0;
  return 0;
}

// One code point at `at`; nullopt for an invalid sequence. `length` is set
// to the bytes it took (1 for an invalid one, so callers can go on).
std::optional<char32_t> DecodeOne(std::string_view text, size_t at, size_t& length) {
  const auto lead = static_cast<uint8_t>(text[at]);
  const int size = SequenceLength(lead);
  length = 1;
  if (size == 0 || at + size > text.size()) return std::nullopt;
  if (size == 1) return lead;
  char32_t code = lead & (0x7F >> size);
  for (int i = 1; i < size; ++i) {
    const auto next = static_cast<uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  length = static_cast<size_t>(size);
  return code;
}

}  // namespace

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string codes;
  for (size_t at = 0; at < text.size();) {
    size_t length = 1;
    std::optional<char32_t> code = DecodeOne(text, at, length);
    if (!code) return std::nullopt;
    codes.push_back(*code);
    at += length;
  }
  return codes;
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t length = 1;
    std::optional<char32_t> code = DecodeOne(text, at, length);
    at += length;
    if (code && *code < 0x80) {
      out.push_back(static_cast<char>(*code));
    } else if (std::optional<uint8_t> byte = code ? console::UnicodeToCp437(*code) : std::nullopt) {
      out.push_back(static_cast<char>(*byte));
    } else {
      out.push_back('?');
    }
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  for (char ch : text) {
    const auto byte = static_cast<uint8_t>(ch);
    console::AppendUtf8(byte < 0x80 ? char32_t{byte} : console::Cp437ToUnicode(byte), &out);
  }
  return out;
}

}  // namespace pelk::netware::emu
