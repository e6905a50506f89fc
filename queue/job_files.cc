#include "queue/job_files.h"

#include "queue/job_number.h"

namespace pelk::queue {

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty()) return std::string(name);
  // A host path keeps host separators; a DOS path gets a backslash.
  if (path.back() != '\\' && path.back() != '/') path += path.front() == '/' ? '/' : '\\';
  path += name;
  return path;
}

std::string JobFilePath(std::string_view directory, int16_t n, std::string_view extension) {
  return JoinPath(directory, JobNumberText(n) + "." + std::string(extension));
}

std::string UserFileBase(std::string_view user) { return std::string(user.substr(0, 8)); }

}  // namespace pelk::queue
