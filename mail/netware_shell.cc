#include "mail/netware_shell.h"

namespace pelk::mail {

namespace {
constexpr int kEveryOpenTaken = 255;
// The 32-bit handle as the shell returns it: CX the first word, DX the second.
uint32_t Pack(netware::SemaphoreHandle h) { return (uint32_t{h.cx} << 16) | h.dx; }
netware::SemaphoreHandle Unpack(uint32_t handle) {
  return {static_cast<uint16_t>(handle >> 16), static_cast<uint16_t>(handle & 0xFFFF)};
}
}  // namespace

ShellServices::Opened NetWareShell::OpenSemaphore(std::string_view name, int initial_value) {
  netware::OpenSemaphoreResult result = netware::OpenSemaphore(name, initial_value, shell_);
  // Every open taken (another program holding the whole of the semaphore's
  // file, say) is somebody else at the mailbox, not a station without a
  // network, whose failed call lets it go on alone: so the caller waits.
  if (result.completion_code == netware::emu::kServerOutOfMemory) return {0, kEveryOpenTaken};
  return {Pack(result.handle), result.open_count};
}

int NetWareShell::ExamineOpenCount(uint32_t handle) {
  return netware::ExamineSemaphore(Unpack(handle), shell_).open_count;
}

void NetWareShell::CloseSemaphore(uint32_t handle) {
  (void)netware::CloseSemaphore(Unpack(handle), shell_);
}

}  // namespace pelk::mail
