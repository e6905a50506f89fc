#pragma once
// DOS error codes and the result types every platform call returns. The
// platform reports, the program decides: nothing here prints or exits.

#include <cassert>
#include <optional>
#include <string_view>
#include <utility>

namespace pelk::dos {

// DOS function error codes (INT 21h).
inline constexpr int kOk = 0;
inline constexpr int kInvalidFunction = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kBadEnvironment = 10;
inline constexpr int kBadFormat = 11;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kSharingViolation = 32;
inline constexpr int kLockViolation = 33;

// Run-time library I/O error codes (the codes of "Runtime error <code>").
inline constexpr int kDiskRead = 100;
inline constexpr int kDiskWrite = 101;
inline constexpr int kFileNotAssigned = 102;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kFileNotOpenForInput = 104;
inline constexpr int kFileNotOpenForOutput = 105;

/// A short English text for a code ("File not found"), for messages and
/// run-time errors. Unknown codes give "DOS error".
std::string_view ErrorText(int code);

/// Success, or a DOS / run-time error code.
class [[nodiscard]] Status {
 public:
  /// Success.
  constexpr Status() = default;
  /// `code` 0 is success, anything else an error.
  constexpr explicit Status(int code) : code_(code) {}
  static constexpr Status Ok() { return Status(); }

  constexpr bool ok() const { return code_ == kOk; }
  constexpr explicit operator bool() const { return ok(); }
  /// The error code; 0 when ok.
  constexpr int error() const { return code_; }

  friend constexpr bool operator==(Status, Status) = default;

 private:
  int code_ = kOk;
};

/// A value or a DOS error code. Building one from an ok Status is a bug.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  Result(Status status) : code_(status.error()) { assert(!status.ok()); }  // NOLINT

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  /// The error code; 0 when ok.
  int error() const { return code_; }
  Status status() const { return Status(code_); }

  /// The value; asking for it after a failure ends the program
  /// (std::bad_optional_access), never reads garbage.
  T& value() & { return value_.value(); }
  const T& value() const& { return value_.value(); }
  T&& value() && { return std::move(value_.value()); }
  T value_or(T fallback) const& { return ok() ? *value_ : std::move(fallback); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::optional<T> value_;
  int code_ = kOk;
};

/// Shorthand for an error result: `return Fail(kPathNotFound);`.
constexpr Status Fail(int code) { return Status(code); }

/// The DOS code for a host errno value. `context` selects the run-time
/// codes a failed transfer reports (kDiskRead or kDiskWrite for I/O and a
/// full disk); opening, naming and directory calls pass `kOpening`.
enum class ErrnoContext { kOpening, kReading, kWriting };
int DosErrorFromErrno(int err, ErrnoContext context = ErrnoContext::kOpening);

}  // namespace pelk::dos
