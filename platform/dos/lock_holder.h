#pragma once
// Who holds the lock a program gave up waiting for, for the one line it
// ends with. The system tells the process of a classic POSIX lock
// (F_GETLK); for an open-file-description lock (F_OFD_GETLK) and a flock
// it gives no process, so the open files of the processes we may look at
// (/proc/<pid>/fdinfo) are searched for the lock; where that finds nobody
// (another user's process, another machine over NFS) the line says so.

#include <sys/types.h>

#include <chrono>
#include <string>

namespace pelk::dos {

/// "process 4711 (mail)", or "another process (the system does not say
/// which)", for a lock on the open file `fd` (any byte, any kind) held
/// through another open than `fd` itself.
std::string LockHolderText(int fd);

/// "<path> is locked by <holder>; gave up after <n> seconds" (tenths
/// shown when there are any: "0.3 seconds").
std::string StuckLockLine(const std::string& path, int fd, std::chrono::milliseconds waited);

}  // namespace pelk::dos
