#pragma once
// Drawing broadcast's screens over the shared form window: the banner
// with the sender, the window with its title and rules, the help texts,
// the values once typed, and the box shown when there is no MAILER.CFG.

#include <string_view>

#include "broadcast/broadcast_layout.h"
#include "platform/toolkit/toolkit.h"
#include "screen/form_window.h"

namespace pelk::broadcast {

class BroadcastScreen : public screen::FormWindow {
 public:
  /// `color_mode` picks the palette; T follows the toolkit's row count.
  BroadcastScreen(toolkit::Toolkit& tk, bool color_mode) : FormWindow(tk, color_mode) {}

  /// " Reading Configuration... " centred on the message row.
  void ShowReadingConfiguration();
  /// The banner with "Broadcast", USER at column 3 and HOST ending at
  /// column 78 of row 2; the shadow when the configuration's colour flag is
  /// "Y".
  void DrawBanner(bool color_flag, std::string_view user, std::string_view host);
  /// The window: frame, title, maker and stamp, the two rules, and the
  /// three labels; the cursor hidden.
  void DrawWindow();
  /// A help text in the data colours.
  void ShowHelp(const HelpText& help);
  /// A value once typed: at column 20 of row T+`below` in the data
  /// colours, padded or cut to 50 characters.
  void ShowValue(int below, std::string_view value);
  /// Blanks rows T+`from` to T+`to` over columns 9 to 72.
  void BlankRows(int from, int to);
  /// `text` at column 10 of row T+`below` in the data colours, cut so that
  /// it stays inside the window.
  void ShowLine(int below, std::string_view text);
  /// `text` centred on row T+`below` in the data colours.
  void ShowCentered(int below, std::string_view text);
  /// " Please Wait " centred on the message row in the input colours.
  void ShowPleaseWait();
  /// The clock: cyan on blue when the colour flag is "Y", light grey on
  /// black otherwise, whatever the palette.
  void DrawClock(bool color_flag);
};

/// The box that tells a user without MAILER.CFG what to do; waits for
/// Enter.
void ShowMissingConfiguration(toolkit::Toolkit& tk);

}  // namespace pelk::broadcast
