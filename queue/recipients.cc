#include "queue/recipients.h"

#include "platform/dos/text_file.h"

namespace pelk::queue {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool StartsWithNoCase(std::string_view line, std::string_view upper_prefix) {
  if (line.size() < upper_prefix.size()) return false;
  for (std::size_t i = 0; i < upper_prefix.size(); ++i) {
    char ch = line[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch != upper_prefix[i]) return false;
  }
  return true;
}

std::string_view InsideAngles(std::string_view text) {
  if (auto open = text.find('<'); open != std::string_view::npos) text = text.substr(open + 1);
  if (auto close = text.find('>'); close != std::string_view::npos) text = text.substr(0, close);
  return text;
}

// The addresses of a list typed on one line ("a, b@far.org"), split at
// the commas that stand outside quotes, angle brackets and comments, so
// `"Smith, John" <js@x>` stays whole. Empty parts are dropped.
std::vector<std::string_view> ListParts(std::string_view text) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  int angles = 0, comments = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    const char ch = end ? ',' : text[i];
    if (!end) {
      if (ch == '"') quoted = !quoted;
      if (quoted) continue;
      if (ch == '<') ++angles;
      if (ch == '>' && angles > 0) --angles;
      if (ch == '(') ++comments;
      if (ch == ')' && comments > 0) --comments;
      if (ch != ',' || angles > 0 || comments > 0) continue;
    }
    if (std::string_view part = Trim(text.substr(start, i - start)); !part.empty()) {
      parts.push_back(part);
    }
    start = i + 1;
  }
  return parts;
}

// One entry per address: a line naming several would otherwise become a
// single job for the first host with the first name, and every other
// addressee would never get the message.
void TakeEntries(std::string_view line, std::vector<std::string>& entries) {
  const std::string_view trimmed = Trim(line);
  const std::vector<std::string_view> parts = ListParts(trimmed);
  if (parts.size() < 2) {
    entries.emplace_back(InsideAngles(trimmed));
    return;
  }
  for (std::string_view part : parts) entries.emplace_back(Trim(InsideAngles(part)));
}

}  // namespace

std::vector<std::string> RecipientEntries(const std::vector<std::string>& compose) {
  std::vector<std::string> entries;
  bool taking = false;
  for (const std::string& whole : compose) {
    std::string_view line = std::string_view(whole).substr(0, dos::kShortLineLimit);
    if (line.empty() || line.front() != ' ') taking = false;
    if (StartsWithNoCase(line, "TO:") || StartsWithNoCase(line, "CC:")) {
      taking = true;
      line = line.substr(3);
    }
    if (taking) TakeEntries(line, entries);
    // The header ends at a blank line of the file, not at a To: line that
    // is empty after its label.
    if (Trim(whole).empty()) break;
  }
  return entries;
}

dos::Status ExtractRecipients(std::string_view compose_path, std::string_view out_path) {
  auto compose = dos::ReadAllLines(compose_path);
  if (!compose) return compose.status();
  auto out = dos::TextWriter::CreateFresh(out_path);
  if (!out) return out.status();
  for (const std::string& entry : RecipientEntries(*compose)) {
    if (auto status = out->WriteLine(entry); !status) return status;
  }
  return out->Close();
}

}  // namespace pelk::queue
