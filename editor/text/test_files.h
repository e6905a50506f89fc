/*
 * Each TempDir owns a fresh folder under the system temporary directory. Its destructor grants
 * permissions back and deletes the whole tree. Path and Write build names inside it, and ReadAll
 * and Names let tests check results.
 */
#pragma once
// Test helpers: a temporary folder that is removed afterwards, and whole
// file reads.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pelk::editor {

inline std::string ReadAll(const std::string& path) {
  // Binary mode, so tests compare exactly the bytes on disk.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelk-editor-XXXXXX").string();
    // mkdtemp replaces the six X's in the buffer itself and creates the folder.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    // Access is restored first so remove_all can enter and delete what a test made read-only;
    // errors are ignored so the destructor never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::all, ignored);
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string path = Path(name);
    // The temporary stream closes, and so flushes, at the end of this statement, so the file is
    // complete on return.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  /// The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator yields entries in no set order.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

}  // namespace pelk::editor
