// F7: another mail file of the mail directory as the mailbox, chosen in
// the mail-file picker, or " No Mail Files " when there is none.

#include "mail/mailer.h"
#include "mail/picker/mail_file_list.h"
#include "mail/picker/mail_file_picker.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {
constexpr int kNoFilesRow = 13;
constexpr std::string_view kNoMailFiles = " No Mail Files ";
}  // namespace

std::string Mailer::PickAnotherMailFile() {
  const bool was_modal = modal_;
  modal_ = true;
  config_.dirmask = "*.MSG";
  const std::string directory = MailDirectory() + "\\";
  const std::string mask = directory + config_.dirmask.str();
  std::string chosen;
  if (ReadMailFiles(mask).empty()) {
    tk_.WriteCentered(kNoFilesRow, palette().box.fg, palette().box.bg, kNoMailFiles);
    screen::WaitForEnter(tk_, palette());
  } else {
    // The taller box needs the taller screen EGAMODE asked for.
    const int top = config_.egamode == "Y" && rows() > 25 ? kPickerTallTop : kPickerTop;
    PickOutcome picked = PickMailFile(tk_, mask, top);
    if (picked.result == kPickChosen) chosen = picked.path;
    if (chosen.starts_with(directory)) chosen.erase(0, directory.size());
  }
  modal_ = was_modal;
  return chosen;
}

}  // namespace pelk::mail
