#pragma once
// "Sending message #" + the job number on the second-to-last screen row,
// ending at column 77, while a job is written.

#include <cstdint>
#include <string>


namespace pelk::queue {

inline constexpr int kSendingNoticeLastColumn = 77;

std::string SendingNoticeText(int16_t n);
/// The column the notice starts at so that it ends at column 77.
int SendingNoticeColumn(int16_t n);
/// The notice goes on the second-to-last row of a screen of `rows` rows.
inline int SendingNoticeRow(int rows) { return rows - 1; }

}  // namespace pelk::queue
