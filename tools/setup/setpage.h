#pragma once
// setpage, the configuration page: the common keys of the user's
// MAILER.CFG in one form. The mailer starts it with F5 and reads the file
// again when it ends.

#include <vector>

#include "config/configuration.h"
#include "tools/setup/setup_form.h"
#include "tools/setup/setup_session.h"

namespace pelk::setup {

/// The form's fields for the values in `config`.
std::vector<FormField> PageFields(const config::Configuration& config);

/// Puts the fields' values into `config` as MAILER.CFG lines of their keys
/// would (so a value reads back from the file as it was typed).
void ApplyPageFields(config::Configuration& config, const std::vector<FormField>& fields);

/// The form over the screen; true when the user kept changes (F10), which
/// are then in `config`.
bool EditPage(toolkit::Toolkit& tk, const SetupOptions& options, config::Configuration& config);

}  // namespace pelk::setup
