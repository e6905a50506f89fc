#include "queue/job_format.h"

#include <algorithm>

#include "queue/job_number.h"

namespace pelk::queue {
namespace {

std::string_view TrimCommas(std::string_view text) {
  while (!text.empty() && text.front() == ',') text.remove_prefix(1);
  while (!text.empty() && text.back() == ',') text.remove_suffix(1);
  return text;
}

std::string_view UpToBlank(std::string_view text) { return text.substr(0, text.find(' ')); }

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

bool StartsWithFromHeader(std::string_view line) {
  static constexpr std::string_view kFrom = "FROM:";
  if (line.size() < kFrom.size()) return false;
  for (std::size_t i = 0; i < kFrom.size(); ++i) {
    char ch = line[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch != kFrom[i]) return false;
  }
  return true;
}

}  // namespace

std::string QualifiedEntry(std::string_view entry, std::string_view host) {
  // A local name typed with a list comma ("ann,") must not become
  // "ann,@host", a user nobody has.
  std::string qualified(entry.find('@') == std::string_view::npos ? TrimCommas(entry) : entry);
  if (qualified.find('@') == std::string::npos) {
    qualified += '@';
    qualified += host;
  }
  return qualified;
}

std::vector<std::string> EnvelopeLines(std::string_view qualified_entry, std::string_view user,
                                       std::string_view host) {
  std::string destination;
  if (auto at = qualified_entry.find('@'); at != std::string_view::npos) {
    destination = std::string(UpToBlank(qualified_entry.substr(at + 1)));
    std::erase(destination, ',');
  }
  // Commas go from both ends before and after the cut, so "a@b.c, (x)"
  // and ",a@b.c," both name a@b.c.
  std::string_view recipient = TrimCommas(UpToBlank(TrimCommas(qualified_entry)));
  return {destination, std::string(user) + "@" + std::string(host), std::string(recipient)};
}

std::string MessageIdLine(int16_t n, std::string_view user, std::string_view host) {
  return "Message-ID: <" + JobNumberText(n) + "." + std::string(user) + "@" + std::string(host) +
         ">";
}

bool HasSeparatorRun(std::string_view line) {
  return line.find(std::string(20, '=')) != std::string_view::npos;
}

std::vector<std::string> MessageLines(const std::vector<std::string>& compose,
                                      std::string_view message_id) {
  std::vector<std::string> out;
  bool in_body = false;
  bool id_written = false;
  for (std::size_t i = 0; i < compose.size(); ++i) {
    std::string_view line = TrimTrailingBlanks(compose[i]);
    if (line.empty()) in_body = true;
    if (HasSeparatorRun(line) && !in_body) {
      // The header's separator gives way to the one blank line that ends a
      // header; the line after it goes out as it is. Whatever follows is
      // text, so a later separator run or From: line is the user's own.
      in_body = true;
      if (++i < compose.size()) {
        if (!IsBlank(compose[i])) out.emplace_back();
        out.push_back(compose[i]);
      }
      continue;
    }
    out.emplace_back(line);
    if (!in_body && !id_written && StartsWithFromHeader(line)) {
      out.emplace_back(message_id);
      id_written = true;
    }
  }
  return out;
}

}  // namespace pelk::queue
