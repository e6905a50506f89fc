// The pager's F8: saving a part of the message on the screen into a file
// of the user's. Two fields on the bottom row (the part's number, then the
// file name, the part's own name offered), a Y/N question before anything
// that stands at the name is replaced, and the outcome until a key.

#include <optional>
#include <string>

#include "mail/context/saved_file_text.h"
#include "mail/mailer.h"
#include "mail/mime/cp437_text.h"
#include "mail/reading/attachment_file.h"
#include "platform/console/cp437.h"
#include "platform/toolkit/key_codes.h"
#include "screen/read_line.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {

constexpr std::string_view kNumberPrompt = "Save attachment number:";
constexpr std::string_view kNamePrompt = "File name:";
constexpr int kPromptCol = 2;
constexpr int kNumberCol = 26;
constexpr int kNumberWidth = 5;
constexpr int kNumberMax = 4;
constexpr int kNameCol = 13;
constexpr int kNameWidth = 66;

// The code page text typed in a field, as a host file name.
std::string HostName(std::string_view cp437) {
  std::string out;
  for (char ch : cp437) {
    console::AppendUtf8(console::Cp437ToUnicode(static_cast<uint8_t>(ch)), &out);
  }
  return out;
}

class AttachmentDialog {
 public:
  AttachmentDialog(toolkit::Toolkit& tk, const screen::Palette& palette, int row,
                   const ShownMessage& shown, const std::filesystem::path& directory)
      : tk_(tk), palette_(palette), row_(row), shown_(shown), directory_(directory) {}

  void Run() {
    const mime::Attachment* part = AskPart();
    if (part == nullptr) return;
    std::string name = Ask(kNamePrompt, kNameCol, kNameWidth, screen::kReadLineLimit,
                           mime::ToCp437(mime::AttachmentFileName(*part)));
    if (name.empty()) return;
    std::filesystem::path path = HostName(name);
    if (path.is_relative()) path = directory_ / path;
    const bool replace = SomethingAt(path);
    if (replace && !Confirm(" " + NameInMessage(name) + " exists. Replace it (Y/N)? ")) return;
    int error = SaveAttachment(shown_.raw, part->number, path, replace);
    Tell(error == 0 ? " Saved " + NameInMessage(name) + ", " + mime::SizeText(part->size) + " "
                    : " Cannot save " + NameInMessage(name) + ": " + SaveFailureReason(error) + " ");
  }

 private:
  // The number typed, the first attachment listed offered; null for Esc,
  // an empty field or a number the message does not have (told).
  const mime::Attachment* AskPart() {
    const std::size_t first = shown_.parts.size() - shown_.listed;
    const int offered = shown_.listed > 0 ? shown_.parts[first].number : 1;
    std::string typed =
        Ask(kNumberPrompt, kNumberCol, kNumberWidth, kNumberMax, std::to_string(offered));
    if (typed.empty()) return nullptr;
    const mime::Attachment* part = nullptr;
    if (typed.find_first_not_of("0123456789") == std::string::npos) {
      part = shown_.Part(std::stoi(typed));
    }
    if (part == nullptr) Tell(" There is no attachment " + typed + " ");
    return part;
  }

  // A field on the bottom row after `prompt`; empty for Esc.
  std::string Ask(std::string_view prompt, int col, int width, int maximum, std::string text) {
    const screen::ColorPair status = palette_.status;
    const toolkit::Colors field = tk_.input_colors().field;
    auto draw = [&] {
      tk_.Fill(1, row_, 80, row_, status.fg, status.bg, ' ');
      tk_.WriteAt(kPromptCol, row_, status.fg, status.bg, prompt);
    };
    draw();
    toolkit::RedrawOnResize follow(tk_, [&] {
      row_ = tk_.Rows();
      draw();
    });
    tk_.CursorOn();
    int key = screen::ReadLine(tk_, col, row_, width, maximum, field.fg, field.bg, text);
    tk_.CursorOff();
    return key == toolkit::kEsc ? std::string() : TrimBlanks(text);
  }

  bool Confirm(const std::string& question) {
    const toolkit::KeyInput answer = screen::ReadKeyOnStatusRow(tk_, palette_, question);
    return answer.character && (answer.code == 'Y' || answer.code == 'y');
  }

  void Tell(const std::string& text) { (void)screen::ReadKeyOnStatusRow(tk_, palette_, text); }

  toolkit::Toolkit& tk_;
  const screen::Palette& palette_;
  int row_;  // the bottom row, of the size on show
  const ShownMessage& shown_;
  const std::filesystem::path& directory_;
};

}  // namespace

void Mailer::SaveAttachment() {
  toolkit::CoveredScreen before(tk_);
  AttachmentDialog(tk_, palette(), rows(), shown_, save_directory_).Run();
  before.PutBack();
}

}  // namespace pelk::mail
