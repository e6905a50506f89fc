#pragma once
// The BIOS printer service and the DOS printer devices on Linux.
//
// PRN and LPT1-LPT3 are the parallel ports 0 to 2. Each maps to a host
// target named by PELK_LPT1 ... PELK_LPT3 (PRN is LPT1): a device such as
// /dev/usb/lp0, a file (printouts are appended), or "|command" (each
// printout is piped to a shell command, for example "|lp"). An unset port
// prints into a file in the home folder (DefaultTarget). The status byte
// comes from the parallel port driver when the target is such a device;
// every other target is always ready. Tests install a StatusSource.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/dos/result.h"

namespace pelk::printer {

// The status byte of INT 17h function 2.
inline constexpr uint8_t kNotBusy = 0x80;
inline constexpr uint8_t kAcknowledge = 0x40;
inline constexpr uint8_t kPaperOut = 0x20;
inline constexpr uint8_t kSelected = 0x10;
inline constexpr uint8_t kIoError = 0x08;
inline constexpr uint8_t kTimeOut = 0x01;
/// What a ready printer reports: not busy and selected.
inline constexpr uint8_t kReadyStatus = kNotBusy | kSelected;
/// What a printer device that cannot be opened (missing, or no right to
/// it) reports: an I/O error and a time-out on a selected, idle port, so
/// the user is asked to check the printer rather than to press an online
/// button that cannot help.
inline constexpr uint8_t kUnreachableStatus = kNotBusy | kSelected | kIoError | kTimeOut;

inline constexpr int kPorts = 3;

/// The printer number (0-2) of "PRN", "LPT1", "LPT2" or "LPT3" in exactly
/// this case, nullopt for every other name.
std::optional<int> WatchedPort(std::string_view name);
/// The same names in any case, which DOS opens as the printer devices.
std::optional<int> DevicePort(std::string_view name);

/// Where a port prints: PELK_LPT<port + 1>, else DefaultTarget.
std::string PortTarget(int port, const dos::EnvLookup& env);
/// $HOME/pelk-lpt<n>.txt (/tmp when HOME is unset), so a fresh machine
/// prints where a user looks first.
std::string DefaultTarget(int port, const dos::EnvLookup& env);

/// The BIOS status byte of a parallel port driver's status register.
uint8_t BiosStatusFromLinux(int lp_status);

/// Supplies status bytes in place of the hardware (tests).
class StatusSource {
 public:
  virtual ~StatusSource() = default;
  virtual uint8_t Status(int port) = 0;
};

/// Installs a status source for the process; nullptr puts the real one
/// back. The caller keeps ownership.
void SetStatusSource(StatusSource* source);

/// INT 17h function 2 for printer `port` (0-2): the installed source, or
/// the driver's status for a parallel device target (a device that cannot
/// be opened reports kUnreachableStatus), or kReadyStatus.
uint8_t ReadStatus(int port, const dos::EnvLookup& env);

/// A status source that plays a list of bytes, one per reading, and then
/// keeps giving the last one (kReadyStatus when the list was empty).
class FakeStatus : public StatusSource {
 public:
  FakeStatus() = default;
  explicit FakeStatus(std::initializer_list<uint8_t> bytes) : bytes_(bytes) {}
  uint8_t Status(int port) override;
  void Push(uint8_t byte) { bytes_.push_back(byte); }
  int readings() const { return readings_; }
  int last_port() const { return last_port_; }

 private:
  std::vector<uint8_t> bytes_;
  std::size_t next_ = 0;
  int readings_ = 0;
  int last_port_ = -1;
};

/// An open printer: what is written goes to the target as it is.
class PrinterOutput {
 public:
  virtual ~PrinterOutput() = default;
  /// kDiskWrite when the target refuses the bytes.
  virtual dos::Status Write(std::string_view bytes) = 0;
  /// Ends the printout (a pipe's command is waited for). kDiskWrite when
  /// data was lost or the command failed.
  virtual dos::Status Close() = 0;
};

/// Opens what the PRINTER setting names for writing: a printer device name
/// in any case goes to its port's target, anything else is a DOS path
/// created anew (Rewrite). DOS codes on failure (kPathNotFound,
/// kAccessDenied, ...).
dos::Result<std::unique_ptr<PrinterOutput>> OpenPrinter(std::string_view name,
                                                        const dos::EnvLookup& env);

}  // namespace pelk::printer
