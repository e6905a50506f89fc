#pragma once
// add-on, the add-on manager: the ten ADD-ON slots of the user's
// MAILER.CFG (program, description, parameters, colour switches, hot key).
// The mailer starts it with Alt-A and reads the file again when it ends.

#include "config/configuration.h"
#include "tools/setup/setup_form.h"
#include "tools/setup/setup_session.h"

namespace pelk::setup {

/// One slot's fields, and the slot as the fields say.
std::vector<FormField> SlotFields(const config::AddOnEntry& slot);
void ApplySlotFields(config::AddOnEntry& slot, const std::vector<FormField>& fields);

/// The slot list's line for slot `n` (1-10).
std::string SlotLine(int n, const config::AddOnEntry& slot);

/// The list of the ten slots: Enter edits the slot chosen in its form, F10
/// keeps every change, Esc leaves without them. True when the user kept
/// changes, which are then in `config`.
bool EditAddOns(toolkit::Toolkit& tk, const SetupOptions& options, config::Configuration& config);

}  // namespace pelk::setup
