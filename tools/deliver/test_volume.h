#pragma once
// A temporary Pelk volume for the delivery agent's tests: MAIL and SYSTEM
// folders, a bindery of users with their mail directories, and helpers to
// put jobs into the queue and read mailboxes back.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/netware/bindery.h"

namespace pelk::deliver::testing {

class TestVolume {
 public:
  struct User {
    std::string login;
    uint32_t id;
    std::string full_name;
  };

  /// Where the volume lies: in memory when the machine has it (the tests
  /// count messages, not disk flushes, and a thousand of those are slow on
  /// a shared disk), or on disk, where a flush takes long enough for a kill
  /// to land in it.
  enum class Storage { kMemory, kDisk };

  explicit TestVolume(std::vector<User> users = DefaultUsers(), Storage storage = Storage::kMemory) {
    std::error_code ec;
    std::filesystem::path base = storage == Storage::kMemory &&
                                         std::filesystem::is_directory("/dev/shm", ec) &&
                                         ::access("/dev/shm", W_OK) == 0
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "pelk-volume-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ / "MAIL");
    std::filesystem::create_directories(root_ / "SYSTEM");
    std::vector<netware::emu::BinderyUser> bindery;
    for (const User& u : users) {
      bindery.push_back({u.login, u.id, 1, u.full_name});
      std::filesystem::create_directories(MailDir(u.login, u.id));
    }
    users_ = users;
    Write(root_ / "SYSTEM" / "BINDERY", netware::emu::FormatBindery(bindery));
    Write(root_ / "SYSTEM" / "HOSTS", "pelk.test\r\nLocal.Example\r\n");
  }
  ~TestVolume() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  static std::vector<User> DefaultUsers() {
    return {{"ME", 0x1A, "Me Myself"}, {"JSMITH", 0x2B, "John Smith"}, {"ANN", 0x3C, "Ann Lee"}};
  }

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path MailDir(const std::string& login) const {
    for (const User& u : users_) {
      if (u.login == login) return MailDir(u.login, u.id);
    }
    return root_ / "MAIL" / "NOBODY";
  }
  std::string Mailbox(const std::string& login) const {
    return Read(MailDir(login) / (login.substr(0, 8) + ".MSG"));
  }
  /// Writes a complete job by hand: envelope lines and message text.
  void PutJob(const std::string& login, int n, const std::string& envelope,
              const std::string& text, const char* envelope_ext = "wrk") const {
    Write(MailDir(login) / (std::to_string(n) + "." + envelope_ext), envelope);
    Write(MailDir(login) / (std::to_string(n) + ".TXT"), text);
  }
  bool HasJob(const std::string& login, int n) const {
    return std::filesystem::exists(MailDir(login) / (std::to_string(n) + ".TXT")) ||
           std::filesystem::exists(MailDir(login) / (std::to_string(n) + ".wrk"));
  }

  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

 private:
  std::filesystem::path MailDir(const std::string& login, uint32_t id) const {
    (void)login;
    return root_ / "MAIL" / netware::emu::HexText(id);
  }

  std::filesystem::path root_;
  std::vector<User> users_;
};

}  // namespace pelk::deliver::testing
