#pragma once
// What composing, replying and printing use of the mailer: its screen, its
// configuration and a few of its operations. The main loop builds one for
// each command; tests build one over a headless console.

#include <cstdint>
#include <functional>
#include <string>

#include "config/configuration.h"
#include "platform/dos/paths.h"
#include "platform/toolkit/toolkit.h"
#include "screen/palette.h"

namespace pelk::mail {

struct CommandContext {
  toolkit::Toolkit& tk;
  config::Configuration& config;
  const screen::Palette& palette;
  int rows = 25;
  /// The mailer's idle procedure (clock; new mail and network messages
  /// only while the modal flag is clear).
  std::function<void()> idle;
  /// Reads and sets the modal flag.
  std::function<bool()> modal;
  std::function<void(bool)> set_modal;
  /// Messages in the mailbox now.
  int message_count = 0;
  /// Copies the current message into the extract file (filtered) and
  /// leaves the reply address; false when there is no message.
  std::function<bool()> extract_message;
  /// The reply address the last extraction left.
  std::function<std::string()> reply_address;
  /// The index's subject of the current message.
  std::string current_subject;
  /// The bindery's full name of a login name, for the To: block.
  std::function<std::string(std::string_view)> full_name;
  /// Where printer targets and COMSPEC are looked up.
  dos::EnvLookup env;
  /// Between two readings of a printer's status: a short sleep; tests
  /// leave it empty.
  std::function<void()> printer_pause;
  /// Told the number of every queue job the command writes (the file
  /// transfer wants the job of its own composition); may be empty.
  std::function<void(int16_t)> job_queued;
};

/// The modal flag set for a scope and put back as it was afterwards, so a
/// dialog inside a composition does not clear the composition's flag.
class ModalScope {
 public:
  explicit ModalScope(CommandContext& ctx) : ctx_(ctx) {
    was_ = ctx_.modal ? ctx_.modal() : false;
    if (ctx_.set_modal) ctx_.set_modal(true);
  }
  ~ModalScope() {
    if (ctx_.set_modal) ctx_.set_modal(was_);
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  CommandContext& ctx_;
  bool was_ = false;
};

/// A file of the user's mail directory by its DOS path: mail root +
/// MAILFILE + "\" + USER cut to eight characters + `extension`.
std::string UserMailFile(const config::Configuration& config, std::string_view extension);

/// Makes the user's mail directory current; a failure ends the program
/// with the run-time error.
void EnterUserMailDirectory(const config::Configuration& config);

}  // namespace pelk::mail
