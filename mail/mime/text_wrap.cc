// Greedy breaking, as a typewriter would: fill a line with whole words,
// start the next at the first word that does not fit.

#include "mail/mime/text_wrap.h"

namespace pelk::mime {

namespace {

constexpr std::size_t kTabWidth = 8;

std::size_t Advance(std::size_t column, char ch) {
  return ch == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
}

std::size_t Columns(std::string_view text) {
  std::size_t column = 0;
  for (char ch : text) column = Advance(column, ch);
  return column;
}

// Length of the longest prefix of `rest` to put on one line.
std::size_t Take(std::string_view rest, std::size_t width) {
  std::size_t column = 0;
  std::size_t last_blank = std::string_view::npos;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == ' ') last_blank = i;
    column = Advance(column, rest[i]);
    if (column > width) {
      if (last_blank != std::string_view::npos && last_blank > 0) return last_blank;
      std::size_t next_blank = rest.find(' ', i);
      return next_blank == std::string_view::npos ? rest.size() : next_blank;
    }
  }
  return rest.size();
}

}  // namespace

std::vector<std::string> WrapLine(std::string_view line, std::size_t width) {
  if (Columns(line) <= width) return {std::string(line)};
  std::vector<std::string> lines;
  while (!line.empty()) {
    std::size_t take = Take(line, width);
    std::string_view piece = line.substr(0, take);
    while (piece.ends_with(' ')) piece.remove_suffix(1);
    if (!piece.empty()) lines.emplace_back(piece);
    line.remove_prefix(take);
    while (line.starts_with(' ')) line.remove_prefix(1);
  }
  return lines;
}

}  // namespace pelk::mime
