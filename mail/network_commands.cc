// The mailer's side of the network screens: the broadcast poll of the idle
// work and the LAN status screen of the ? key, in the palette's colours,
// over the shell services and the station fetched at start-up.

#include "mail/mailer.h"
#include "netware/lan_status.h"

namespace pelk::mail {

namespace {

netware::NetworkColors NetworkColorsOf(const screen::Palette& p) {
  auto colors = [](screen::ColorPair c) { return toolkit::Colors{c.fg, c.bg}; };
  return {.box = colors(p.box),
          .box_line = colors(p.box_line),
          .title = {p.highlight.fg, p.box.bg},
          .status = colors(p.status)};
}

}  // namespace

void Mailer::set_network(netware::NetWareIdentity station, uint32_t mailer_semaphore) {
  station_ = std::move(station);
  mailer_semaphore_ = mailer_semaphore;
}

// A box cleared over the open main menu leaves the menu as it was: the
// list under it is redrawn when the menu closes. The box's key wait runs
// inside the main loop's, but the screen is the box's then: a resize must
// not draw the frame and list over it, only be measured once it is gone.
void Mailer::PollBroadcast() {
  const bool was_awaiting = awaiting_command_;
  awaiting_command_ = false;
  netware::BroadcastPoll poll{tk_, NetworkColorsOf(palette()), modal_,
                              [this] { return shell_.GetBroadcastMessage(); },
                              [this, was_awaiting] {
                                if (menu_open_) return;
                                if (was_awaiting && resized_) {
                                  FitToTerminal();
                                } else {
                                  DrawList();
                                }
                              }};
  broadcast_box_.PollBroadcast(poll);
  awaiting_command_ = was_awaiting;
}

void Mailer::ShowLanStatus() {
  const bool was_modal = modal_;
  modal_ = true;
  const netware::LanStatus status{
      .full_name = shell_.GetUserFullName(station_.login_name),
      .login_name = station_.login_name,
      .server_name = station_.server_name,
      .connection_number = station_.connection_number,
      .mail_directory = config_.mail_root + "\\MAIL\\" + station_.object_id_text,
      .node_address_text = station_.node_address_text,
      .login_time_text = station_.login_time_text};
  netware::ShowLanStatus(tk_, NetworkColorsOf(palette()), status,
                         [this] { return shell_.ExamineOpenCount(mailer_semaphore_); });
  modal_ = was_modal;
}

}  // namespace pelk::mail
