/*
 * Each service makes one shell call and turns the raw reply buffer or registers into numbers and
 * texts, using the shell_texts formatters for IDs, times, node addresses and NUL-ended fields.
 * Inputs the shell cannot take are cut or clamped before the call. Failures come back as a
 * completion code or an empty text, never as an error.
 */
#include "netware/shell_services.h"

#include <algorithm>
#include <span>
#include <vector>

#include "netware/shell_texts.h"

namespace pelk::netware {
namespace {

constexpr uint8_t kReadPropertyValue = 0x3D;
constexpr int kPropertyNameField = 47;  // the login name field, NUL-padded
constexpr uint8_t kFirstSegment = 1;
constexpr std::string_view kIdentification = "IDENTIFICATION";

// The fixed 67-byte request: sub-function, a zero byte, the user object type, the name length 47,
// the login cut to 47 and NUL-padded to 47, segment 1, then the property name after its length 14;
// a 6-letter login is followed by 41 zero bytes.
std::vector<uint8_t> PropertyRequest(std::string_view login_name) {
  std::vector<uint8_t> request = {kReadPropertyValue, 0, static_cast<uint8_t>(emu::kUserObjectType),
                                  static_cast<uint8_t>(kPropertyNameField)};
  std::string_view name = login_name.substr(0, kPropertyNameField);
  request.insert(request.end(), name.begin(), name.end());
  request.resize(request.size() + kPropertyNameField - name.size(), 0);
  request.push_back(kFirstSegment);
  request.push_back(static_cast<uint8_t>(kIdentification.size()));
  request.insert(request.end(), kIdentification.begin(), kIdentification.end());
  return request;
}

}  // namespace

int GetConnectionNumber(Shell& shell) { return shell.GetConnectionNumber(); }

ConnectionInformation GetConnectionInformation(int connection, Shell& shell) {
  emu::ConnectionInfoReply reply{};
  ConnectionInformation info;
  // Checked before the cast to a byte, so connection 260 is refused instead of wrapping to 4.
  if (connection < 0 || connection > 255) {  // no such station; AL cannot even name it
    info.completion_code = emu::kBadStationNumber;
    return info;
  }
  info.completion_code = shell.GetConnectionInformation(static_cast<uint8_t>(connection), reply);
  if (info.completion_code != emu::kSuccess) return info;
  const std::span<const uint8_t> bytes(reply);
  info.object_id_text = ObjectIdText(bytes.subspan<emu::kInfoObjectId, 4>());
  // The two type bytes are read high byte first.
  info.object_type = static_cast<uint16_t>(reply[emu::kInfoObjectType] << 8 | reply[emu::kInfoObjectType + 1]);
  // An object ID of 0 means nobody is logged in; the name and time are left empty even when the
  // reply still holds old ones.
  if (info.object_id_text == "0") return info;
  info.login_name = FieldText(bytes.subspan(emu::kInfoObjectName, emu::kInfoObjectNameSize), kMaxLoginNameText);
  info.login_time_text = LoginTimeText(bytes.subspan<emu::kInfoLoginTime, 5>());
  return info;
}

std::string GetFileServerName(Shell& shell) {
  emu::ServerInfoReply reply{};
  if (shell.GetFileServerInformation(reply) != emu::kSuccess) return "";
  return FieldText(std::span<const uint8_t>(reply).first(emu::kServerNameSize), kMaxServerNameText);
}

std::string GetNodeAddress(Shell& shell) {
  // Six bytes from CX, BX and AX, high byte first: CX 0x0000, BX 0x1B02, AX 0x3A4C give
  // "00001B023A4C".
  const emu::StationRegisters regs = shell.GetPhysicalStationNumber();
  const std::array<uint8_t, 6> node = {
      static_cast<uint8_t>(regs.cx >> 8), static_cast<uint8_t>(regs.cx),
      static_cast<uint8_t>(regs.bx >> 8), static_cast<uint8_t>(regs.bx),
      static_cast<uint8_t>(regs.ax >> 8), static_cast<uint8_t>(regs.ax)};
  return NodeAddressText(node);
}

std::string GetUserFullName(std::string_view login_name, Shell& shell) {
  emu::PropertyReply reply{};
  if (shell.ReadPropertyValue(PropertyRequest(login_name), reply) != emu::kSuccess) return "";
  return FieldText(std::span<const uint8_t>(reply).first(emu::kPropertyValueSize), kMaxFullNameText);
}

int GetBroadcastMode(Shell& shell) { return shell.GetBroadcastMode(); }

void SetBroadcastMode(int mode, Shell& shell) {
  shell.SetBroadcastMode(static_cast<uint8_t>(mode >= 0 && mode <= 3 ? mode : 0));
}

std::string GetBroadcastMessage(Shell& shell) {
  // The completion code is not looked at; reply[0] is the length, so a zeroed reply gives an empty
  // text, and a length above 58 is taken as 58.
  emu::BroadcastReply reply{};
  (void)shell.GetBroadcastMessage(reply);
  const size_t length = std::min<size_t>(reply[0], kMaxMessageText);
  return std::string(reply.begin() + 1, reply.begin() + 1 + length);
}

uint8_t SetClockFromServer(Shell& shell, dos::Clock& clock) {
  emu::ServerClockReply reply{};
  const uint8_t code = shell.GetFileServerDateAndTime(reply);
  if (code != emu::kSuccess) return code;
  // Time before date; the year byte counts from 1900, so 92 becomes 1992, and hundredths are set
  // to 0.
  clock.SetTime(reply[3], reply[4], reply[5], 0);
  clock.SetDate(reply[0] + 1900, reply[1], reply[2]);
  return code;
}

uint8_t PurgeErasedFiles(Shell& shell) { return shell.PurgeErasedFiles(); }

OpenSemaphoreResult OpenSemaphore(std::string_view name, int initial_value, Shell& shell) {
  name = name.substr(0, kMaxSemaphoreNameText);
  std::vector<uint8_t> packet = {static_cast<uint8_t>(name.size())};
  packet.insert(packet.end(), name.begin(), name.end());
  const uint8_t value = static_cast<uint8_t>(std::clamp(initial_value, 0, 127));
  const emu::OpenSemaphoreReply reply = shell.OpenSemaphore(packet, value);
  OpenSemaphoreResult result;
  result.completion_code = reply.al;
  result.handle = reply.handle;
  // A failed open reports a count of 0 whatever BL holds.
  result.open_count = reply.al == emu::kSuccess ? reply.bl : 0;
  return result;
}

ExamineSemaphoreResult ExamineSemaphore(SemaphoreHandle handle, Shell& shell) {
  const emu::ExamineSemaphoreReply reply = shell.ExamineSemaphore(handle);
  ExamineSemaphoreResult result;
  result.completion_code = reply.al;
  if (reply.al != emu::kSuccess) return result;
  // CL is read as signed, so 0xFF gives -1.
  result.value = static_cast<int8_t>(reply.cl);
  result.open_count = reply.dl;
  return result;
}

uint8_t CloseSemaphore(SemaphoreHandle handle, Shell& shell) { return shell.CloseSemaphore(handle); }

}  // namespace pelk::netware
