/*
 * Picks one page of one topic out of the help file and finds the marked words on its lines.
 * FindHelpPage reads line by line: it takes the index topic from the file's first "~B" line, skips
 * to the wanted topic's "~B," line, then counts "~P" lines as page breaks and keeps the wanted
 * page's lines until "~E" or the end of the file. HelpLinks and HelpHighlights run the same word
 * scan, with "^" or "~" as the marker.
 */
#include "mail/help/help_file.h"

#include <algorithm>

#include "platform/dos/text_file.h"

namespace pelk::mail {

namespace {

// An empty or all-blank text gives an empty string; otherwise the span from the first to the last
// non-blank character.
std::string Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The words of the lines that begin with `marker`.
std::vector<HelpWord> MarkedWords(const std::vector<std::string>& lines, char marker) {
  std::vector<HelpWord> words;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    for (std::size_t start = 0; start < line.size();) {
      std::size_t end = std::min(line.find(' ', start), line.size());
      // The marker must open the word and be followed by at least one character, so a lone "^" or
      // a "^" inside a word marks nothing.
      if (end > start + 1 && line[start] == marker) {
        HelpWord word{static_cast<int>(n), static_cast<int>(start), line.substr(start + 1, end - start - 1),
                      line.substr(start + 1, end - start - 1)};
        std::replace(word.shown.begin(), word.shown.end(), '_', ' ');
        words.push_back(word);
      }
      start = end + 1;
    }
  }
  return words;
}

}  // namespace

dos::Result<HelpPage> FindHelpPage(std::string_view help_file, std::string_view topic, int page,
                                   int max_lines) {
  dos::Result<dos::TextReader> reader = dos::TextReader::Open(help_file);
  if (!reader) return reader.status();
  // Matched with starts_with, so a topic is found by prefix: "Key_list" opens an earlier
  // "~B,Key_list_long".
  const std::string start = "~B," + std::string(topic.substr(0, kHelpTopicWidth));
  HelpPage found;
  bool index_seen = false;
  bool in_topic = false;
  while (std::optional<std::string> line = reader->ReadLine255()) {
    if (!index_seen && line->starts_with("~B")) {
      found.index_topic = Trimmed(line->size() > 3 ? line->substr(3, kHelpTopicWidth) : "");
      index_seen = true;
    }
    if (!in_topic) {
      in_topic = line->starts_with(start);
      continue;
    }
    if (*line == "~P") {
      ++found.page_count;
    } else if (*line == "~E") {
      break;
    } else if (found.page_count == page) {
      if (static_cast<int>(found.lines.size()) >= max_lines) found.lines.pop_back();
      found.lines.push_back(line->substr(0, kHelpLineWidth));
    }
  }
  if (!reader->status()) return reader->status();
  if (found.lines.empty()) found.lines = {"", std::string(kNoInformation)};
  return found;
}

std::vector<HelpWord> HelpLinks(const std::vector<std::string>& lines) { return MarkedWords(lines, '^'); }

std::vector<HelpWord> HelpHighlights(const std::vector<std::string>& lines) { return MarkedWords(lines, '~'); }

}  // namespace pelk::mail
