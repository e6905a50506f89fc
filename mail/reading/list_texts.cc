// A text of the index is found again in the header by comparing it with
// each candidate field's first line as the index's reader took it (words
// from the second on, cut to 80), so the field chosen is the one the
// reading rules chose, in either mail mode.

#include "mail/reading/list_texts.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "config/take_words.h"
#include "mail/mime/cp437_text.h"
#include "mail/mime/header_text.h"
#include "mailbox/message_extract.h"

namespace pelk::mail {

namespace {

// A header is read in small blocks, and no further than this.
constexpr std::size_t kHeaderBlock = 8192;
constexpr std::size_t kMaxHeaderBytes = 256 * 1024;

struct Field {
  std::string head;     // the first line
  std::string lines;    // all lines, joined with "\n"
};

struct Header {
  std::vector<Field> fields;
  bool mime = false;
};

bool IsContinuation(std::string_view text) {
  return !text.empty() && (text[0] == ' ' || text[0] == '\t');
}

Header ReadHeader(const std::filesystem::path& mailbox, const MessageIndex& index, int entry) {
  Header header;
  std::size_t bytes = 0;
  bool first = true;
  auto visit = [&](const Line& line) {
    std::string_view text = line.text;
    const bool envelope = first && text.starts_with("From ");
    first = false;
    if (envelope) return true;
    if (text.find_first_not_of(' ') == std::string_view::npos) return false;
    bytes += text.size() + 1;
    if (bytes > kMaxHeaderBytes) return false;
    header.mime = header.mime || mime::IsMimeHeaderLine(text);
    if (IsContinuation(text) && !header.fields.empty()) {
      header.fields.back().lines += "\n" + std::string(text);
    } else {
      header.fields.push_back({std::string(text), std::string(text)});
    }
    return true;
  };
  if (ForEachMessageLine(mailbox, index, entry, visit, kHeaderBlock) != 0) return {};
  return header;
}

std::string TrimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string Padded(std::string text) {
  if (text.size() > kFromWidth) text.resize(kFromWidth);
  text.resize(kFromWidth, ' ');
  return text;
}

// The value of `field` as the index's reader took it from its first line.
std::string IndexedValue(const Field& field, bool tabs_as_blanks) {
  std::string head = field.head.substr(0, kReaderWidth);
  if (tabs_as_blanks) std::replace(head.begin(), head.end(), '\t', ' ');
  return TrimBlanks(config::TakeWords(head, 2, 80).substr(0, kFromWidth));
}

// The decoded text of the last field named one of `names` whose first
// line gave `indexed`; nullopt when there is none.
std::optional<std::string> Decoded(const Header& header, std::initializer_list<std::string_view> names,
                                   const std::string& indexed, bool tabs_as_blanks) {
  const std::string wanted = TrimBlanks(indexed);
  for (auto it = header.fields.rbegin(); it != header.fields.rend(); ++it) {
    const bool named = std::any_of(names.begin(), names.end(), [&](std::string_view name) {
      return StartsWithNoCase(it->head, name);
    });
    if (!named || IndexedValue(*it, tabs_as_blanks) != wanted) continue;
    if (!mime::HeaderNeedsDecoding(it->lines, header.mime)) return std::nullopt;
    std::string text = mime::ToCp437(mime::DecodeHeaderText(it->lines.substr(it->lines.find(':') + 1)));
    std::replace(text.begin(), text.end(), '\t', ' ');
    return Padded(text);
  }
  return std::nullopt;
}

}  // namespace

bool MayNeedDecoding(std::string_view text) {
  return text.find("=?") != std::string_view::npos ||
         std::any_of(text.begin(), text.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
}

ListTexts DecodedListTexts(const std::filesystem::path& mailbox, const MessageIndex& index,
                           int entry) {
  const MessageEntry& e = index.Entry(entry);
  ListTexts texts{e.from_text, e.subject_text};
  const bool from = MayNeedDecoding(e.from_text);
  const bool subject = MayNeedDecoding(e.subject_text);
  if (!from && !subject) return texts;
  if (!index.identity.Known() || IdentityOf(mailbox) != index.identity) return texts;
  const Header header = ReadHeader(mailbox, index, entry);
  if (from) {
    if (auto text = Decoded(header, {"FROM:", "REPLY-TO:"}, e.from_text, true)) texts.from = *text;
  }
  if (subject) {
    if (auto text = Decoded(header, {"SUBJECT:"}, e.subject_text, false)) texts.subject = *text;
  }
  return texts;
}

}  // namespace pelk::mail
