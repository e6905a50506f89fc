/*
 * Turns error codes into short texts and host errno values into DOS codes. ErrorText searches a
 * fixed table from the front. DosErrorFromErrno first gives errno values with a fixed DOS meaning
 * their code. Any other value gets a code chosen by the kind of call that failed.
 */
#include "platform/dos/result.h"

#include <cerrno>

namespace pelk::dos {
namespace {

struct CodeText {
  int code;
  std::string_view text;
};

// Codes missing from the table, kOk among them, fall through to "DOS error".
constexpr CodeText kCodeTexts[] = {
    {kInvalidFunction, "Invalid function"},
    {kFileNotFound, "File not found"},
    {kPathNotFound, "Path not found"},
    {kTooManyOpenFiles, "Too many open files"},
    {kAccessDenied, "File access denied"},
    {kInvalidHandle, "Invalid file handle"},
    {kNotEnoughMemory, "Not enough memory"},
    {kBadEnvironment, "Invalid environment"},
    {kBadFormat, "Invalid format"},
    {kInvalidDrive, "Invalid drive number"},
    {kNotSameDevice, "Cannot rename across drives"},
    {kNoMoreFiles, "No more files"},
    {kSharingViolation, "Sharing violation"},
    {kLockViolation, "Lock violation"},
    {kDiskRead, "Disk read error"},
    {kDiskWrite, "Disk write error"},
    {kFileNotAssigned, "File not assigned"},
    {kFileNotOpen, "File not open"},
    {kFileNotOpenForInput, "File not open for input"},
    {kFileNotOpenForOutput, "File not open for output"},
};

}  // namespace

std::string_view ErrorText(int code) {
  for (const CodeText& entry : kCodeTexts) {
    if (entry.code == code) return entry.text;
  }
  return "DOS error";
}

int DosErrorFromErrno(int err, ErrnoContext context) {
  switch (err) {
    case 0:
      return kOk;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return kAccessDenied;
    case EBADF:
      // A bad descriptor while opening is an invalid handle. During a read or write the file
      // counts as not open.
      return context == ErrnoContext::kOpening ? kInvalidHandle : kFileNotOpen;
    case ENOMEM:
    case EAGAIN:
      return kNotEnoughMemory;
    case E2BIG:
      return kBadEnvironment;
    case ENOEXEC:
      return kBadFormat;
    case EXDEV:
      return kNotSameDevice;
    default:
      break;
  }
  // Example: ENOSPC is not in the first switch, so it gives 101 when writing, 100 when reading and
  // 5 when opening.
  switch (context) {
    case ErrnoContext::kReading:
      return kDiskRead;
    case ErrnoContext::kWriting:
      return kDiskWrite;
    case ErrnoContext::kOpening:
      // A full disk or quota while creating a name: DOS says access denied.
      return kAccessDenied;
  }
  // Reached only for a context value outside the three enumerators.
  return kAccessDenied;
}

}  // namespace pelk::dos
