#pragma once
// The workstation clock: host local time, set only within the process.

#include <chrono>
#include <cstdint>

namespace pelk::dos {

struct DateTime {
  int year = 1980;
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int weekday = 2;  // 0 Sunday .. 6 Saturday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

/// 0 Sunday .. 6 Saturday for a date of the Gregorian calendar.
int Weekday(int year, int month, int day);

class Clock {
 public:
  virtual ~Clock() = default;
  /// The date and time of the workstation.
  virtual DateTime Now() = 0;
  /// Sets the time of day (DOS function 2Dh); the date stays.
  virtual void SetTime(int hour, int minute, int second, int hundredths) = 0;
  /// Sets the date (DOS function 2Bh); the time of day stays.
  virtual void SetDate(int year, int month, int day) = 0;
};

/// Host local time plus an offset that setting the clock changes. The host
/// clock itself is never touched.
class SystemClock : public Clock {
 public:
  DateTime Now() override;
  void SetTime(int hour, int minute, int second, int hundredths) override;
  void SetDate(int year, int month, int day) override;
  std::chrono::milliseconds offset() const { return offset_; }
  void ResetOffset() { offset_ = {}; }

 private:
  void SetTo(const DateTime& wanted);
  std::chrono::milliseconds offset_{0};
};

/// A clock that stands still until told otherwise (tests).
class FakeClock : public Clock {
 public:
  explicit FakeClock(DateTime start = {});
  DateTime Now() override;
  void SetTime(int hour, int minute, int second, int hundredths) override;
  void SetDate(int year, int month, int day) override;
  /// Moves the clock on; days, months and years roll over.
  void Advance(std::chrono::milliseconds by);
  void Set(const DateTime& when);

 private:
  std::int64_t ms_ = 0;  // milliseconds since 1970-01-01 00:00 of local time
};

/// The process-wide clock (a SystemClock unless replaced).
Clock& CurrentClock();
/// Replaces the process-wide clock (tests); nullptr puts the system one
/// back. The caller keeps ownership.
void SetCurrentClock(Clock* clock);

}  // namespace pelk::dos
