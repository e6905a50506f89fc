#pragma once
// The telephone dialer ("dial Telephone"): a box over the screen offers the
// telephone numbers of an extracted message one by one; the one the user
// takes is dialled through a Hayes-type modem on the serial port.

#include <string>
#include <string_view>

#include "platform/serial/serial_port.h"
#include "platform/toolkit/toolkit.h"
#include "screen/palette.h"

namespace pelk::mail {

/// What the dialer needs of the configuration and the screen.
struct DialerSettings {
  std::string dial = "ATDP";  ///< DIAL: the text sent before the number
  int comport = 0;            ///< COMPORT: 0 no modem, 2 COM2, else COM1
  screen::Palette palette = screen::kColorPalette;
  int rows = 25;  ///< the screen's rows: the box stands lower on 43 and 50
};

/// How a run of the dialer ended.
enum class DialOutcome {
  kNoModem,       ///< COMPORT 0: nothing was shown
  kEndOfMessage,  ///< every number was passed over (or there was none)
  kQuit,          ///< the user quit the search
  kDialled,       ///< a number was dialled and the line hung up again
  kPortFailed,    ///< the port could not be opened; the box said so
  kSendFailed,    ///< the port did not take the dial command; the box said so
};

/// Offers the numbers of the extracted message at `extract_path` (a DOS or
/// host path) in the dialer's box and dials the one chosen through `port`,
/// which it opens at 1200 bit/s, 8N1, and closes (hanging up) before it
/// returns. Keys are read through `tk`, whose idle procedure runs while it
/// waits. The box is left on the screen for the caller to restore. A file
/// that cannot be read ends the program with the run-time error.
DialOutcome DialFromMessage(toolkit::Toolkit& tk, serial::SerialPort& port,
                            std::string_view extract_path, const DialerSettings& settings);

}  // namespace pelk::mail
