/*
 * Reads a user list. The first line, kept as read, is the description, and every later line that
 * is not blank after trimming spaces and tabs becomes an addressee, in file order.
 */
#include "broadcast/user_list.h"

#include "platform/dos/text_file.h"

namespace pelk::broadcast {

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

}  // namespace

std::string_view TrimBlanks(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

dos::Result<UserList> ReadUserList(std::string_view path) {
  dos::Result<dos::TextReader> reader = dos::TextReader::Open(path);
  if (!reader) return reader.status();
  UserList list;
  if (std::optional<std::string> first = reader->ReadLine255()) list.description = *first;
  while (std::optional<std::string> line = reader->ReadLine255()) {
    std::string_view addressee = TrimBlanks(*line);
    if (!addressee.empty()) list.addressees.emplace_back(addressee);
  }
  // A read error drops the lines already gathered and returns only the status.
  if (!reader->status()) return reader->status();
  return list;
}

}  // namespace pelk::broadcast
