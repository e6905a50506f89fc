#pragma once
// Alt-S, Save msg: the current message, envelope line and all, appended to
// a folder file of the user's (NOTES becomes NOTES.MSG in the mail
// directory), which the mail-file picker can open later as a mailbox.

#include <filesystem>
#include <functional>
#include <string>

#include "mail/context/command_context.h"

namespace pelk::mail {

/// What Save msg needs of the mailer beyond the command context.
struct SaveTargets {
  /// Copies the current message as it stands, envelope line kept, into the
  /// extract file; false when there is no message.
  std::function<bool()> extract;
  /// Host paths of the extract file and of the open mailbox: neither may
  /// be the folder.
  std::filesystem::path extract_file;
  std::filesystem::path mailbox;
  /// "From " + USER + "@" + HOST + date and time, for a message that has
  /// no envelope line of its own.
  std::string envelope_line;
  /// Between two looks at a folder another program has locked (a short
  /// sleep); tests leave it empty.
  std::function<void()> busy_pause;
};

/// The name typed made a file name: ".MSG" appended when it holds no ".".
std::string FolderName(std::string_view typed);

/// Asks for the file name ("Filename:", SAVENAME offered; Esc keeps the
/// offered name, an empty name cancels) and appends the current message to
/// it under the folder's lock file, then removes the extract file. Holds
/// the modal flag for the whole command, so a new-mail re-read cannot make
/// another message current meanwhile. A name that cannot be used (bad
/// path, a link, the extract file or the open mailbox, a folder kept busy)
/// is told on the bottom row until a key; nothing is saved then. Nothing
/// happens when the mailbox is empty.
void SaveMessage(CommandContext& ctx, const SaveTargets& targets);

}  // namespace pelk::mail
