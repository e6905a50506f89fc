#include "editor/search/search_options.h"

#include <cctype>
#include <limits>

namespace pelk::editor {

namespace {

// Digits that would pass the largest count leave the largest count rather
// than wrapping round to a small one (or to 0, which replaces nothing).
int64_t SaturatedNumber(std::string_view digits) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (char ch : digits) {
    int digit = ch - '0';
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

SearchFlags ParseSearchOptions(std::string_view answer) {
  SearchFlags flags;
  size_t first = 0;
  while (first < answer.size() && !std::isdigit(static_cast<unsigned char>(answer[first]))) ++first;
  if (first < answer.size()) {
    size_t end = first;
    while (end < answer.size() && std::isdigit(static_cast<unsigned char>(answer[end]))) ++end;
    flags.count = SaturatedNumber(answer.substr(first, end - first));
  }
  for (char raw : answer) {
    switch (std::tolower(static_cast<unsigned char>(raw))) {
      case 'b': flags.back = true; break;
      case 'g': flags.global = true; break;
      case 'l': flags.local = true; break;
      case 'i': case 'u': flags.ignore_case = true; break;
      case 'w': flags.whole_words = true; break;
      case 'n': flags.no_prompt = true; break;
      default: break;
    }
  }
  return flags;
}

}  // namespace pelk::editor
