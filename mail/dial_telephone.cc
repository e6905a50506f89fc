// Alt-T, "dial Telephone": the mailer's side of the dialer. The message is
// extracted as for showing it, and the modal flag is held until the
// extract file is gone: a new-mail re-read while the dialer waits for a key
// would write the same work file and redraw the list over the box.

#include <unistd.h>

#include <cerrno>

#include "mail/dialer/dial_from_message.h"
#include "mail/mailer.h"
#include "platform/serial/tty_device.h"

namespace pelk::mail {

namespace {

constexpr int kDialSlot = 1;

std::unique_ptr<serial::SerialPort> RealSerialPort() {
  return std::make_unique<serial::SerialPort>(std::make_unique<serial::TtyDevice>(),
                                              dos::ProcessEnvironment());
}

}  // namespace

void Mailer::DialTelephone() {
  if (config_.comport == 0 || index_.MessageCount() == 0) return;
  const bool was_modal = modal_;
  modal_ = true;
  (void)tk_.SaveScreen(kDialSlot);
  ExtractMessage();
  (void)tk_.RestoreScreen(kDialSlot);
  DialerSettings settings{.dial = config_.dial.str(), .comport = config_.comport,
                          .palette = palette(), .rows = rows()};
  std::unique_ptr<serial::SerialPort> port =
      hooks_.serial_port ? hooks_.serial_port() : RealSerialPort();
  (void)DialFromMessage(tk_, *port, ExtractPath().string(), settings);
  port.reset();
  (void)tk_.RestoreScreen(kDialSlot);
  (void)tk_.FreeScreen(kDialSlot);
  std::filesystem::path extract = ExtractPath();
  if (::unlink(extract.c_str()) != 0) Fail(errno, "Cannot erase", extract);
  modal_ = was_modal;
}

}  // namespace pelk::mail
