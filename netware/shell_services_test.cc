/*
 * Tests the shell services and the shell_texts formatters without a network: FakeShell hands back
 * raw replies that each test lays out at the emu offsets, and records the requests, names, values
 * and modes the services send. Put and PutLogin fill those buffers; a service is then called and
 * its texts or the recorded bytes are compared. The last test runs FetchNetWareIdentity over one
 * fully filled FakeShell and checks each value arrives.
 */
#include "netware/shell_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "netware/identity.h"
#include "netware/shell_texts.h"

namespace pelk::netware {
namespace {

// A shell that answers with raw replies set up by the test and records
// what the program sent.
class FakeShell : public emu::Shell {
 public:
  uint8_t connection = 0;
  // Returned by GetConnectionInformation whatever connection is asked for, together with the info
  // buffer.
  uint8_t info_code = emu::kSuccess;
  emu::ConnectionInfoReply info{};
  emu::ServerInfoReply server{};
  emu::StationRegisters station;
  uint8_t property_code = emu::kSuccess;
  emu::PropertyReply property{};
  // The last property request, byte for byte.
  std::vector<uint8_t> property_request;
  uint8_t mode = 0;
  // Every mode set, in order, after the service's range check.
  std::vector<uint8_t> modes_set;
  emu::BroadcastReply message{};
  emu::ServerClockReply clock{};
  std::vector<uint8_t> semaphore_name;
  uint8_t semaphore_value = 0;
  emu::OpenSemaphoreReply open_reply;
  emu::ExamineSemaphoreReply examine_reply;

  uint8_t GetConnectionNumber() override { return connection; }
  // The connection number is ignored, so any range check must happen in the service itself.
  uint8_t GetConnectionInformation(uint8_t, emu::ConnectionInfoReply& reply) override {
    reply = info;
    return info_code;
  }
  // Always succeeds; the server name checks depend only on the buffer.
  uint8_t GetFileServerInformation(emu::ServerInfoReply& reply) override {
    reply = server;
    return emu::kSuccess;
  }
  emu::StationRegisters GetPhysicalStationNumber() override { return station; }
  uint8_t ReadPropertyValue(std::span<const uint8_t> request, emu::PropertyReply& reply) override {
    property_request.assign(request.begin(), request.end());
    reply = property;
    return property_code;
  }
  uint8_t GetBroadcastMode() override { return mode; }
  void SetBroadcastMode(uint8_t m) override { modes_set.push_back(m); }
  // Always succeeds too; an empty message comes from the length byte alone.
  uint8_t GetBroadcastMessage(emu::BroadcastReply& reply) override {
    reply = message;
    return emu::kSuccess;
  }
  uint8_t GetFileServerDateAndTime(emu::ServerClockReply& reply) override {
    reply = clock;
    return emu::kSuccess;
  }
  uint8_t PurgeErasedFiles() override { return emu::kSuccess; }
  emu::OpenSemaphoreReply OpenSemaphore(std::span<const uint8_t> name, uint8_t value) override {
    semaphore_name.assign(name.begin(), name.end());
    semaphore_value = value;
    return open_reply;
  }
  emu::ExamineSemaphoreReply ExamineSemaphore(emu::SemaphoreRegisters) override {
    return examine_reply;
  }
  uint8_t CloseSemaphore(emu::SemaphoreRegisters) override { return emu::kSuccess; }
};

// Copies the text without a NUL; bytes after it stay as they were, so a shorter text over a longer
// one leaves the longer one's tail.
template <size_t N>
void Put(std::array<uint8_t, N>& buffer, size_t at, std::string_view text) {
  std::copy(text.begin(), text.end(), buffer.begin() + at);
}

// Lays out a login at the info offsets: the four ID bytes, object type 1 in the low byte only, the
// name and seven time bytes, of which the service reads the first five.
void PutLogin(FakeShell& shell, std::array<uint8_t, 4> id, std::string_view name,
              std::array<uint8_t, 7> time) {
  std::copy(id.begin(), id.end(), shell.info.begin() + emu::kInfoObjectId);
  shell.info[emu::kInfoObjectType + 1] = 1;
  Put(shell.info, emu::kInfoObjectName, name);
  std::copy(time.begin(), time.end(), shell.info.begin() + emu::kInfoLoginTime);
}

// Leading zero digits go, so 0x0A00001F gives "A00001F" and 0x00100000 gives "100000", while an ID
// of zero still shows one digit.
TEST(ShellTextsTest, ObjectIdDropsLeadingZerosButKeepsOneDigit) {
  struct Case {
    std::array<uint8_t, 4> id;
    const char* text;
  } cases[] = {
      {{0x0A, 0x00, 0x00, 0x1F}, "A00001F"},
      {{0x00, 0x00, 0x00, 0x01}, "1"},
      {{0x00, 0x00, 0x00, 0x00}, "0"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "FFFFFFFF"},
      {{0x00, 0x10, 0x00, 0x00}, "100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ObjectIdText(c.id), c.text);
  }
}

// Day, hour and minute get a leading zero; the year keeps its last two digits (125 gives 25, 105
// gives 05), but a year byte of 5 is padded with a blank, and month 13 shows as question marks.
TEST(ShellTextsTest, LoginTimePadsDayHourMinuteWithZerosAndShowsTwoDigitsOfTheYear) {
  struct Case {
    std::array<uint8_t, 5> time;  // year, month, day, hour, minute
    const char* text;
  } cases[] = {
      {{92, 5, 6, 9, 5}, "06-MAY-92 09:05"},
      {{5, 12, 31, 23, 59}, "31-DEC- 5 23:59"},
      {{125, 1, 1, 0, 0}, "01-JAN-25 00:00"},
      {{105, 3, 4, 5, 6}, "04-MAR-05 05:06"},
      {{99, 13, 10, 10, 10}, "10-\?\?\?-99 10:10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LoginTimeText(c.time), c.text);
  }
}

// Here the year byte is added to 1900: 126 gives 2026.
TEST(ShellTextsTest, LoginTimeWithTheWholeYearForListings) {
  struct Case {
    std::array<uint8_t, 5> time;  // year byte (since 1900), month, day, hour, minute
    const char* text;
  } cases[] = {
      {{92, 5, 6, 9, 5}, "06-MAY-1992 09:05"},
      {{126, 12, 13, 4, 29}, "13-DEC-2026 04:29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LoginTimeTextFullYear(c.time), c.text);
  }
}

TEST(ShellTextsTest, NodeAddressIsTwelveHexDigitsMostSignificantFirst) {
  std::array<uint8_t, 6> node = {0x00, 0x00, 0x1B, 0x02, 0x3A, 0x4C};
  EXPECT_EQ(NodeAddressText(node), "00001B023A4C");
}

TEST(ShellServicesTest, ConnectionInformationFormsTexts) {
  FakeShell shell;
  // The last two of the seven time bytes play no part in the text.
  PutLogin(shell, {0x0A, 0x00, 0x00, 0x1F}, "JSMITH", {92, 5, 6, 9, 5, 0, 3});
  ConnectionInformation info = GetConnectionInformation(3, shell);
  EXPECT_EQ(info.completion_code, 0);
  EXPECT_EQ(info.object_id_text, "A00001F");
  EXPECT_EQ(info.object_type, 1);
  EXPECT_EQ(info.login_name, "JSMITH");
  EXPECT_EQ(info.login_time_text, "06-MAY-92 09:05");
}

TEST(ShellServicesTest, NobodyLoggedInGivesZeroAndEmptyTexts) {
  FakeShell shell;
  // A shell may leave a name and time behind an object ID of 0.
  PutLogin(shell, {0, 0, 0, 0}, "STALE", {92, 5, 6, 9, 5, 0, 3});
  ConnectionInformation info = GetConnectionInformation(3, shell);
  EXPECT_EQ(info.object_id_text, "0");
  EXPECT_EQ(info.login_name, "");
  EXPECT_EQ(info.login_time_text, "");

  FakeShell failing;
  // An ID of 7 is in the buffer, but the call fails, so the texts stay at their defaults.
  PutLogin(failing, {0, 0, 0, 7}, "BOB", {92, 5, 6, 9, 5, 0, 3});
  failing.info_code = emu::kBadStationNumber;
  info = GetConnectionInformation(251, failing);
  EXPECT_EQ(info.completion_code, emu::kBadStationNumber);
  EXPECT_EQ(info.object_id_text, "0");
  EXPECT_EQ(info.login_name, "");

  FakeShell lucky;  // 256 + 4 must not become connection 4
  lucky.connection = 4;
  PutLogin(lucky, {0, 0, 0, 7}, "BOB", {92, 5, 6, 9, 5, 0, 3});
  // 260 is outside 0 to 255 and refused; the fake would have answered with BOB.
  EXPECT_EQ(GetConnectionInformation(260, lucky).login_name, "");
}

TEST(ShellServicesTest, NamesEndAtFirstNulAndAtTheirFieldLength) {
  FakeShell shell;
  // A 48-character login just fits its limit and comes back whole.
  Put(shell.info, emu::kInfoObjectName, std::string(48, 'L'));
  shell.info[3] = 1;
  EXPECT_EQ(GetConnectionInformation(1, shell).login_name, std::string(48, 'L'));

  // The name ends at the first NUL, so JUNK is dropped.
  Put(shell.server, 0, std::string("SERVER1\0JUNK", 12));
  EXPECT_EQ(GetFileServerName(shell), "SERVER1");
  // 48 S's are cut to 47, the server name's limit.
  Put(shell.server, 0, std::string(48, 'S'));
  EXPECT_EQ(GetFileServerName(shell), std::string(47, 'S'));
}

TEST(ShellServicesTest, NodeAddressComesFromCxBxAx) {
  FakeShell shell;
  shell.station = {0x0000, 0x1B02, 0x3A4C};
  // The address is CX, then BX, then AX, each high byte first.
  EXPECT_EQ(GetNodeAddress(shell), "00001B023A4C");
}

TEST(ShellServicesTest, FullNameRequestHasTheFixedLayout) {
  FakeShell shell;
  Put(shell.property, 0, "John Smith");
  EXPECT_EQ(GetUserFullName("JSMITH", shell), "John Smith");

  // Behind the 2-byte length (69 in all): sub-function, object type 1,
  // a 47-byte NUL-padded name with length 47, segment 1, the property name.
  std::vector<uint8_t> expected = {0x3D, 0, 1, 47};
  std::string name = "JSMITH";
  expected.insert(expected.end(), name.begin(), name.end());
  expected.resize(4 + 47, 0);
  expected.push_back(1);
  expected.push_back(14);
  std::string property = "IDENTIFICATION";
  expected.insert(expected.end(), property.begin(), property.end());
  EXPECT_EQ(shell.property_request, expected);
  // 4 header bytes + 47 name bytes + segment + length + 14 = 67, plus the 2-byte length makes 69.
  EXPECT_EQ(shell.property_request.size() + 2, 69u);
}

TEST(ShellServicesTest, FullNameIsEmptyOnFailureAndCutTo127) {
  FakeShell shell;
  Put(shell.property, 0, "Left Over");
  // "Left Over" is still in the buffer, but a failing code gives an empty name.
  shell.property_code = emu::kNoSuchProperty;
  EXPECT_EQ(GetUserFullName("NOPROP", shell), "");

  FakeShell full;
  Put(full.property, 0, std::string(128, 'x'));
  // 128 characters come back as 127.
  EXPECT_EQ(GetUserFullName("LONG", full), std::string(127, 'x'));
}

TEST(ShellServicesTest, BroadcastModeAboveThreeIsSentAsZero) {
  FakeShell shell;
  for (int mode : {0, 3, 4, 200, -1}) SetBroadcastMode(mode, shell);
  // 0 and 3 pass as they are; 4, 200 and -1 are each sent as 0.
  EXPECT_EQ(shell.modes_set, (std::vector<uint8_t>{0, 3, 0, 0, 0}));
}

TEST(ShellServicesTest, BroadcastMessageLengthAbove58IsTakenAs58) {
  FakeShell shell;
  // The zeroed buffer's length byte is 0, so nothing waits.
  EXPECT_EQ(GetBroadcastMessage(shell), "");  // nothing waiting
  shell.message[0] = 5;
  Put(shell.message, 1, "Hello");
  EXPECT_EQ(GetBroadcastMessage(shell), "Hello");
  // A length byte of 200 reads only 58 characters.
  shell.message[0] = 200;
  Put(shell.message, 1, std::string(58, 'm'));
  EXPECT_EQ(GetBroadcastMessage(shell), std::string(58, 'm'));
}

TEST(ShellServicesTest, SemaphoreNameIsCutTo127AndNegativeValueSentAsZero) {
  FakeShell shell;
  // A successful open with handle {7, 9} and an open count of 2.
  shell.open_reply = {emu::kSuccess, {7, 9}, 2};
  OpenSemaphoreResult result = OpenSemaphore(std::string(200, 'n'), -5, shell);
  // One length byte holding 127, then 127 name bytes.
  ASSERT_EQ(shell.semaphore_name.size(), 128u);
  EXPECT_EQ(shell.semaphore_name[0], 127);
  // The initial value -5 is sent as 0.
  EXPECT_EQ(shell.semaphore_value, 0);
  EXPECT_EQ(result.handle, (SemaphoreHandle{7, 9}));
  EXPECT_EQ(result.open_count, 2);

  // The failed reply still carries 5 in its count.
  shell.open_reply = {emu::kServerOutOfMemory, {}, 5};
  result = OpenSemaphore("X", 1, shell);
  EXPECT_EQ(result.completion_code, emu::kServerOutOfMemory);
  EXPECT_EQ(result.open_count, 0);  // so nobody waits on a failed open
  EXPECT_EQ(shell.semaphore_value, 1);
}

TEST(ShellServicesTest, ExamineReadsSignedValueAndCount) {
  FakeShell shell;
  // CL 0xFF reads as -1, and DL as the open count 3.
  shell.examine_reply = {emu::kSuccess, 0xFF, 3};
  ExamineSemaphoreResult result = ExamineSemaphore({1, 1}, shell);
  EXPECT_EQ(result.value, -1);
  EXPECT_EQ(result.open_count, 3);
  // On failure the count stays 0 even though DL holds 9.
  shell.examine_reply = {emu::kInvalidSemaphoreHandle, 1, 9};
  result = ExamineSemaphore({1, 1}, shell);
  EXPECT_EQ(result.completion_code, emu::kInvalidSemaphoreHandle);
  EXPECT_EQ(result.open_count, 0);
}

TEST(ShellServicesTest, ClockIsSetFromServerTimeThenDate) {
  FakeShell shell;
  // Year 92, month 5, day 6, 09:05:30; the seventh byte is not read by the service.
  shell.clock = {92, 5, 6, 9, 5, 30, 3};
  dos::FakeClock clock;
  EXPECT_EQ(SetClockFromServer(shell, clock), 0);
  dos::DateTime now = clock.Now();
  EXPECT_EQ(now.year, 1992);
  EXPECT_EQ(now.month, 5);
  EXPECT_EQ(now.day, 6);
  EXPECT_EQ(now.hour, 9);
  EXPECT_EQ(now.minute, 5);
  EXPECT_EQ(now.second, 30);
  EXPECT_EQ(now.hundredths, 0);
}

// Every one of the identity's eight values is checked after one fetch from a FakeShell with
// connection 4 and every reply filled.
TEST(NetWareIdentityTest, FetchesEveryValueOfTheStation) {
  FakeShell shell;
  shell.connection = 4;
  PutLogin(shell, {0x0A, 0x00, 0x00, 0x1F}, "JSMITH", {92, 5, 6, 9, 5, 0, 3});
  Put(shell.server, 0, "SERVER1");
  shell.station = {0x0000, 0x1B02, 0x3A4C};
  Put(shell.property, 0, "John Smith");
  NetWareIdentity identity = FetchNetWareIdentity(shell);
  EXPECT_EQ(identity.connection_number, 4);
  EXPECT_EQ(identity.login_name, "JSMITH");
  EXPECT_EQ(identity.object_id_text, "A00001F");
  EXPECT_EQ(identity.object_type, 1);
  EXPECT_EQ(identity.login_time_text, "06-MAY-92 09:05");
  EXPECT_EQ(identity.server_name, "SERVER1");
  EXPECT_EQ(identity.node_address_text, "00001B023A4C");
  EXPECT_EQ(identity.full_name, "John Smith");
}

}  // namespace
}  // namespace pelk::netware
