#pragma once
// Test helpers: temporary folders, whole-file reads and writes, and
// generated messages.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mailbox/mailbox_index.h"

namespace pelk::mail::testing {

/// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, std::string_view content);
std::string ReadFile(const std::filesystem::path& path);

/// One message with an envelope line, a header and `body_lines` body lines
/// "<tag> line <n>", LF line ends.
std::string Message(std::string_view tag, int body_lines = 2, std::string_view extra_header = "");

/// "first-last R|from|subject|date" per entry (texts without padding),
/// "R" for read and "-" for unread, "D" appended for a deletion mark.
std::vector<std::string> Summary(const MessageIndex& index);

}  // namespace pelk::mail::testing
