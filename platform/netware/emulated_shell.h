#pragma once
// The workstation shell of one process, over the file server's folder.
//
// The first call that needs a connection takes one: the inherited number
// when the parent still holds it, else a free one. The station logs in as
// its login name when the bindery knows that name; otherwise it is
// attached but nobody is logged in (object ID 0, no name). The connection
// and the semaphores this shell opened are held until the shell (or the
// process) ends.

#include <memory>
#include <optional>
#include <vector>

#include "platform/netware/file_server.h"
#include "platform/netware/shell.h"
#include "platform/netware/station.h"

namespace pelk::netware::emu {

class EmulatedShell : public Shell {
 public:
  EmulatedShell(std::filesystem::path system_folder, StationSettings station);

  uint8_t GetConnectionNumber() override;
  uint8_t GetConnectionInformation(uint8_t connection, ConnectionInfoReply& reply) override;
  uint8_t GetFileServerInformation(ServerInfoReply& reply) override;
  StationRegisters GetPhysicalStationNumber() override;
  uint8_t ReadPropertyValue(std::span<const uint8_t> request, PropertyReply& reply) override;
  uint8_t GetBroadcastMode() override;
  void SetBroadcastMode(uint8_t mode) override;
  uint8_t GetBroadcastMessage(BroadcastReply& reply) override;
  uint8_t GetFileServerDateAndTime(ServerClockReply& reply) override;
  uint8_t PurgeErasedFiles() override;
  OpenSemaphoreReply OpenSemaphore(std::span<const uint8_t> name, uint8_t initial_value) override;
  ExamineSemaphoreReply ExamineSemaphore(SemaphoreRegisters handle) override;
  uint8_t CloseSemaphore(SemaphoreRegisters handle) override;
  std::string ConnectionProblem() override;

  FileServer& server() { return server_; }

 private:
  /// The connection number, taking one on first use; 0 when the server is
  /// down or full.
  int Attach();
  ConnectionRecord LoginRecord() const;
  /// Why taking a connection failed (errno from ConnectionTable::Take).
  void NoteAttachFailure(int error);
  /// After a call that failed: when a lock wait gave up, a station that
  /// cannot do without the lock (`needed`) hands the line to on_stuck.
  void CheckStuck(bool needed);
  /// Whether connection `number` is held by the user `mine` logs in as.
  bool HeldBySameUser(int number, const ConnectionRecord& mine) const;
  SemaphoreOpen* FindOpen(SemaphoreRegisters handle);

  FileServer server_;
  StationSettings station_;
  bool attached_ = false;
  int number_ = 0;
  std::optional<ConnectionTable::Held> held_;
  uint8_t detached_mode_ = 0;  // the broadcast mode while no connection exists
  std::string attach_problem_;  // why there is no connection, in words

  struct OpenEntry {
    uint16_t tag = 0;
    std::optional<SemaphoreOpen> open;
  };
  std::vector<OpenEntry> opens_;  // handle CX = index + 1, DX = tag
  uint16_t next_tag_ = 1;
};

}  // namespace pelk::netware::emu
