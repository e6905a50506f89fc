/*
 * Appends a copy of the message being sent to KEEPOUTFILE. Each copy is headed by a mailbox-style
 * "From " line built from the user, the host, the long date and the 12-hour time.
 */
#include "queue/kept_copy.h"

#include "platform/dos/text_file.h"
#include <cstdio>

#include "config/configuration.h"

namespace pelk::queue {

std::string TwelveHourTimeText(const dos::DateTime& now) {
  // Hour 0 stays 0, 12 stays 12 and 13 becomes 1. For example, 13:05:09 gives " 1:05:09 p.m."
  // because of the %2d pad, while 9:05:09 gives "9:05:09 a.m." without one.
  int hour = now.hour > 12 ? now.hour - 12 : now.hour;
  char text[32];
  std::snprintf(text, sizeof text, now.hour > 12 ? "%2d:%02d:%02d %s" : "%d:%02d:%02d %s", hour,
                now.minute, now.second, now.hour >= 12 ? "p.m." : "a.m.");
  return text;
}

std::string KeptCopyFromLine(std::string_view user, std::string_view host,
                             const dos::DateTime& now) {
  const std::string date = config::LongDateText(now.year, now.month, now.day, now.weekday);
  const std::string time = TwelveHourTimeText(now);
  return "From " + std::string(user) + "@" + std::string(host) + " " + date + " " + time;
}

dos::Status KeepOutgoingCopy(const SendSettings& settings, const dos::DateTime& now) {
  // Any KEEPOUTMAIL value but exactly "Y" turns the copy off.
  if (settings.keepoutmail != "Y" || settings.keepoutfile.empty()) return dos::Status::Ok();
  // The compose file is opened before the kept file, so a missing compose file leaves KEEPOUTFILE
  // untouched.
  auto compose = dos::TextReader::Open(ComposeFilePath(settings));
  if (!compose) return compose.status();
  auto kept = dos::TextWriter::Append(settings.keepoutfile, /*create_if_missing=*/true);
  if (!kept) return kept.status();
  if (auto status = kept->WriteLine(KeptCopyFromLine(settings.user, settings.host, now)); !status) {
    return status;
  }
  if (auto status = dos::CopyLines(*compose, *kept); !status) return status;
  // A line of one blank sets each copy off from the next.
  if (auto status = kept->WriteLine(" "); !status) return status;
  return kept->Close();
}

}  // namespace pelk::queue
