#pragma once
// A temporary folder for tests on the real file system, removed with
// everything in it when the object goes.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/paths.h"

namespace pelk::dos {

class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelk-dos-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root_ = std::filesystem::canonical(pattern);
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path operator/(std::string_view relative) const { return root_ / relative; }

  /// Writes `bytes` to a file below the root, making its folders.
  std::filesystem::path Write(std::string_view relative, std::string_view bytes, mode_t mode = 0644) const {
    std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
    return path;
  }
  std::filesystem::path Mkdir(std::string_view relative) const {
    std::filesystem::create_directories(root_ / relative);
    return root_ / relative;
  }
  std::string Read(std::string_view relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path root_;
};

/// An environment lookup over a fixed table.
inline EnvLookup FixedEnvironment(std::map<std::string, std::string> table) {
  return [table = std::move(table)](std::string_view name) -> std::optional<std::string> {
    auto found = table.find(std::string(name));
    if (found == table.end()) return std::nullopt;
    return found->second;
  };
}

}  // namespace pelk::dos
