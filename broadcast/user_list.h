#pragma once
// The user list file: a description line, then one addressee a line.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/result.h"

namespace pelk::broadcast {

struct UserList {
  std::string description;              ///< line 1, as read
  std::vector<std::string> addressees;  ///< the later lines that are not blank, trimmed
};

/// `line` without the blanks (spaces and tabs) at its ends.
std::string_view TrimBlanks(std::string_view line);

/// Reads the list at `path`, every line as the 255-character reader sees
/// it. An addressee keeps its inner blanks but none at its ends: "bob "
/// must not become "bob @HOST". A file without lines has an empty
/// description and no addressees. kFileNotFound ... when it cannot be read.
dos::Result<UserList> ReadUserList(std::string_view path);

}  // namespace pelk::broadcast
