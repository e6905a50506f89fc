/*
 * Gives each test its own mail directory, which is removed with everything in it when the object
 * is destroyed. Helpers read and write whole files byte for byte.
 */
#pragma once
// A temporary mail directory for the queue's tests, and whole-file helpers.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pelk::queue::testing {

class TempMailDirectory {
 public:
  TempMailDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelk-queue-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the buffer in place and creates the directory, so each test
    // gets a unique one.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempMailDirectory() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string dir() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode keeps "\r\n" exactly as given, and an existing file is truncated.
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace pelk::queue::testing
