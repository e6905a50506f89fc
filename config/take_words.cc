#include "config/take_words.h"

namespace pelk::config {
namespace {

// Index of the first character of the next word at or after `pos`, or npos.
std::size_t WordStart(std::string_view text, std::size_t pos) {
  return text.find_first_not_of(' ', pos);
}

// Index just past the word that starts at `pos`.
std::size_t WordEnd(std::string_view text, std::size_t pos) {
  std::size_t end = text.find(' ', pos);
  return end == std::string_view::npos ? text.size() : end;
}

}  // namespace

std::string TakeWords(std::string_view text, int first, int count) {
  if (first < 1 || count < 1) return {};
  std::size_t pos = 0;
  for (int word = 1;; ++word) {
    pos = WordStart(text, pos);
    if (pos == std::string_view::npos) return {};
    if (word == first) break;
    pos = WordEnd(text, pos);
  }
  const std::size_t begin = pos;
  std::size_t end = WordEnd(text, pos);
  for (int taken = 1; taken < count; ++taken) {
    std::size_t next = WordStart(text, end);
    if (next == std::string_view::npos) return std::string(text.substr(begin));
    end = WordEnd(text, next);
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace pelk::config
