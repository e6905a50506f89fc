// The / key and the right button: the main menu over the list, with no
// new-mail re-read while it is open; Alt-C: the credits window; and the
// start of an add-on the menu chose.

#include "mail/compose_commands.h"
#include "mail/launchers/outside_programs.h"
#include "mail/mailer.h"
#include "mail/menu/credits.h"
#include "mail/menu/main_menu.h"

namespace pelk::mail {

void Mailer::OpenMainMenu() {
  updates_allowed_ = false;
  menu_open_ = true;
  toolkit::RedrawOnResize frame = FrameUnder();
  MenuOutcome outcome = RunMainMenu(MenuContext{tk_, config_, env_, ColorDisplay()});
  menu_open_ = false;
  updates_allowed_ = true;
  key_ = outcome.key;
  if (outcome.redraw_all) redraw_all_ = true;
  if (outcome.add_on_slot > 0) StartAddOn(outcome.add_on_slot);
}

void Mailer::ShowCreditsWindow() {
  const bool was_modal = modal_;
  modal_ = true;
  ShowCredits(tk_, palette());
  modal_ = was_modal;
}

// The menu hands on the slot chosen rather than its hot key, which another
// slot may share or which may be none at all.
void Mailer::StartAddOn(int slot) {
  CommandContext ctx = MakeCommandContext(*this, tk_);
  RunAddOn(ctx, slot);
}

}  // namespace pelk::mail
