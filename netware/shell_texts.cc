#include "netware/shell_texts.h"

#include <algorithm>
#include <cstdio>

namespace pelk::netware {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string HexBytes(std::span<const uint8_t> bytes) {
  std::string text;
  for (uint8_t byte : bytes) {
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 15];
  }
  return text;
}

// Day, month, year, hour and minute; the year as the byte stands, or with
// its century.
std::string TimeText(std::span<const uint8_t, 5> time, bool full_year) {
  const uint8_t year = time[0], month = time[1], day = time[2], hour = time[3], minute = time[4];
  const char* month_text = month >= 1 && month <= 12 ? kMonths[month - 1] : "???";
  char year_text[8];
  if (full_year) {
    std::snprintf(year_text, sizeof year_text, "%04u", 1900u + year);
  } else if (year >= 100) {
    // From 2000 on the byte has three digits, which the short form shows as
    // the two of the year a user reads ("26"), never as "126".
    std::snprintf(year_text, sizeof year_text, "%02u", year % 100u);
  } else {
    std::snprintf(year_text, sizeof year_text, "%2u", unsigned{year});
  }
  char text[32];
  std::snprintf(text, sizeof text, "%02u-%s-%s %02u:%02u", unsigned{day}, month_text, year_text,
                unsigned{hour}, unsigned{minute});
  return text;
}

}  // namespace

std::string ObjectIdText(std::span<const uint8_t, 4> id) {
  std::string text = HexBytes(id);
  while (text.size() >= 2 && text.front() == '0') text.erase(text.begin());
  return text;
}

std::string LoginTimeText(std::span<const uint8_t, 5> time) { return TimeText(time, false); }

std::string LoginTimeTextFullYear(std::span<const uint8_t, 5> time) { return TimeText(time, true); }

std::string NodeAddressText(std::span<const uint8_t, 6> node) { return HexBytes(node); }

std::string FieldText(std::span<const uint8_t> field, size_t limit) {
  field = field.first(std::min(field.size(), limit));
  auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), end);
}

}  // namespace pelk::netware
