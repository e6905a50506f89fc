/*
 * Parses, advances and prints the 16-bit job counter kept in the sequence file.
 */
#include "queue/job_number.h"

#include <charconv>

namespace pelk::queue {

int16_t ParseSequenceNumber(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  // std::from_chars takes no plus sign, so one is dropped only when a digit follows it; "+-5"
  // keeps it and fails.
  if (line.size() > 1 && line[0] == '+' && line[1] >= '0' && line[1] <= '9') line.remove_prefix(1);
  int value = 0;
  const char* end = line.data() + line.size();
  auto [ptr, ec] = std::from_chars(line.data(), end, value);
  if (line.empty() || ec != std::errc() || ptr != end) return 0;
  // The value is parsed as int first, so "32768" is read and then rejected as 0 instead of failing
  // the parse.
  if (value < INT16_MIN || value > INT16_MAX) return 0;
  return static_cast<int16_t>(value);
}

int16_t NextJobNumber(int16_t n) {
  return n == INT16_MAX ? INT16_MIN : static_cast<int16_t>(n + 1);
}

std::string JobNumberText(int16_t n) { return std::to_string(n); }

}  // namespace pelk::queue
