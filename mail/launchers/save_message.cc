#include "mail/launchers/save_message.h"

#include <unistd.h>


#include "mail/context/saved_file_text.h"
#include "mailbox/folder_append.h"
#include "platform/dos/paths.h"
#include "platform/netware/text_codec.h"
#include "platform/toolkit/input_field.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {

constexpr int kSlot = 1;
constexpr int kLabelCol = 3;
constexpr int kFieldCol = 13;
constexpr int kFieldLength = 50;
constexpr std::string_view kLabel = "Filename:";
constexpr std::string_view kHint = " Enter Filename, or just hit ENTER to cancel ";
constexpr std::string_view kFolderExtension = ".MSG";
// A folder another program keeps locked is looked at this often, 100 ms
// apart, before Save msg gives up: about as long as a mailbox is waited for.
constexpr int kBusyLooks = 100;

// The outcome of a save that did not happen, until a key.
void Tell(CommandContext& ctx, const std::string& text) {
  (void)screen::ReadKeyOnStatusRow(ctx.tk, ctx.palette, text);
}

// "Filename:" over the two rows above the bottom row; the name typed.
std::string AskName(CommandContext& ctx) {
  toolkit::Toolkit& tk = ctx.tk;
  const screen::ColorPair normal = ctx.palette.normal;
  tk.CursorOn();
  auto draw = [&] {
    tk.Fill(2, ctx.rows - 2, 79, ctx.rows - 1, normal.fg, normal.bg, ' ');
    tk.WriteAt(kLabelCol, ctx.rows - 2, normal.fg, normal.bg, kLabel);
    screen::ShowStatus(tk, ctx.palette, kHint);
  };
  draw();
  toolkit::RedrawOnResize follow(tk, [&] {
    ctx.rows = tk.Rows();
    draw();
  });
  toolkit::FieldResult field = toolkit::InputField(tk, kFieldCol, ctx.rows - 2, normal.fg, normal.bg,
                                                   ctx.config.savename.view(), kFieldLength);
  tk.CursorOff();
  return TrimBlanks(field.value);
}

// Waits one pause while the folder is busy; false once the bound is spent.
class BusyWait {
 public:
  BusyWait(CommandContext& ctx, const SaveTargets& targets) : ctx_(ctx), targets_(targets) {}
  bool operator()() {
    if (++looks_ > kBusyLooks) return false;
    if (looks_ == 1) {
      screen::ShowStatus(ctx_.tk, ctx_.palette, " Folder busy, waiting ... ");
      ctx_.tk.Present();
    }
    if (targets_.busy_pause) targets_.busy_pause();
    return true;
  }

 private:
  CommandContext& ctx_;
  const SaveTargets& targets_;
  int looks_ = 0;
};

// The folder's lock file: its name up to the first "." cut to eight
// characters, + ".LCK", beside it (as a mailer that opens it locks it).
std::filesystem::path FolderLockPath(const std::filesystem::path& folder) {
  std::string base = folder.filename().string();
  base = base.substr(0, base.find('.')).substr(0, 8);
  std::filesystem::path lock = folder.parent_path() / (base + ".LCK");
  auto resolved = dos::ResolvePath(lock.string());
  return resolved ? *resolved : lock;
}

// Appends the extracted message to `folder`; the outcome's text, empty
// when saved.
std::string Append(CommandContext& ctx, const SaveTargets& targets,
                   const std::filesystem::path& folder, const std::string& name) {
  FolderAppendOptions options{targets.envelope_line, {targets.extract_file, targets.mailbox},
                              BusyWait(ctx, targets)};
  FolderResult result = AppendToFolder(folder, FolderLockPath(folder), targets.extract_file, options);
  switch (result.outcome) {
    case FolderOutcome::kAppended: return "";
    case FolderOutcome::kBusy: return " " + NameInMessage(name) + " is in use by another program: not saved ";
    case FolderOutcome::kRefused: return " Not saved: " + NameInMessage(name) + " is the file the message is read from ";
    case FolderOutcome::kFailed: break;
  }
  return " Cannot save to " + NameInMessage(name) + ": " + SaveFailureReason(result.error) + " ";
}

// Extracts the message and appends it; the outcome's text.
std::string Save(CommandContext& ctx, const SaveTargets& targets, const std::string& name) {
  auto folder = dos::ResolvePath(netware::emu::Cp437ToUtf8(name));
  if (!folder) return " Cannot save to " + NameInMessage(name) + ": " + std::string(dos::ErrorText(folder.error())) + " ";
  if (!targets.extract()) return "";
  std::string outcome = Append(ctx, targets, *folder, name);
  ::unlink(targets.extract_file.c_str());
  return outcome;
}

}  // namespace

std::string FolderName(std::string_view typed) {
  std::string name(typed);
  if (name.find('.') == std::string::npos) name += kFolderExtension;
  return name;
}

void SaveMessage(CommandContext& ctx, const SaveTargets& targets) {
  if (ctx.message_count == 0) return;
  ModalScope modal(ctx);
  toolkit::Toolkit& tk = ctx.tk;
  (void)tk.SaveScreen(kSlot);
  EnterUserMailDirectory(ctx.config);
  const std::string typed = AskName(ctx);
  (void)tk.RestoreScreen(kSlot);
  if (!typed.empty()) {
    const std::string name = FolderName(typed);
    screen::ShowStatus(tk, ctx.palette, screen::kPleaseWait);
    tk.Present();
    const std::string outcome = Save(ctx, targets, name);
    if (!outcome.empty()) Tell(ctx, outcome);
    (void)tk.RestoreScreen(kSlot);
  }
  (void)tk.FreeScreen(kSlot);
}

}  // namespace pelk::mail
