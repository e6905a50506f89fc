#pragma once
// The run-time library's fatal I/O error: the end of a program that does not
// handle an error on its own files.

#include <functional>
#include <string>
#include <string_view>

namespace pelk::dos {

/// Runs the registered cleanups, last registered first (the terminal
/// backend registers the restoring of the terminal), then prints
/// "Runtime error <code>: <what> <path>" on stderr and exits with `code`.
/// An empty `path` leaves out the blank before it. A cleanup that ends in a
/// run-time error of its own runs the remaining cleanups, never itself again.
[[noreturn]] void RuntimeError(int code, std::string_view what, std::string_view path);

/// The form a path takes in a run-time error: a DOS path, or a host path
/// with DOS separators in it ("/srv/pelk\MAIL\1A"), becomes the host path
/// it stands for with "/" only, as far as it exists in the case found on
/// disk and then as written ("/srv/pelk/MAIL/1A"). A bare name and a path
/// on a drive that is not mapped stay as they are.
std::string MessagePath(std::string_view path);

/// RuntimeError with the text of the code (ErrorText) as `what`.
[[noreturn]] void RuntimeError(int code, std::string_view path);

/// For a program that cannot go on and says why in words of its own: runs
/// the cleanups as RuntimeError does, prints "<program>: <line>" on stderr
/// (the program's name as it was started) and exits with `code`.
[[noreturn]] void EndWithLine(int code, std::string_view line);

using CleanupId = int;
/// Registers a cleanup for RuntimeError; the id removes it again.
CleanupId AddRuntimeCleanup(std::function<void()> cleanup);
void RemoveRuntimeCleanup(CleanupId id);
/// Forgets every cleanup (tests).
void ResetRuntimeCleanups();

/// Runs the cleanups now, last registered first, and forgets them: for a
/// program that ends another way (a fatal signal) and must restore too.
void RunRuntimeCleanups();

}  // namespace pelk::dos
