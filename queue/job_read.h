#pragma once
// Reading the files a user leaves in their own mail directory from a
// program that may hold more rights than that user (the delivery agent can
// enter every mail directory). A symbolic link planted under a job's name
// would hand it another user's file to read, and a FIFO would stall it for
// good, so only a plain file is read, opened without following a link.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/result.h"

namespace pelk::queue {

/// Every line of the plain file at `path`, as a DOS text file reads: LF
/// ends a line, a CR before it is dropped, a run of Ctrl-Z bytes at the end
/// ends the file (a Ctrl-Z that anything else follows is a character); no
/// line is cut. kFileNotFound when missing; kAccessDenied for a symbolic link, a
/// directory, a FIFO or any other file that is not a plain one.
dos::Result<std::vector<std::string>> ReadPlainFileLines(const std::filesystem::path& path);

/// Everything `fd` gives until its end; kDiskRead when a read fails.
dos::Result<std::string> ReadEverything(int fd);

/// Lines of a DOS text file's bytes, split as ReadPlainFileLines does.
std::vector<std::string> SplitDosLines(std::string_view bytes);

}  // namespace pelk::queue
