// What another user of the volume's group can do to the server's files: as
// a second Unix user (nobody) in a child of a test run as root, it plants
// files under the names the server writes and holds locks the stations and
// the administrator wait for. None of it may hand it the bindery or hang
// anybody.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/dos/test_other_user.h"
#include "platform/dos/test_temp_tree.h"
#include "platform/netware/emulated_shell.h"
#include "platform/netware/file_server.h"
#include "platform/netware/test_processes.h"

namespace pelk::netware::emu {
namespace {

namespace fs = std::filesystem;
using dos::testing::BecomeOtherUser;

constexpr auto kShortPatience = std::chrono::milliseconds(300);

// This program's name as a holder's line shows it (a forked child has it).
std::string Command() {
  std::ifstream in("/proc/self/comm");
  std::string command;
  std::getline(in, command);
  return command;
}

class GroupMemberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PELK_SKIP_UNLESS_ROOT();
    std::string error;
    ASSERT_TRUE(server_.Create(error)) << error;
    ASSERT_TRUE(server_.StoreBindery({{"JSMITH", 0x1000001, 1, std::nullopt}}, error)) << error;
    dos::testing::ShareWithOtherUsersGroup(system());
    saved_patience_ = SetLockPatience(kShortPatience);
    (void)TakeStuckLock();
  }
  void TearDown() override { SetLockPatience(saved_patience_); }

  fs::path system() const { return tree_ / "SYSTEM"; }
  uid_t OwnerOf(const fs::path& path) const {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
  }
  // A child that becomes the other user, locks `path` (made when missing)
  // and holds the lock until it is killed.
  std::unique_ptr<WaitingChild> HeldByOtherUser(const fs::path& path) const {
    return std::make_unique<WaitingChild>([path] {
      if (!BecomeOtherUser()) return false;
      StateFile file = StateFile::Open(path, /*create=*/true);
      if (!file.is_open() || !file.TryLock(StateFile::Kind::kExclusive, 0, 0)) return false;
      (void)file.Release();  // held by the child until it dies
      return true;
    });
  }

  dos::TempTree tree_;
  FileServer server_{tree_ / "SYSTEM"};
  std::chrono::milliseconds saved_patience_{};
};

// The names the bindery used to be written through, planted for the
// administrator's process ID and the thousand after it: the bindery stays
// the administrator's.
TEST_F(GroupMemberTest, PlantedTemporaryFilesNeverBecomeTheBindery) {
  const pid_t admin = ::getpid();
  EXPECT_EQ(RunInChildren(1, [&](int) {
              if (!BecomeOtherUser()) return 1;
              for (pid_t pid = admin; pid < admin + 1000; ++pid) {
                for (const char* name : {"BINDERY.NEW", "SERVER.NEW"}) {
                  const fs::path path = system() / (name + std::to_string(pid));
                  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
                  if (fd < 0) return 2;
                  ::close(fd);
                }
              }
              return 0;
            }),
            std::vector<int>{0});
  std::string error;
  ASSERT_TRUE(server_.StoreBindery({{"JSMITH", 0x1000001, 1, std::nullopt}, {"ANN", 0x1000002, 1, std::nullopt}},
                                   error))
      << error;
  ASSERT_TRUE(server_.StoreServerName("office1", error)) << error;
  for (const char* name : {"BINDERY", "SERVER"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OwnerOf(system() / name), ::geteuid());
  }
  EXPECT_EQ(server_.LoadBindery(error)->users.size(), 2u);
  EXPECT_EQ(server_.ServerName(), "OFFICE1");
}

// The bindery lock is the administrator's: a group member can neither
// open it nor keep the administrator out with a file of its own there.
TEST_F(GroupMemberTest, TheBinderyLockIsTheAdministratorsAlone) {
  auto holder = HeldByOtherUser(system() / "BINDERY.LCK");
  ASSERT_TRUE(holder->ready());
  std::string error;
  const auto started = std::chrono::steady_clock::now();
  std::optional<TableLock> lock = server_.LockBindery(error);
  ASSERT_TRUE(lock) << error;
  EXPECT_LT(std::chrono::steady_clock::now() - started, kShortPatience) << "not waited for";
  EXPECT_EQ(OwnerOf(system() / "BINDERY.LCK"), ::geteuid());
  EXPECT_EQ(RunInChildren(1, [&](int) {
              if (!BecomeOtherUser()) return 1;
              return ::open((system() / "BINDERY.LCK").c_str(), O_RDWR) < 0 && errno == EACCES ? 0 : 2;
            }),
            std::vector<int>{0});
}

// Tables every station must lock: a group member that holds one for ever
// makes the wait end after the patience, with the holder named.
TEST_F(GroupMemberTest, AHeldTableLockEndsTheWaitNamingItsHolder) {
  for (const char* table : {"CONNECT.LCK", "SEMAPHOR.LCK"}) {
    SCOPED_TRACE(table);
    auto holder = HeldByOtherUser(system() / table);
    ASSERT_TRUE(holder->ready());
    std::string stuck;
    StationSettings station;
    station.login_name = "JSMITH";
    station.on_stuck = [&](const std::string& line) { stuck = line; };
    EmulatedShell shell(system(), station);
    const std::string name = "SERVER/JSMITH";
    std::vector<uint8_t> request(1, static_cast<uint8_t>(name.size()));
    request.insert(request.end(), name.begin(), name.end());
    if (std::string(table) == "CONNECT.LCK") {
      EXPECT_EQ(shell.GetConnectionNumber(), 0);
      EXPECT_EQ(shell.ConnectionProblem(), stuck);
    } else {
      EXPECT_NE(shell.OpenSemaphore(request, 1).al, kSuccess);
    }
    EXPECT_EQ(stuck, (system() / table).string() + " is locked by process " +
                         std::to_string(holder->pid()) + " (" + Command() + "); gave up after 0.3 seconds");
  }
}

// A free connection record or queue some group member keeps locked is
// passed over; the station takes the next number at once.
TEST_F(GroupMemberTest, ALockedFreeRecordIsPassedOver) {
  auto record = HeldByOtherUser(system() / "CONNECT" / "001");
  auto queue = HeldByOtherUser(system() / "MESSAGES" / "002");
  ASSERT_TRUE(record->ready() && queue->ready());
  StationSettings station;
  station.login_name = "JSMITH";
  EmulatedShell shell(system(), station);
  EXPECT_EQ(shell.GetConnectionNumber(), 3);
  BroadcastReply reply{};
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(shell.GetBroadcastMessage(reply), kSuccess);
  EXPECT_LT(std::chrono::steady_clock::now() - started, kShortPatience) << "a poll never waits";
}

// Records a group member made and keeps locked for ever: listing the
// connections gives up once, naming the holder, instead of waiting the
// whole patience for every one of them.
TEST_F(GroupMemberTest, RecordsKeptLockedCostTheListingOnePatience) {
  std::vector<std::unique_ptr<WaitingChild>> holders;
  for (const char* number : {"001", "002", "003", "004", "005", "006"}) {
    holders.push_back(HeldByOtherUser(system() / "CONNECT" / number));
    ASSERT_TRUE(holders.back()->ready());
  }
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(server_.connections().List().empty());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3 * kShortPatience) << "waited for every record";
  EXPECT_EQ(TakeStuckLock(), (system() / "CONNECT" / "001").string() + " is locked by process " +
                                 std::to_string(holders.front()->pid()) + " (" + Command() +
                                 "); gave up after 0.3 seconds");
}

}  // namespace
}  // namespace pelk::netware::emu
