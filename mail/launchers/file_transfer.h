#pragma once
// The file transfer utility: a small menu, then a new message whose queue
// job the transfer program (\SPOOL\transfer.EXE under the mail root) gets.

#include <cstdint>
#include <string>

#include "mail/context/command_context.h"

namespace pelk::mail {

/// The transfer program's DOS path: mail root + "\SPOOL\transfer.EXE".
std::string FileTransferProgram(const config::Configuration& config);

/// Its command line for the job text at `job_text` (a host path, quoted
/// when it must be): the path, then " /C /A /S" on a colour display or
/// " /B /A /S" otherwise.
std::string FileTransferTail(std::string_view job_text, bool colour_display);

/// The gateway line, the version at column 3 of row 3, the "File Transfer
/// Utility" box with Send a file, Receive a file and Return to Pelk. Send a
/// file composes a new message; when that composition queued a job, the
/// transfer program is started on the last job's text file. Nothing else
/// starts it: a composition discarded, or a job of an earlier one, never.
/// The caller saves and restores screen slot 1.
void FileTransfer(CommandContext& ctx);

}  // namespace pelk::mail
