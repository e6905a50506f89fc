/*
 * Builds the text and envelope of each broadcast copy from the shared Letter and one addressee;
 * BroadcastEnvelope and BroadcastMessage expect the addressee as QualifiedAddressee returns it.
 */
#include "broadcast/broadcast_message.h"

#include "queue/date_line.h"

namespace pelk::broadcast {

std::string QualifiedAddressee(std::string_view addressee, std::string_view host) {
  std::string qualified(addressee);
  // For example "bob" with host "h" gives "bob@h"; "a@b" stays as it is.
  if (qualified.find('@') == std::string::npos) qualified += "@" + std::string(host);
  return qualified;
}

std::string FromLine(const Letter& letter) {
  std::string line = "From: ";
  // An empty realname gives just "From: <user@host>".
  if (!letter.realname.empty()) line += "\"" + letter.realname + "\" ";
  return line + "<" + letter.user + "@" + letter.host + ">";
}

std::vector<std::string> BroadcastEnvelope(std::string_view qualified, std::string_view user,
                                           std::string_view host) {
  // find takes the first "@", so "a@b@c" gives "b@c"; with no "@" the destination is empty.
  const std::size_t at = qualified.find('@');
  const std::string_view destination =
      at == std::string_view::npos ? std::string_view() : qualified.substr(at + 1);
  return {std::string(destination), std::string(user) + "@" + std::string(host),
          std::string(qualified)};
}

std::vector<std::string> BroadcastMessage(const Letter& letter, std::string_view qualified,
                                          const dos::DateTime& now,
                                          const std::optional<std::vector<std::string>>& message,
                                          const std::optional<std::vector<std::string>>& signature) {
  std::vector<std::string> lines{queue::DateLineText(now, letter.timezone), FromLine(letter),
                                 "To: " + std::string(qualified)};
  if (!letter.subject.empty()) lines.push_back("Subject: " + letter.subject);
  if (!letter.comment.empty()) lines.push_back("Comments: " + letter.comment);
  // The empty line ends the headers; the description follows, then a further empty line before the
  // body.
  lines.insert(lines.end(), {"", letter.description, ""});
  if (message) lines.insert(lines.end(), message->begin(), message->end());
  // The signature is set off from the message by one empty line; with no message file it follows
  // the description's empty line.
  if (signature) {
    lines.emplace_back();
    lines.insert(lines.end(), signature->begin(), signature->end());
  }
  return lines;
}

}  // namespace pelk::broadcast
