#pragma once
// The NetWare workstation shell as a program sees it through INT 21h: each
// service takes what the program loads into registers and request buffers
// and hands back the completion code (AL), the registers and the reply
// buffer in Novell's published layouts. Nothing here forms texts; the shell
// services layer (netware/) does that from these raw replies.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace pelk::netware::emu {

// Completion codes (AL).
inline constexpr uint8_t kSuccess = 0x00;
inline constexpr uint8_t kServerOutOfMemory = 0x96;
inline constexpr uint8_t kNoSuchProperty = 0xFB;
inline constexpr uint8_t kNoSuchObject = 0xFC;
inline constexpr uint8_t kBadStationNumber = 0xFD;
inline constexpr uint8_t kInvalidSemaphoreNameLength = 0xFE;
inline constexpr uint8_t kInvalidSemaphoreHandle = 0xFF;
inline constexpr uint8_t kInvalidSemaphoreValue = 0xFF;
inline constexpr uint8_t kFailure = 0xFF;

inline constexpr int kMaxConnections = 250;
inline constexpr int kMaxSemaphoreName = 127;
inline constexpr int kMaxBroadcastMessage = 58;
inline constexpr int kMaxServerName = 47;
inline constexpr int kMaxLoginName = 47;
inline constexpr int kMaxFullName = 127;
inline constexpr uint16_t kUserObjectType = 1;

/// Get Connection Information (E3h/16h) reply, 62 bytes: object ID (4,
/// high byte first), object type (2, high byte first), object name (48,
/// NUL-padded), login time (7: year since 1900, month, day, hour, minute,
/// second, weekday), 1 reserved.
using ConnectionInfoReply = std::array<uint8_t, 62>;
inline constexpr int kInfoObjectId = 0;
inline constexpr int kInfoObjectType = 4;
inline constexpr int kInfoObjectName = 6;
inline constexpr int kInfoObjectNameSize = 48;
inline constexpr int kInfoLoginTime = 54;

/// Get File Server Information (E3h/11h) reply, 128 bytes: the server name
/// (48, NUL-padded) first; the version and count fields after it.
using ServerInfoReply = std::array<uint8_t, 128>;
inline constexpr int kServerNameSize = 48;

/// Read Property Value (E3h/3Dh) reply, 130 bytes: the 128-byte value
/// segment, the more-segments flag, the property flags.
using PropertyReply = std::array<uint8_t, 130>;
inline constexpr int kPropertyValueSize = 128;

/// Get Broadcast Message (E1h/01h) reply, 59 bytes: length byte and text.
using BroadcastReply = std::array<uint8_t, 59>;

/// Get File Server Date and Time (E7h): year since 1900, month, day, hour,
/// minute, second, weekday (0 Sunday).
using ServerClockReply = std::array<uint8_t, 7>;

/// Get Physical Station Number (EEh): the node address in CX:BX:AX, CX the
/// most significant word.
struct StationRegisters {
  uint16_t cx = 0;
  uint16_t bx = 0;
  uint16_t ax = 0;
};

/// A semaphore handle as the shell returns it in CX:DX.
struct SemaphoreRegisters {
  uint16_t cx = 0;
  uint16_t dx = 0;
  friend bool operator==(SemaphoreRegisters, SemaphoreRegisters) = default;
};

/// Open Semaphore (C5h/00h): AL, the handle in CX:DX, the open count in BL.
struct OpenSemaphoreReply {
  uint8_t al = kFailure;
  SemaphoreRegisters handle;
  uint8_t bl = 0;
};

/// Examine Semaphore (C5h/01h): AL, the value in CL (a signed byte), the
/// open count in DL.
struct ExamineSemaphoreReply {
  uint8_t al = kFailure;
  uint8_t cl = 0;
  uint8_t dl = 0;
};

/// The workstation shell. One per process; the emulation keeps its state in
/// the file server's folder (emulated_shell.h), tests substitute fakes.
class Shell {
 public:
  virtual ~Shell() = default;

  /// DCh: the workstation's connection number in AL (0: none).
  virtual uint8_t GetConnectionNumber() = 0;
  /// E3h/16h for `connection`; AL.
  virtual uint8_t GetConnectionInformation(uint8_t connection, ConnectionInfoReply& reply) = 0;
  /// E3h/11h; AL.
  virtual uint8_t GetFileServerInformation(ServerInfoReply& reply) = 0;
  /// EEh.
  virtual StationRegisters GetPhysicalStationNumber() = 0;
  /// E3h/3Dh. `request` is the request packet behind its 2-byte length:
  /// sub-function 3Dh, object type (2, high first), name length, name,
  /// segment number, property name length, property name. AL.
  virtual uint8_t ReadPropertyValue(std::span<const uint8_t> request, PropertyReply& reply) = 0;
  /// DEh with DL = 4: the broadcast mode in AL.
  virtual uint8_t GetBroadcastMode() = 0;
  /// DEh with DL = `mode` (0 to 3).
  virtual void SetBroadcastMode(uint8_t mode) = 0;
  /// E1h/01h; AL. A length byte of 0 means no message was waiting.
  virtual uint8_t GetBroadcastMessage(BroadcastReply& reply) = 0;
  /// E7h; AL.
  virtual uint8_t GetFileServerDateAndTime(ServerClockReply& reply) = 0;
  /// E2h/10h; AL.
  virtual uint8_t PurgeErasedFiles() = 0;
  /// C5h/00h. `name` is the length-prefixed name (length byte first);
  /// `initial_value` is CL.
  virtual OpenSemaphoreReply OpenSemaphore(std::span<const uint8_t> name, uint8_t initial_value) = 0;
  /// C5h/01h.
  virtual ExamineSemaphoreReply ExamineSemaphore(SemaphoreRegisters handle) = 0;
  /// C5h/04h; AL.
  virtual uint8_t CloseSemaphore(SemaphoreRegisters handle) = 0;

  /// Why the station has no connection (DCh gave 0), in words for the user
  /// ("the file server OFFICE1 has no free connection (all 250 are in
  /// use)"); empty when it has one or the shell cannot tell. No INT 21h
  /// service: the real shell said this itself when it could not attach.
  virtual std::string ConnectionProblem() { return {}; }
};

}  // namespace pelk::netware::emu
