/*
 * Builds the sending notice and the column it must start at to end at kSendingNoticeLastColumn.
 */
#include "queue/sending_notice.h"

#include "queue/job_number.h"

namespace pelk::queue {

std::string SendingNoticeText(int16_t n) { return "Sending message #" + JobNumberText(n); }

int SendingNoticeColumn(int16_t n) {
  // For example, job 1 gives 18 characters, so the notice starts at 77 - 18 + 1 = 60.
  return kSendingNoticeLastColumn - static_cast<int>(SendingNoticeText(n).size()) + 1;
}

}  // namespace pelk::queue
