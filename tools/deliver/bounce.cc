/*
 * Builds the message that returns undeliverable mail to its sender, as a list of text lines. The
 * lines are a Date line taken from the clock, then From, To and Subject headers, a blank line, and
 * a short text naming the recipient and the reason. The returned message's own lines follow,
 * unchanged.
 */
#include "tools/deliver/bounce.h"

#include <cstdio>

namespace pelk::deliver {
namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The same form as the Date: line of the mail the users send.
std::string DateLine(const dos::DateTime& now) {
  char text[64];
  // The indexes are kept in range: a weekday of -1 gives (-1 + 7) % 7 = 6, "Sat", and months 1 to
  // 12 map to 0 to 11, so 1 gives "Jan" and 12 gives (12 + 11) % 12 = 11, "Dec". Only the last two
  // digits of the year are printed.
  std::snprintf(text, sizeof text, "Date: %s, %d %s %02d %02d:%02d:%02d",
                kDays[(now.weekday % 7 + 7) % 7], now.day, kMonths[(now.month + 11) % 12],
                now.year % 100, now.hour, now.minute, now.second);
  return text;
}

}  // namespace

std::string AgentAddress(std::string_view host) { return "MAILER-DAEMON@" + std::string(host); }

std::vector<std::string> BounceMessage(std::string_view agent_address, std::string_view to,
                                       std::string_view recipient, std::string_view reason,
                                       const std::vector<std::string>& returned,
                                       const dos::DateTime& now) {
  // "(unknown)" stands in only in the text part. The reason appears both in the Subject and in the
  // text.
  const std::string shown = recipient.empty() ? std::string("(unknown)") : std::string(recipient);
  std::vector<std::string> lines{
      DateLine(now),
      "From: \"Mail Delivery Agent\" <" + std::string(agent_address) + ">",
      "To: " + std::string(to),
      "Subject: Returned mail: " + std::string(reason),
      "",
      "Your message could not be delivered.",
      "",
      "  Recipient: " + shown,
      "  Reason:    " + std::string(reason),
      "",
      "The message follows.",
      "",
  };
  // The returned lines come after the "The message follows." line and its blank line, and they are
  // not altered.
  lines.insert(lines.end(), returned.begin(), returned.end());
  return lines;
}

}  // namespace pelk::deliver
