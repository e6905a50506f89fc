/*
 * Drives EmulatedShell, the workstation side, against a FileServer folder that the fixture builds
 * fresh for each test, with a two-user bindery and the server name SERVER1. Each station is an
 * EmulatedShell built from StationSettings. The tests make the calls a program would make for
 * connection information, the full-name property, broadcast messages and semaphores, and check the
 * replies byte by byte. Several shells, or separate FileServer objects on the same folder, act as
 * separate stations sharing that state, and child processes do so in the many-stations test. The
 * last two tests cover parsing node addresses and reading settings from the environment.
 */
#include "platform/netware/emulated_shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/test_temp_tree.h"
#include "platform/netware/test_processes.h"

namespace pelk::netware::emu {
namespace {

class EmulatedShellTest : public ::testing::Test {
 protected:
  // The bindery gives JSMITH an object ID, a type and a full name, and gives NOPROP an ID with no
  // full name. The tests use NOPROP both as a known object without the property and as a second
  // user of the same bindery.
  void SetUp() override {
    std::string error;
    FileServer server(system_);
    ASSERT_TRUE(server.Create(error)) << error;
    ASSERT_TRUE(server.StoreBindery({{"JSMITH", 0x0A00001F, 1, "Jos\xC3\xA9 Smith"},
                                     {"NOPROP", 0x00000001, 1, std::nullopt}},
                                    error));
    ASSERT_TRUE(server.StoreServerName("SERVER1", error));
  }

  // Every station gets the same node address. `inherited` is the connection number handed down to
  // the station, 0 for none; the tests set it to see when that number is kept and when a fresh one
  // is taken.
  EmulatedShell Station(std::string login, int inherited = 0) const {
    StationSettings settings;
    settings.login_name = std::move(login);
    settings.node = {0x00, 0x00, 0x1B, 0x02, 0x3A, 0x4C};
    settings.inherited_connection = inherited;
    return EmulatedShell(system_, settings);
  }

  // Lays out a property read request: three fixed bytes, the object name after a length byte, the
  // segment number, then the property name after a length byte. For name "AB" and property "X" it
  // gives 0x3D, 0, 1, 2, 'A', 'B', 1, 1, 'X'. The lengths are cast to one byte, so the names used
  // here stay under 256 bytes.
  static std::vector<uint8_t> PropertyRequest(std::string_view name, std::string_view property,
                                              uint8_t segment = 1) {
    std::vector<uint8_t> request = {0x3D, 0, 1, static_cast<uint8_t>(name.size())};
    request.insert(request.end(), name.begin(), name.end());
    request.push_back(segment);
    request.push_back(static_cast<uint8_t>(property.size()));
    request.insert(request.end(), property.begin(), property.end());
    return request;
  }

  // A name after a length byte, as the semaphore calls take it: "HELD" becomes 4, 'H', 'E', 'L',
  // 'D'.
  static std::vector<uint8_t> Name(std::string_view name) {
    std::vector<uint8_t> packet = {static_cast<uint8_t>(name.size())};
    packet.insert(packet.end(), name.begin(), name.end());
    return packet;
  }

  // tree_ is declared before system_ so that it is built first, because system_ is made from its
  // path; swapping the two would build the path from an unmade tree.
  dos::TempTree tree_;
  std::filesystem::path system_ = tree_ / "SYSTEM";
};

TEST_F(EmulatedShellTest, LoggedInStationReportsItsRawConnectionInformation) {
  EmulatedShell shell = Station("jsmith");
  // The first station on an empty server takes connection number 1.
  const uint8_t number = shell.GetConnectionNumber();
  ASSERT_EQ(number, 1);
  ConnectionInfoReply reply{};
  ASSERT_EQ(shell.GetConnectionInformation(number, reply), kSuccess);
  // The first four bytes are JSMITH's object ID 0x0A00001F, high byte first, and the next two are
  // its object type 1 in the same order.
  EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 6),
            (std::vector<uint8_t>{0x0A, 0x00, 0x00, 0x1F, 0x00, 0x01}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&reply[kInfoObjectName])), "JSMITH");
  // The last byte of the name field is zero, so the field always ends as a C string.
  EXPECT_EQ(reply[kInfoObjectName + kInfoObjectNameSize - 1], 0);
  const std::array<uint8_t, 7> clock = FileServer::ClockBytes();
  EXPECT_EQ(reply[kInfoLoginTime], clock[0]);  // the login year is this year
  // The byte after the year is the month, which ClockBytes counts from 1.
  EXPECT_GE(reply[kInfoLoginTime + 1], 1);

  // The six node bytes are split over three registers two at a time, the first pair in cx: 00 00
  // gives 0x0000, 1B 02 gives 0x1B02, and 3A 4C gives 0x3A4C.
  StationRegisters node = shell.GetPhysicalStationNumber();
  EXPECT_EQ(node.cx, 0x0000);
  EXPECT_EQ(node.bx, 0x1B02);
  EXPECT_EQ(node.ax, 0x3A4C);
  ServerInfoReply server{};
  EXPECT_EQ(shell.GetFileServerInformation(server), kSuccess);
  // The server information starts with the stored name, already upper case, followed by a NUL.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(server.data())), "SERVER1");
}

TEST_F(EmulatedShellTest, NameMissingFromTheBinderyIsNotLoggedIn) {
  for (const char* login : {"STRANGER", "", "bad/name"}) {
    SCOPED_TRACE(login);
    EmulatedShell shell = Station(login);
    const uint8_t number = shell.GetConnectionNumber();
    EXPECT_NE(number, 0);  // attached all the same
    ConnectionInfoReply reply{};
    // The reply is filled with 0xAA first, so the all-zero check shows the call wrote every byte.
    // An unknown name, an empty name or a name with a slash gets a number but no user details.
    reply.fill(0xAA);
    EXPECT_EQ(shell.GetConnectionInformation(number, reply), kSuccess);
    EXPECT_EQ(reply, ConnectionInfoReply{});
  }
}

TEST_F(EmulatedShellTest, BorrowedLoginNameNeedsTheUsersMailDirectory) {
  StationSettings settings;
  settings.login_name = "JSMITH";
  settings.verify_login = true;  // PELK_LOGIN naming somebody else
  for (bool usable : {false, true}) {
    SCOPED_TRACE(usable);
    // The mail folder is named by the object ID in hex without its leading zero: 0x0A00001F gives
    // A00001F.
    if (usable) tree_.Mkdir("MAIL/A00001F");
    EmulatedShell shell(system_, settings);
    ConnectionInfoReply reply{};
    shell.GetConnectionInformation(shell.GetConnectionNumber(), reply);
    // reply[3] is the low byte of the object ID, 0x1F for JSMITH. It is zero when the borrowed
    // name is refused, so whether that folder exists decides whether the station is logged in as
    // JSMITH.
    EXPECT_EQ(reply[3], usable ? 0x1F : 0x00);
  }
}

TEST_F(EmulatedShellTest, ConnectionInformationOfOtherNumbers) {
  EmulatedShell mine = Station("JSMITH");
  ConnectionInfoReply reply{};
  // Numbers 0 and 251 lie outside what the shell accepts and fail. 200 lies inside, so with nobody
  // holding it the call succeeds and leaves the reply zeroed.
  EXPECT_EQ(mine.GetConnectionInformation(0, reply), kBadStationNumber);
  EXPECT_EQ(mine.GetConnectionInformation(251, reply), kBadStationNumber);
  EXPECT_EQ(mine.GetConnectionInformation(200, reply), kSuccess);  // nobody there
  EXPECT_EQ(reply, ConnectionInfoReply{});
}

TEST_F(EmulatedShellTest, FullNameProperty) {
  EmulatedShell shell = Station("JSMITH");
  PropertyReply reply{};
  // The object name is given in lower case and is still found.
  ASSERT_EQ(shell.ReadPropertyValue(PropertyRequest("jsmith", "IDENTIFICATION"), reply), kSuccess);
  // The stored full name comes back in another encoding: the two stored bytes after "Jos" come
  // back as one.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data())), "Jos\x82 Smith");

  // The name field may be longer than the name, padded with NUL bytes.
  std::string padded("JSMITH");
  padded.resize(47, '\0');
  // The padded field is 47 bytes: the 6 letters of JSMITH followed by 41 NUL bytes.
  EXPECT_EQ(shell.ReadPropertyValue(PropertyRequest(padded, "IDENTIFICATION"), reply), kSuccess);

  struct Case {
    std::vector<uint8_t> request;
    uint8_t code;
  } failures[] = {
      {PropertyRequest("NOPROP", "IDENTIFICATION"), kNoSuchProperty},
      {PropertyRequest("NOBODY", "IDENTIFICATION"), kNoSuchObject},
      {PropertyRequest("JSMITH", "PASSWORD"), kNoSuchProperty},
      {PropertyRequest("JSMITH", "IDENTIFICATION", 2), 0xEC},
      {{0x3D, 0, 1, 40, 'J'}, kFailure},  // cut short
  };
  // Each failure must also leave the reply all zero after it is filled with 0xAA. NOPROP exists
  // but has no full name, NOBODY is not in the bindery, and PASSWORD is not a property the shell
  // serves. Segment 2 gets an error code of its own. A request whose length byte claims 40 name
  // bytes but holds only one is refused as a whole.
  for (const Case& c : failures) {
    SCOPED_TRACE(testing::PrintToString(c.request));
    reply.fill(0xAA);
    EXPECT_EQ(shell.ReadPropertyValue(c.request, reply), c.code);
    EXPECT_EQ(reply, PropertyReply{});
  }
}

TEST_F(EmulatedShellTest, InheritedConnectionIsTheSameStation) {
  EmulatedShell parent = Station("JSMITH");
  const uint8_t number = parent.GetConnectionNumber();
  // Passing the parent's number makes the child the same station: it reports that number, and a
  // mode set through the child is read back through the parent.
  EmulatedShell child = Station("JSMITH", number);
  EXPECT_EQ(child.GetConnectionNumber(), number);
  child.SetBroadcastMode(3);
  EXPECT_EQ(parent.GetBroadcastMode(), 3);
  // A FileServer made here on the same folder does the sending. The parent fetches the message,
  // whose length byte is 14, the length of "to the station".
  ASSERT_EQ(FileServer(system_).messages().Send(number, "to the station"), MessageQueues::SendResult::kQueued);
  BroadcastReply message{};
  EXPECT_EQ(parent.GetBroadcastMessage(message), kSuccess);
  EXPECT_EQ(message[0], 14);
}

TEST_F(EmulatedShellTest, NumberHeldByAnotherUserIsNotInherited) {
  EmulatedShell victim = Station("JSMITH");
  const uint8_t number = victim.GetConnectionNumber();
  ASSERT_EQ(FileServer(system_).messages().Send(number, "for jsmith only"), MessageQueues::SendResult::kQueued);
  struct Case {
    const char* login;
    const char* why;
  };
  const Case cases[] = {{"NOPROP", "another user of the bindery"}, {"NOBODY", "a name nobody has"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each other login that asks for JSMITH's number gets a nonzero number of its own and finds
    // its own queue empty.
    EmulatedShell intruder = Station(c.login, number);
    const uint8_t own = intruder.GetConnectionNumber();
    EXPECT_NE(own, number);
    EXPECT_NE(own, 0);
    BroadcastReply message{};
    EXPECT_EQ(intruder.GetBroadcastMessage(message), kSuccess);
    EXPECT_EQ(message[0], 0);
    intruder.SetBroadcastMode(3);
  }
  // Neither other login's mode change reached JSMITH's connection, and JSMITH's 15-byte message
  // still waits for it.
  EXPECT_EQ(victim.GetBroadcastMode(), 0);
  BroadcastReply message{};
  EXPECT_EQ(victim.GetBroadcastMessage(message), kSuccess);
  EXPECT_EQ(message[0], 15);
}

TEST_F(EmulatedShellTest, StaleInheritedNumberTakesAConnectionOfItsOwn) {
  EmulatedShell other = Station("JSMITH");
  ASSERT_EQ(other.GetConnectionNumber(), 1);
  // Asking for a number nobody holds gives exactly that number, not the lowest free one, which
  // would be 2 here.
  EmulatedShell shell = Station("JSMITH", 5);  // 5 is nobody's: taken afresh
  EXPECT_EQ(shell.GetConnectionNumber(), 5);
  EmulatedShell late = Station("JSMITH", 77);
  // The message is queued after the shell is built but before its first call.
  ASSERT_EQ(FileServer(system_).messages().Send(77, "for an earlier holder"), MessageQueues::SendResult::kQueued);
  EXPECT_EQ(late.GetConnectionNumber(), 77);
  BroadcastReply message{};
  EXPECT_EQ(late.GetBroadcastMessage(message), kSuccess);
  EXPECT_EQ(message[0], 0);  // what waited for the earlier holder is gone
}

TEST_F(EmulatedShellTest, BroadcastMessagesAreFetchedOneAtATime) {
  EmulatedShell shell = Station("JSMITH");
  const uint8_t number = shell.GetConnectionNumber();
  EXPECT_EQ(shell.GetBroadcastMode(), 0);
  FileServer server(system_);
  ASSERT_EQ(server.messages().Send(number, "one"), MessageQueues::SendResult::kQueued);
  ASSERT_EQ(server.messages().Send(number, std::string(80, 'l')), MessageQueues::SendResult::kQueued);
  BroadcastReply message{};
  shell.GetBroadcastMessage(message);
  EXPECT_EQ(std::string(message.begin() + 1, message.begin() + 1 + message[0]), "one");
  shell.GetBroadcastMessage(message);
  // The 80-byte message comes back with length 58, so longer messages are cut to 58 bytes. The
  // third fetch finds the queue empty and gives length 0.
  EXPECT_EQ(message[0], 58);
  shell.GetBroadcastMessage(message);
  EXPECT_EQ(message[0], 0);
  shell.SetBroadcastMode(4);  // not a mode: ignored
  EXPECT_EQ(shell.GetBroadcastMode(), 0);
}

TEST_F(EmulatedShellTest, SemaphoreHandles) {
  EmulatedShell shell = Station("JSMITH");
  // Two opens of the same name in one station give separate handles; bl is the open count after
  // each open, 1 and then 2.
  OpenSemaphoreReply first = shell.OpenSemaphore(Name("SERVER1/JSMITH"), 1);
  OpenSemaphoreReply second = shell.OpenSemaphore(Name("SERVER1/JSMITH"), 1);
  ASSERT_EQ(first.al, kSuccess);
  EXPECT_EQ(first.bl, 1);
  EXPECT_EQ(second.bl, 2);
  EXPECT_NE(first.handle, second.handle);
  // cl is the semaphore's value, the 1 given at open, and dl is its open count.
  ExamineSemaphoreReply state = shell.ExamineSemaphore(first.handle);
  EXPECT_EQ(state.al, kSuccess);
  EXPECT_EQ(state.cl, 1);
  EXPECT_EQ(state.dl, 2);

  EXPECT_EQ(shell.CloseSemaphore(second.handle), kSuccess);
  // A closed handle stays invalid for both close and examine. The remaining open brings dl down to
  // 1.
  EXPECT_EQ(shell.CloseSemaphore(second.handle), kInvalidSemaphoreHandle);
  EXPECT_EQ(shell.ExamineSemaphore(second.handle).al, kInvalidSemaphoreHandle);
  EXPECT_EQ(shell.ExamineSemaphore(first.handle).dl, 1);
  // A reused slot gets a new tag, so the old handle stays dead.
  OpenSemaphoreReply third = shell.OpenSemaphore(Name("OTHER"), 0);
  EXPECT_EQ(third.handle.cx, second.handle.cx);
  EXPECT_EQ(shell.CloseSemaphore(second.handle), kInvalidSemaphoreHandle);
  // An all-zero handle is refused as well.
  EXPECT_EQ(shell.CloseSemaphore({0, 0}), kInvalidSemaphoreHandle);
}

TEST_F(EmulatedShellTest, SemaphoreNameAndValueLimits) {
  EmulatedShell shell = Station("JSMITH");
  // 127 name bytes are accepted, while 0 and 128 are refused. So is a length byte of 5 followed by
  // only one byte, and the value 128.
  EXPECT_EQ(shell.OpenSemaphore(Name(std::string(127, 'n')), 0).al, kSuccess);
  EXPECT_EQ(shell.OpenSemaphore(Name(""), 0).al, kInvalidSemaphoreNameLength);
  std::vector<uint8_t> long_name(129, 'n');
  long_name[0] = 128;
  EXPECT_EQ(shell.OpenSemaphore(long_name, 0).al, kInvalidSemaphoreNameLength);
  EXPECT_EQ(shell.OpenSemaphore(std::vector<uint8_t>{5, 'a'}, 0).al, kInvalidSemaphoreNameLength);
  EXPECT_EQ(shell.OpenSemaphore(Name("V"), 128).al, kInvalidSemaphoreValue);
}

TEST_F(EmulatedShellTest, ManyStationsOpenExamineAndCloseOneSemaphore) {
  constexpr int kStations = 8;
  constexpr int kCycles = 500;
  // Eight child processes, one station each, open, examine and close the same semaphore 500 times
  // at once. The return code names the failed step: 1 for open, 2 for examine, 3 for close. The
  // open count must stay between 1 and 8, since at most eight stations hold the semaphore at a
  // time.
  std::vector<int> codes = RunInChildren(kStations, [&](int) {
    EmulatedShell shell = Station("JSMITH");
    for (int i = 0; i < kCycles; ++i) {
      OpenSemaphoreReply open = shell.OpenSemaphore(Name("SERVER1/JSMITH"), 1);
      if (open.al != kSuccess || open.bl < 1 || open.bl > kStations) return 1;
      ExamineSemaphoreReply state = shell.ExamineSemaphore(open.handle);
      if (state.al != kSuccess || state.cl != 1 || state.dl < 1 || state.dl > kStations) return 2;
      if (shell.CloseSemaphore(open.handle) != kSuccess) return 3;
    }
    return 0;
  });
  EXPECT_EQ(codes, std::vector<int>(kStations, 0));
  // Once every child has exited the table is empty, so the next open counts 1.
  EXPECT_TRUE(FileServer(system_).semaphores().List().empty());
  EmulatedShell after = Station("JSMITH");
  EXPECT_EQ(after.OpenSemaphore(Name("SERVER1/JSMITH"), 1).bl, 1);
}

TEST_F(EmulatedShellTest, ShellEndingGivesEverythingBack) {
  FileServer server(system_);
  {
    EmulatedShell shell = Station("JSMITH");
    shell.GetConnectionNumber();
    shell.OpenSemaphore(Name("HELD"), 1);
    EXPECT_TRUE(server.connections().IsInUse(1));
    EXPECT_EQ(server.semaphores().List().size(), 1u);
  }
  // The shell was destroyed at the closing brace; its connection 1 and its one semaphore are
  // released in the shared tables that a separate FileServer reads.
  EXPECT_FALSE(server.connections().IsInUse(1));
  EXPECT_TRUE(server.semaphores().List().empty());
}

TEST_F(EmulatedShellTest, StationWithoutServer) {
  StationSettings settings;
  settings.login_name = "JSMITH";
  // With no server folder the shell has connection 0 and the server calls fail. The broadcast mode
  // is still kept by the shell itself, and a fetch succeeds with an empty message.
  EmulatedShell shell(tree_ / "NOWHERE", settings);
  EXPECT_EQ(shell.GetConnectionNumber(), 0);
  ServerInfoReply server{};
  EXPECT_EQ(shell.GetFileServerInformation(server), kFailure);
  EXPECT_NE(shell.OpenSemaphore(Name("X"), 1).al, kSuccess);
  shell.SetBroadcastMode(3);
  EXPECT_EQ(shell.GetBroadcastMode(), 3);
  BroadcastReply message{};
  EXPECT_EQ(shell.GetBroadcastMessage(message), kSuccess);
  EXPECT_EQ(message[0], 0);
}

TEST(StationTest, NodeAddressText) {
  struct Case {
    const char* text;
    std::optional<std::array<uint8_t, 6>> node;
  } cases[] = {
      {"00001B023A4C", std::array<uint8_t, 6>{0, 0, 0x1B, 2, 0x3A, 0x4C}},
      {"00:00:1b:02:3a:4c", std::array<uint8_t, 6>{0, 0, 0x1B, 2, 0x3A, 0x4C}},
      {"00-00-1B-02-3A-4C", std::array<uint8_t, 6>{0, 0, 0x1B, 2, 0x3A, 0x4C}},
      {"00001B023A4", std::nullopt},
      {"00001B023A4G", std::nullopt},
      {"", std::nullopt},
  };
  // Twelve hex digits are accepted bare or split by colons or dashes, in either letter case.
  // Eleven digits, a non-hex digit or an empty string give nullopt.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseNodeAddress(c.text), c.node);
  }
}

TEST(StationTest, SettingsFromEnvironment) {
  auto env = dos::FixedEnvironment({{"PELK_LOGIN", "jsmith"}, {"PELK_NODE", "00001B023A4C"},
                                    {"PELK_CONNECTION", "12"}});
  // The login name is upper-cased, the node text is parsed as in the test above, and the
  // connection number comes from PELK_CONNECTION.
  StationSettings settings = StationFromEnvironment(env);
  EXPECT_EQ(settings.login_name, "JSMITH");
  EXPECT_EQ(settings.node, (std::array<uint8_t, 6>{0, 0, 0x1B, 2, 0x3A, 0x4C}));
  EXPECT_EQ(settings.inherited_connection, 12);

  // With no PELK_LOGIN the name falls back to UnixLoginName(). The value 251 lies outside the
  // connection numbers, so it becomes 0, no inherited connection.
  settings = StationFromEnvironment(dos::FixedEnvironment({{"PELK_CONNECTION", "251"}}));
  EXPECT_EQ(settings.login_name, UnixLoginName());
  EXPECT_EQ(settings.inherited_connection, 0);
}

}  // namespace
}  // namespace pelk::netware::emu
