// Reading a message handed over by the host's mail system, and the sender
// its envelope line names.

#include "tools/deliver/local_message.h"

#include "tools/deliver/volume.h"

namespace pelk::deliver {
namespace {

// The word used as the envelope sender for the null sender. An empty -f value or an empty
// Return-Path address turns into it, so the envelope line never has an empty sender.
constexpr std::string_view kNullSender = "MAILER-DAEMON";

// Each LF ends a line, and a final LF adds no empty line after it. "a\nb\n" and "a\r\nb" both give
// {"a", "b"}, and empty input gives no lines at all.
std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    // A CR is dropped only when an LF follows it, so a lone CR inside a line stays. A CR at the
    // end of a last line that has no LF also stays.
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    // With no LF left, the rest was the last line and the loop ends. Otherwise the cut goes past
    // the LF, so input that ends in LF stops the loop without an empty line.
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
  }
  return lines;
}

// "Name:" with a name of printable characters other than the colon.
bool IsHeaderField(std::string_view line) {
  std::size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (char ch : line.substr(0, colon)) {
    // This rejects blanks, control bytes, DEL and bytes above 0x7f, whether char is signed or not.
    // "Sub ject: a" fails at its blank.
    if (ch <= ' ' || ch > '~') return false;
  }
  return true;
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
  // Lengths are compared first, so names of different length are rejected without lowering either
  // one.
  return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

// The value of the first header field called `name`, its continuation
// lines joined on; nullopt when the header has none.
std::optional<std::string> FieldValue(const std::vector<std::string>& lines, std::string_view name) {
  // The scan stops at the first empty line, which ends the header. A "From:" line in the body
  // therefore never matches.
  for (std::size_t i = 0; i < lines.size() && !lines[i].empty(); ++i) {
    std::string_view line = lines[i];
    std::size_t colon = line.find(':');
    // Lines without a colon are skipped, and so are continuation lines of fields not asked for.
    if (colon == std::string_view::npos || !SameNameNoCase(line.substr(0, colon), name)) continue;
    // The value starts right after the colon, with its leading blank kept. Callers drop blanks
    // through EnvelopeWord.
    std::string value(line.substr(colon + 1));
    // Each continuation line is appended whole, with its leading blank but without its line end.
    // So `From: "A` followed by ` B"` and ` <a@x>` gives ` "A B" <a@x>`.
    while (i + 1 < lines.size() && !lines[i + 1].empty() &&
           (lines[i + 1][0] == ' ' || lines[i + 1][0] == '\t')) {
      value += lines[++i];
    }
    return value;
  }
  return std::nullopt;
}

// The first word of `text` with control characters left out.
std::string EnvelopeWord(std::string_view text) {
  std::string word;
  for (char ch : TrimBlanks(text)) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == ' ' || byte == '\t') break;
    if (byte >= 0x20 && byte != 0x7f) word += ch;
  }
  return word;
}

}  // namespace

std::optional<OutsideMessage> ParseOutsideMessage(std::string_view bytes, std::string& problem) {
  OutsideMessage message;
  message.lines = SplitLines(bytes);
  if (!message.lines.empty() && message.lines.front().starts_with("From ")) {
    // Only the first word after "From " is kept, so the date that follows it is left out.
    message.from_line_sender = EnvelopeWord(std::string_view(message.lines.front()).substr(5));
    message.lines.erase(message.lines.begin());
  }
  // A leading "From " line with nothing after it leaves no lines and is refused the same way as
  // empty input.
  if (message.lines.empty()) {
    problem = "the input holds no message";
    return std::nullopt;
  }
  // Only the first remaining line is checked. An empty first line, as in "\nSubject: a", is
  // refused.
  if (!IsHeaderField(message.lines.front())) {
    problem = "the input is not a mail message: it does not start with a header field";
    return std::nullopt;
  }
  return message;
}

std::string AddressOfField(std::string_view value) {
  std::string outside;  // the value without quoted text and comments
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char ch = value[i];
    // Inside quotes or a comment, a backslash skips the next byte. An escaped quote or parenthesis
    // therefore neither ends the quote nor changes the depth.
    if ((quoted || depth > 0) && ch == '\\') {
      ++i;
    } else if (quoted) {
      quoted = ch != '"';
    } else if (ch == '(') {
      ++depth;
    } else if (depth > 0) {
      if (ch == ')') --depth;
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == '<') {
      std::size_t close = value.find('>', i);
      // The first '<' outside quotes and comments decides the result at once. It yields what lies
      // between it and the next '>', or the rest of the value when there is no '>'. "<>" gives "".
      return EnvelopeWord(value.substr(i + 1, close == std::string_view::npos ? close : close - i - 1));
    } else {
      outside += ch;
    }
  }
  // With no angle brackets, the first word of the remaining text is taken, so "a@x b@y" gives
  // "a@x".
  return EnvelopeWord(outside);
}

std::string EnvelopeSenderOf(const OutsideMessage& message, const std::optional<std::string>& given) {
  std::string sender;
  // A given -f value wins even when it is empty. Brackets are removed only when they stand at both
  // ends.
  if (given) {
    std::string_view text = TrimBlanks(*given);
    if (text.starts_with('<') && text.ends_with('>')) text = text.substr(1, text.size() - 2);
    sender = EnvelopeWord(text);
    return sender.empty() ? std::string(kNullSender) : sender;
  }
  // A Return-Path field ends the search even when its address is empty. In that case it becomes
  // the null sender and From: is not looked at.
  if (auto return_path = FieldValue(message.lines, "Return-Path")) {
    sender = AddressOfField(*return_path);
    return sender.empty() ? std::string(kNullSender) : sender;
  }
  if (auto from = FieldValue(message.lines, "From")) sender = AddressOfField(*from);
  // The leading "From " line is used only when From: gives no address. The result is "unknown"
  // only when both are empty.
  if (sender.empty()) sender = message.from_line_sender;
  return sender.empty() ? "unknown" : sender;
}

}  // namespace pelk::deliver
