#pragma once
// The NetWare shell services the programs use: one shell call each, with
// the texts formed from the reply. No call raises an error or shows a
// message; callers that care look at the completion code (0 = success).
//
// Every operation takes the shell last, defaulting to the process's own
// (emu::ProcessShell()), so programs write GetConnectionNumber() and tests
// pass a shell of their own.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/clock.h"
#include "platform/netware/process_shell.h"
#include "platform/netware/shell.h"

namespace pelk::netware {

using emu::Shell;
/// A semaphore handle: CX as the first word, DX as the second, kept as the
/// shell returned it and passed back the same way.
using SemaphoreHandle = emu::SemaphoreRegisters;

inline constexpr int kMaxLoginNameText = 48;
inline constexpr int kMaxServerNameText = 47;
inline constexpr int kMaxFullNameText = 127;
inline constexpr int kMaxMessageText = 58;
inline constexpr int kMaxSemaphoreNameText = 127;
/// The mode in which the server keeps broadcast messages and the shell
/// shows none, so the program fetches them itself.
inline constexpr int kBroadcastModeStoreAll = 3;

struct ConnectionInformation {
  uint8_t completion_code = emu::kFailure;
  /// Upper-case hex without leading zeros; "0" when nobody is logged in on
  /// the connection or the call failed.
  std::string object_id_text = "0";
  uint16_t object_type = 0;
  std::string login_name;       ///< empty when the object ID text is "0"
  std::string login_time_text;  ///< "06-MAY-92 09:05"; empty likewise
};

struct OpenSemaphoreResult {
  uint8_t completion_code = emu::kFailure;
  SemaphoreHandle handle;
  int open_count = 0;  ///< 0 when the call failed
};

struct ExamineSemaphoreResult {
  uint8_t completion_code = emu::kFailure;
  int value = 0;       ///< -128 to 127
  int open_count = 0;  ///< 0 when the call failed
};

/// The workstation's connection number (0: none).
int GetConnectionNumber(Shell& shell = emu::ProcessShell());
/// Who is logged in on `connection`, and since when.
ConnectionInformation GetConnectionInformation(int connection, Shell& shell = emu::ProcessShell());
/// The file server's name, at most 47 characters; empty when the call fails.
std::string GetFileServerName(Shell& shell = emu::ProcessShell());
/// The station's node address as 12 hex digits ("00001B023A4C").
std::string GetNodeAddress(Shell& shell = emu::ProcessShell());
/// The IDENTIFICATION property of user `login_name` (cut to 47
/// characters), at most 127 characters; empty when the user has none or
/// the call fails.
std::string GetUserFullName(std::string_view login_name, Shell& shell = emu::ProcessShell());
int GetBroadcastMode(Shell& shell = emu::ProcessShell());
/// Sets the broadcast mode; a mode outside 0-3 is sent as 0.
void SetBroadcastMode(int mode, Shell& shell = emu::ProcessShell());
/// The next waiting broadcast message (at most 58 characters); empty when
/// none waits.
std::string GetBroadcastMessage(Shell& shell = emu::ProcessShell());
/// Sets `clock` to the file server's date and time (the time first, then
/// the date). Returns the completion code; the clock is left alone when it
/// is not 0.
uint8_t SetClockFromServer(Shell& shell = emu::ProcessShell(),
                           dos::Clock& clock = dos::CurrentClock());
uint8_t PurgeErasedFiles(Shell& shell = emu::ProcessShell());
/// Opens semaphore `name` (a longer name is cut to 127 characters) with
/// `initial_value` (a negative one is sent as 0, one above 127 as 127).
OpenSemaphoreResult OpenSemaphore(std::string_view name, int initial_value,
                                  Shell& shell = emu::ProcessShell());
ExamineSemaphoreResult ExamineSemaphore(SemaphoreHandle handle, Shell& shell = emu::ProcessShell());
uint8_t CloseSemaphore(SemaphoreHandle handle, Shell& shell = emu::ProcessShell());

}  // namespace pelk::netware
