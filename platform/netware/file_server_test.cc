/*
 * Checks the FileServer's shared state under the SYSTEM folder: byte locks on state files, the
 * semaphore and connection tables, the broadcast message queues, and the bindery and server-name
 * files. Each test starts from a folder that Create has just made. Child processes, started
 * through WaitingChild and RunInChildren, hold opens or connections and are killed, showing that
 * counts and numbers rest on live locks and come back when a holder dies. Uncuttable files leave
 * the bytes a writer killed between writing and cutting would leave, and the readers are checked
 * against them. The last tests act as a second user and plant symbolic links, to check what the
 * settings and state files refuse.
 */
#include "platform/netware/file_server.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/test_temp_tree.h"
#include "platform/netware/shell.h"
#include "platform/netware/test_processes.h"

namespace pelk::netware::emu {
namespace {

class FileServerTest : public ::testing::Test {
 protected:
  // Every test depends on Create having made SYSTEM and its CONNECT, MESSAGES and SEMAPHOR
  // sub-folders.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.Create(error)) << error;
  }
  // Gives the names in directory order, unsorted, so callers compare counts or look names up
  // rather than compare sequences.
  std::vector<std::string> FilesIn(const std::filesystem::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  dos::TempTree tree_;
  // server_ is built from tree_'s path, so it must follow tree_ in declaration order.
  FileServer server_{tree_ / "SYSTEM"};
};

// A state file that cannot be cut shorter: a rewrite of it stops where a
// writer killed between writing and cutting would have stopped.
StateFile Uncuttable(std::string_view content) {
  // Makes an anonymous memory file that allows seals. The F_SEAL_SHRINK added below makes any
  // shrinking of the file fail while writes still work. On any failure the function returns a
  // default StateFile, which callers detect through is_open.
  int fd = memfd_create("state", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return StateFile();
  StateFile file(fd);
  // The content must be written in full before the seal is added; a short write also gives the
  // default StateFile.
  if (pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()) ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK) != 0) {
    return StateFile();
  }
  return file;
}

// ---- locks

TEST_F(FileServerTest, LockedBytesAreCountedWhateverOrderTheyWereTakenIn) {
  const std::filesystem::path path = tree_ / "SYSTEM" / "COUNTED";
  std::vector<StateFile> holders;
  // Each holder is a separate open of the file and locks one byte. The counter opens the file
  // without creating it and holds no lock.
  for (off_t at : {7, 3, 5, 1, 8}) {
    holders.push_back(StateFile::Open(path, /*create=*/true));
    ASSERT_TRUE(holders.back().TryLock(StateFile::Kind::kExclusive, at, 1));
  }
  StateFile counter = StateFile::Open(path, /*create=*/false);
  EXPECT_EQ(counter.CountLockedElsewhere(0, 10), 5);
  // The range starts at byte 2 and is 5 bytes long, covering bytes 2 to 6; of the locked bytes
  // only 3 and 5 fall in it.
  EXPECT_EQ(counter.CountLockedElsewhere(2, 5), 2);  // bytes 3 and 5
  EXPECT_EQ(holders[0].CountLockedElsewhere(0, 10), 4);  // its own lock is not elsewhere
  EXPECT_TRUE(counter.IsLockedElsewhere(3));
  EXPECT_FALSE(counter.IsLockedElsewhere(4));
  // holders[1] is the second open, the one that took byte 3 in the order 7, 3, 5, 1, 8.
  holders.erase(holders.begin() + 1);  // byte 3 released by closing
  EXPECT_EQ(counter.CountLockedElsewhere(0, 10), 4);
}

// ---- semaphores

TEST_F(FileServerTest, SemaphoreCountSkipsClosedSlots) {
  std::vector<std::optional<SemaphoreOpen>> opens;
  // Six opens take slots 0 to 5. Closing slots 1 and 4 leaves 4 opens, whichever handle is used to
  // examine.
  for (int i = 0; i < 6; ++i) opens.push_back(server_.semaphores().Open("GAPS", 1));
  opens[1].reset();
  opens[4].reset();
  EXPECT_EQ(SemaphoreTable::Examine(*opens[5])->open_count, 4);
  opens.push_back(server_.semaphores().Open("GAPS", 1));  // takes a freed slot
  // The lower freed slot, 1, is taken before 4, and the count rises back to 5.
  EXPECT_EQ(opens.back()->slot(), 1);
  EXPECT_EQ(SemaphoreTable::Examine(*opens[0])->open_count, 5);
}

TEST_F(FileServerTest, SemaphoreCountsOpensAndKeepsFirstValue) {
  SemaphoreTable& table = server_.semaphores();
  std::optional<SemaphoreOpen> first = table.Open("SERVER1/JSMITH", 1);
  std::optional<SemaphoreOpen> second = table.Open("SERVER1/JSMITH", 5);
  ASSERT_TRUE(first && second);
  std::optional<SemaphoreState> state = SemaphoreTable::Examine(*first);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->value, 1);  // an existing semaphore keeps its value
  EXPECT_EQ(state->open_count, 2);
  EXPECT_EQ(SemaphoreTable::Examine(*second)->open_count, 2);

  // Resetting the optional closes that open and the count follows at once. With both closed, the
  // table lists nothing.
  second.reset();
  EXPECT_EQ(SemaphoreTable::Examine(*first)->open_count, 1);
  first.reset();
  EXPECT_TRUE(table.List().empty());

  // Once nobody has it open it is gone; the next open makes it anew.
  std::optional<SemaphoreOpen> again = table.Open("SERVER1/JSMITH", 7);
  EXPECT_EQ(SemaphoreTable::Examine(*again)->value, 7);
  EXPECT_EQ(SemaphoreTable::Examine(*again)->open_count, 1);
}

TEST_F(FileServerTest, SemaphoreNamesNeverBecomePaths) {
  // Names with dot-dot parts, slashes and backslashes, a leading slash or a newline each get their
  // own file in SEMAPHOR, four in all, and nothing appears at SYSTEM/BINDERY. List still returns
  // every name exactly as it was opened.
  const std::vector<std::string> names = {"../../BINDERY", "a/b\\c", "/etc/passwd", "x\ny"};
  std::vector<SemaphoreOpen> opens;
  for (const std::string& name : names) opens.push_back(*server_.semaphores().Open(name, 0));
  EXPECT_EQ(FilesIn(tree_ / "SYSTEM" / "SEMAPHOR").size(), names.size());
  EXPECT_FALSE(std::filesystem::exists(tree_ / "SYSTEM" / "BINDERY"));
  std::set<std::string> listed;
  for (const SemaphoreState& state : server_.semaphores().List()) listed.insert(state.name);
  EXPECT_EQ(listed, std::set<std::string>(names.begin(), names.end()));
}

TEST_F(FileServerTest, SemaphoreNamesWithTheSameHashStayApart) {
  // The table is given a hash that yields the same file name for every name, so A and B can only
  // be told apart by the name each file holds. B's second open, with value 9, joins B's semaphore:
  // the count becomes 2 and the value stays 2.
  SemaphoreTable table(tree_ / "SYSTEM", [](std::string_view) { return std::string("SAME"); });
  std::optional<SemaphoreOpen> a = table.Open("A", 1);
  std::optional<SemaphoreOpen> b = table.Open("B", 2);
  std::optional<SemaphoreOpen> b2 = table.Open("B", 9);
  EXPECT_EQ(SemaphoreTable::Examine(*a)->open_count, 1);
  EXPECT_EQ(SemaphoreTable::Examine(*b)->open_count, 2);
  EXPECT_EQ(SemaphoreTable::Examine(*b)->value, 2);

  a.reset();  // A's file is free for the next name
  std::optional<SemaphoreOpen> c = table.Open("C", 3);
  EXPECT_EQ(SemaphoreTable::Examine(*c)->name, "C");
  EXPECT_EQ(SemaphoreTable::Examine(*c)->open_count, 1);
  EXPECT_EQ(SemaphoreTable::Examine(*b2)->name, "B");
  EXPECT_EQ(SemaphoreTable::Examine(*b2)->open_count, 2);
  // With C in A's old file and B in the other, the folder ends with two files, one per live name.
  EXPECT_EQ(FilesIn(tree_ / "SYSTEM" / "SEMAPHOR").size(), 2u);
}

TEST_F(FileServerTest, KilledOpenerNoLongerCounts) {
  const std::string name = "PELK: An electronic mail system for Netware";
  std::optional<SemaphoreOpen> kept;  // the child's copy lives until it is killed
  WaitingChild holder([&] {
    kept = server_.semaphores().Open(name, 1);
    return kept.has_value();
  });
  ASSERT_TRUE(holder.ready());
  std::optional<SemaphoreOpen> mine = server_.semaphores().Open(name, 1);
  EXPECT_EQ(SemaphoreTable::Examine(*mine)->open_count, 2);
  // The child's open counts while the child is alive. After the kill the count drops to 1 with no
  // close call, because only openers that are still alive are counted.
  holder.Kill();
  EXPECT_EQ(SemaphoreTable::Examine(*mine)->open_count, 1);
}

// ---- connections

TEST_F(FileServerTest, ConnectionNumbersAreHeldUntilReleased) {
  ConnectionTable& table = server_.connections();
  ConnectionRecord record;
  record.login_name = "JSMITH";
  record.object_id = 0x0A00001F;
  record.object_type = 1;
  record.login_time = {92, 5, 6, 9, 5, 0, 3};
  record.node = {0, 0, 0x1B, 2, 0x3A, 0x4C};
  record.host = "ws1";
  // With no number asked, Take gives the lowest free number, 1; asked for 7, it gives 7.
  std::optional<ConnectionTable::Held> first = table.Take(record);
  std::optional<ConnectionTable::Held> second = table.Take(record, 7);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->number, 1);
  EXPECT_EQ(second->number, 7);
  record.number = 1;
  // Read fills in the number, so the stored record equals the one taken once its number is set to
  // 1.
  EXPECT_EQ(table.Read(1), record);
  EXPECT_TRUE(table.IsInUse(7));
  EXPECT_TRUE(table.SetBroadcastMode(7, 3));
  EXPECT_EQ(table.Read(7)->broadcast_mode, 3);
  EXPECT_EQ(table.List().size(), 2u);

  std::optional<ConnectionTable::Held> third = table.Take(record, 7);  // 7 is taken
  // A held 7 is not a failure: Take falls back to the lowest free number, 2.
  EXPECT_EQ(third->number, 2);
  // Releasing the Held frees 7 at once: the number is no longer in use, reads as nothing, and its
  // broadcast mode can no longer be set.
  second.reset();
  EXPECT_FALSE(table.IsInUse(7));
  EXPECT_FALSE(table.Read(7));
  EXPECT_FALSE(table.SetBroadcastMode(7, 3));
}

TEST_F(FileServerTest, RecordRewriteKilledBeforeItsCutStillReadsAsTheNewRecord) {
  ConnectionRecord record;
  record.login_name = "JOHNATHAN";
  record.object_id = 0x0A00001F;
  record.broadcast_mode = 200;
  record.pid = 1234567;
  record.host = "a-workstation-with-a-long-name";
  // old_text is the long record as written; each rewrite below starts from a file that holds it.
  const std::string old_text = FormatConnection(record);
  ConnectionRecord shorter = record;
  shorter.number = 1;
  // Shorter by one byte, or by many: what is left of the old record after
  // the new one must read as nothing.
  for (uint8_t mode : {20, 3}) {
    SCOPED_TRACE(static_cast<int>(mode));
    shorter.broadcast_mode = mode;
    // Mode 20 keeps the long host, so the new record is a little shorter; mode 3 with host "ws1"
    // makes it much shorter.
    shorter.host = mode == 3 ? "ws1" : record.host;
    StateFile killed = Uncuttable(old_text);
    ASSERT_TRUE(killed.is_open());
    // WriteConnection writes the new record over the start of the sealed file. The cut that
    // follows fails, so the tail of the old record is left after the new one.
    ASSERT_TRUE(WriteConnection(killed, shorter));
    std::optional<std::string> left = killed.ReadAll();
    ASSERT_TRUE(left);
    EXPECT_GE(left->size(), old_text.size());  // the cut did not happen
    // ParseConnection takes the number from its second argument, 1 here, and reads the whole file,
    // leftover included, as the shorter record.
    EXPECT_EQ(ParseConnection(*left, 1), shorter);
  }

  // Left in a live station's record, it reads as the record, and the next
  // rewrite leaves just the record.
  std::optional<ConnectionTable::Held> held = server_.connections().Take(record);
  ASSERT_TRUE(held);
  StateFile killed = Uncuttable(old_text);
  ASSERT_TRUE(WriteConnection(killed, shorter));
  // Connection 1's file, owned by the live Held, now holds the leftover text a holder killed
  // during a rewrite would leave.
  tree_.Write("SYSTEM/CONNECT/001", *killed.ReadAll());
  EXPECT_EQ(server_.connections().Read(1), shorter);
  ASSERT_TRUE(server_.connections().SetBroadcastMode(1, 2));
  shorter.broadcast_mode = 2;
  // The next rewrite through SetBroadcastMode leaves exactly the formatted record with mode 2 and
  // no leftover bytes.
  EXPECT_EQ(tree_.Read("SYSTEM/CONNECT/001"), FormatConnection(shorter));
}

TEST_F(FileServerTest, KilledStationGivesItsConnectionBack) {
  std::optional<ConnectionTable::Held> held;
  // The child takes number 1 and stays alive until it is killed. The parent sees 1 in use, then
  // free after the kill, and its own Take gets 1 again.
  WaitingChild station([&] {
    held = server_.connections().Take(ConnectionRecord{});
    return held.has_value();
  });
  ASSERT_TRUE(station.ready());
  EXPECT_TRUE(server_.connections().IsInUse(1));
  station.Kill();
  EXPECT_FALSE(server_.connections().IsInUse(1));
  EXPECT_EQ(server_.connections().Take(ConnectionRecord{})->number, 1);
}

TEST_F(FileServerTest, EveryNumberTakenLeavesNoneFree) {
  std::vector<ConnectionTable::Held> all;
  // Take({}) takes the lowest free number each time, so numbers run from 1 and the last of
  // kMaxConnections takes gets kMaxConnections itself. One more Take gives nullopt.
  for (int i = 0; i < kMaxConnections; ++i) all.push_back(*server_.connections().Take({}));
  EXPECT_EQ(all.back().number, kMaxConnections);
  EXPECT_FALSE(server_.connections().Take({}));
}

// ---- broadcast messages

TEST_F(FileServerTest, MessagesComeOutInOrderOnceEach) {
  MessageQueues& queues = server_.messages();
  // A 70-byte message is kept as its first 58 bytes, and an empty message is queued and comes back
  // as an empty string. Connection 0 is refused. Fetch gives messages in the order sent and then
  // nullopt. Queue 4, never sent to, also gives nullopt, and Clear drops what is waiting.
  EXPECT_EQ(queues.Send(3, "first"), MessageQueues::SendResult::kQueued);
  EXPECT_EQ(queues.Send(3, std::string(70, 'x')), MessageQueues::SendResult::kQueued);
  EXPECT_EQ(queues.Send(3, ""), MessageQueues::SendResult::kQueued);
  EXPECT_EQ(queues.Send(0, "bad"), MessageQueues::SendResult::kBadConnection);
  EXPECT_EQ(queues.Count(3), 3);
  EXPECT_EQ(queues.Fetch(3), "first");
  EXPECT_EQ(queues.Fetch(3), std::string(58, 'x'));
  EXPECT_EQ(queues.Fetch(3), "");
  EXPECT_EQ(queues.Fetch(3), std::nullopt);
  EXPECT_EQ(queues.Fetch(4), std::nullopt);

  ASSERT_EQ(queues.Send(4, "stale"), MessageQueues::SendResult::kQueued);
  queues.Clear(4);
  EXPECT_EQ(queues.Fetch(4), std::nullopt);
}

TEST_F(FileServerTest, FetchKilledBeforeItsCutLosesNoMessage) {
  MessageQueues& queues = server_.messages();
  // Records of one length: the old last record, left after the new one,
  // would read as a message again.
  const std::string first(58, 'a'), second(58, 'b'), third(58, 'c');
  for (const std::string& text : {first, second, third}) {
    ASSERT_EQ(queues.Send(3, text), MessageQueues::SendResult::kQueued);
  }
  // before is the queue file holding the three records.
  const std::string before = tree_.Read("SYSTEM/MESSAGES/003");

  StateFile killed = Uncuttable(before);
  ASSERT_TRUE(killed.is_open());
  // FetchHeld on the sealed copy returns the first message while the file keeps its full size,
  // which is what a fetch killed before its cut would leave.
  EXPECT_EQ(MessageQueues::FetchHeld(killed), first);
  std::optional<std::string> left = killed.ReadAll();
  ASSERT_TRUE(left);
  EXPECT_EQ(left->size(), before.size());  // the cut did not happen
  tree_.Write("SYSTEM/MESSAGES/003", *left);

  // Read back as the queue, the leftover counts as two messages, not three.
  EXPECT_EQ(queues.Count(3), 2);
  // A message sent now is not lost behind what the killed fetch left.
  ASSERT_EQ(queues.Send(3, "after"), MessageQueues::SendResult::kQueued);
  EXPECT_EQ(queues.Fetch(3), second);
  EXPECT_EQ(queues.Fetch(3), third);
  EXPECT_EQ(queues.Fetch(3), "after");
  EXPECT_EQ(queues.Fetch(3), std::nullopt);
  // Once every message is fetched, the file is empty.
  EXPECT_EQ(tree_.Read("SYSTEM/MESSAGES/003"), "");
}

TEST_F(FileServerTest, FullQueueRefusesMore) {
  // Filling the queue with kMaxWaitingMessages 58-byte messages makes the next send return
  // kQueueFull; one fetch makes room for one more.
  for (int i = 0; i < kMaxWaitingMessages; ++i) ASSERT_EQ(server_.messages().Send(5, std::string(58, 'm')), MessageQueues::SendResult::kQueued);
  EXPECT_EQ(server_.messages().Send(5, "one too many"), MessageQueues::SendResult::kQueueFull);
  EXPECT_EQ(server_.messages().Fetch(5), std::string(58, 'm'));
  EXPECT_EQ(server_.messages().Send(5, "room again"), MessageQueues::SendResult::kQueued);
}

TEST_F(FileServerTest, ManySendersWhileTheStationFetches) {
  constexpr int kSenders = 8;
  constexpr int kMessages = 100;
  std::vector<std::string> fetched;
  // The station fetches in the parent while the senders run.
  pid_t senders = fork();
  // The forked process runs the eight senders as its own children, while this process fetches from
  // queue 9 as they send.
  if (senders == 0) {
    std::vector<int> codes = RunInChildren(kSenders, [&](int sender) {
      FileServer server(tree_ / "SYSTEM");
      for (int i = 0; i < kMessages; ++i) {
        std::string text = std::to_string(sender) + ":" + std::to_string(i);
        if (server.messages().Send(9, text) != MessageQueues::SendResult::kQueued) return 1;
      }
      return 0;
    });
    // _exit ends the forked process at once, so it never runs on into the rest of the test or the
    // framework's teardown. Its status is 0 only if every sender queued all its messages.
    _exit(codes == std::vector<int>(kSenders, 0) ? 0 : 1);
  }
  int status = 0;
  // The loop drains the queue, then checks whether the senders have exited. After done turns true
  // it drains once more, so messages sent just before the exit are still fetched.
  for (bool done = false;;) {
    while (std::optional<std::string> text = server_.messages().Fetch(9)) fetched.push_back(*text);
    if (done) break;
    done = waitpid(senders, &status, WNOHANG) == senders;
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(fetched.size(), static_cast<size_t>(kSenders * kMessages));
  // Messages from different senders may interleave, but each sender's own numbers must come out 0,
  // 1, 2 and so on; the map holds the number expected next from each sender.
  std::map<int, int> next;  // sender -> the number its next message must carry
  for (const std::string& text : fetched) {
    const int sender = std::stoi(text.substr(0, text.find(':')));
    EXPECT_EQ(std::stoi(text.substr(text.find(':') + 1)), next[sender]++) << text;
  }
  for (int sender = 0; sender < kSenders; ++sender) EXPECT_EQ(next[sender], kMessages);
}

// ---- bindery and settings

TEST_F(FileServerTest, BinderyIsReplacedWhole) {
  std::string error;
  // LoadBindery gives an empty bindery when no file exists.
  EXPECT_TRUE(server_.LoadBindery(error)->users.empty());  // no file yet
  std::vector<BinderyUser> users = {{"JSMITH", 0x1000001, 1, "John Smith"}};
  ASSERT_TRUE(server_.StoreBindery(users, error)) << error;
  EXPECT_EQ(server_.LoadBindery(error)->users, users);
  // Only the bindery and the three sub-folders may be in SYSTEM; any temporary file left by the
  // replacement, or a lock file, fails the check.
  for (const std::string& name : FilesIn(tree_ / "SYSTEM")) {
    EXPECT_TRUE(std::set<std::string>({"BINDERY", "CONNECT", "MESSAGES", "SEMAPHOR"}).count(name))
        << name << ": no temporary file is left";
  }
}

// What a second user of the volume's group may do to the bindery and the
// server name: nothing. Run as root, which can act as that second user.
int AttackSettings(const std::filesystem::path& system, uid_t user, gid_t group) {
  // Supplementary groups are dropped first, then the group is set, then the user, because a
  // process that has given up root can no longer change its group. The return codes name the
  // failed step: 10 for switching user, 11 for making the file, and 20 to 22 for the three changes
  // to a settings file that must each be refused.
  if (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0) return 10;
  // The user is a member of the group: it can make files of its own here.
  const std::filesystem::path own = system / "CONNECT" / "OWN";
  const int fd = open(own.c_str(), O_RDWR | O_CREAT, 0660);
  if (fd < 0) return 11;
  (void)!write(fd, "x", 1);
  close(fd);
  for (const char* name : {"BINDERY", "SERVER"}) {
    const std::filesystem::path target = system / name;
    // Opening for writing must fail because the files are mode 0644 and belong to another user.
    // rename and unlink must fail because the folder is sticky and the files are not this user's.
    if (open(target.c_str(), O_WRONLY) >= 0) return 20;
    if (rename(own.c_str(), target.c_str()) == 0) return 21;
    if (unlink(target.c_str()) == 0) return 22;
  }
  return 0;
}

TEST_F(FileServerTest, OtherUsersOfTheGroupCannotRewriteTheBindery) {
  // Only root can act as another user, so the test is skipped otherwise.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  constexpr uid_t kOther = 65534;
  constexpr gid_t kGroup = 65534;
  const std::filesystem::path system = tree_ / "SYSTEM";
  std::string error;
  ASSERT_TRUE(server_.StoreBindery({{"JSMITH", 0x1000001, 1, std::nullopt}}, error)) << error;
  ASSERT_TRUE(server_.StoreServerName("office1", error)) << error;
  // The tree's root is opened to others so that the second user can reach SYSTEM inside it.
  ASSERT_EQ(chmod(tree_.root().c_str(), 0755), 0);
  // As pelkadm init --group gives it: the whole folder to the group.
  ASSERT_EQ(lchown(system.c_str(), -1, kGroup), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(system)) {
    ASSERT_EQ(lchown(entry.path().c_str(), -1, kGroup), 0);
  }
  EXPECT_EQ(RunInChildren(1, [&](int) { return AttackSettings(system, kOther, kGroup); }),
            std::vector<int>{0});

  // A volume made when these were group-writable is narrowed by making it again.
  ASSERT_EQ(chmod(system.c_str(), 02770), 0);
  ASSERT_EQ(chmod((system / "BINDERY").c_str(), 0660), 0);
  ASSERT_EQ(chmod((system / "SERVER").c_str(), 0660), 0);
  // OWN is removed so that the second run makes it afresh.
  std::filesystem::remove(system / "CONNECT" / "OWN");
  // Create narrows the modes again: the sticky bit goes back on the folder, and group and other
  // write access is taken off the two files.
  ASSERT_TRUE(server_.Create(error)) << error;
  EXPECT_EQ(RunInChildren(1, [&](int) { return AttackSettings(system, kOther, kGroup); }),
            std::vector<int>{0});
  // After both runs the bindery still holds its one user and the server name is still the one
  // stored.
  EXPECT_EQ(server_.LoadBindery(error)->users.size(), 1u);
  EXPECT_EQ(server_.ServerName(), "OFFICE1");
}

TEST_F(FileServerTest, LinksLeftUnderStateFileNamesAreNeverWrittenThrough) {
  const std::filesystem::path system = tree_ / "SYSTEM";
  const std::filesystem::path victim = tree_.Write("victim", "precious\n");
  // The name is BINDERY.NEW followed by this process's id.
  const std::string temp_bindery = "BINDERY.NEW" + std::to_string(getpid());
  for (const std::string& name :
       {std::string("CONNECT/001"), std::string("MESSAGES/001"), "SEMAPHOR/" + SemaphoreHashName("X") + "-0",
        temp_bindery}) {
    // Each name becomes a symbolic link to a file outside SYSTEM: connection 1's record, queue 1,
    // slot 0 of semaphore X, and the bindery name above.
    std::filesystem::create_symlink(victim, system / name);
  }
  ConnectionRecord record;
  record.login_name = "JSMITH";
  record.object_id = 0x0A00001F;
  std::optional<ConnectionTable::Held> held = server_.connections().Take(record, 0, &server_.messages());
  ASSERT_TRUE(held);
  EXPECT_EQ(held->number, 2);  // 1 is not a record this server can use
  // Sending to queue 1 fails, because its file is a link.
  EXPECT_EQ(server_.messages().Send(1, "through the link?"), MessageQueues::SendResult::kFailed);
  std::optional<SemaphoreOpen> open = server_.semaphores().Open("X", 1);  // in a slot of its own
  ASSERT_TRUE(open);
  EXPECT_EQ(SemaphoreTable::Examine(*open)->open_count, 1);
  std::string error;
  EXPECT_TRUE(server_.StoreBindery({{"JSMITH", 0x0A00001F, 1, std::nullopt}}, error)) << error;
  // StoreBindery leaves a plain file in place, and the file outside keeps its text, so nothing was
  // written through any of the links.
  EXPECT_FALSE(std::filesystem::is_symlink(system / "BINDERY"));
  EXPECT_EQ(tree_.Read("victim"), "precious\n");
}

TEST_F(FileServerTest, ServerNameIsAVolumeSettingWithHostFallback) {
  // With no SERVER file the name is the host's.
  EXPECT_EQ(server_.ServerName(), HostServerName());
  std::string error;
  ASSERT_TRUE(server_.StoreServerName("office1", error));
  EXPECT_EQ(server_.ServerName(), "OFFICE1");
  // A line the name check refuses, here one with a space, is ignored, and the host name is used
  // again.
  tree_.Write("SYSTEM/SERVER", "bad name\n");
  EXPECT_EQ(server_.ServerName(), HostServerName());
}

}  // namespace
}  // namespace pelk::netware::emu
