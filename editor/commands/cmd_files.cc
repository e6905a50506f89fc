// File commands: saving, leaving files, the global commands, switching
// files, KillFile and ChangeFilename.

#include <sys/stat.h>
#include <unistd.h>

#include "editor/screen/editor.h"

namespace pelk::editor {

namespace {
// The longest name ChangeFilename accepts.
constexpr int kNameMax = 99;
}  // namespace

bool Editor::SaveFileCmd() {
  bool ok = model_.SaveFile();
  redraw_all_ = true;
  return ok;
}

// Exit (close = true after a successful answer) and Quit share this: it
// decides whether the current file may be left.
bool Editor::LeaveFile(bool save_question) {
  // The cursor line is committed first so that an uncommitted edit shows in modified. Quit leaves
  // only on Yes to losing changes. For Exit, Escape stays and a failed save stays.
  model_.CommitLine();
  if (!Cur().modified) return true;
  ShowFileAskedAbout();
  if (!save_question) return AskYesNo("Lose changes?") == Answer::kYes;
  switch (AskYesNo("Save changes?")) {
    case Answer::kYes: return model_.SaveFile();
    case Answer::kNo: return true;
    case Answer::kEscape: return false;
  }
  return false;
}

bool Editor::QuitCmd() {
  if (!LeaveFile(false)) return false;
  CloseCurrentFile();
  return true;
}

bool Editor::ExitCmd() {
  if (!LeaveFile(true)) return false;
  CloseCurrentFile();
  return true;
}

bool Editor::FileCmd() {
  if (!model_.SaveFile()) return false;
  CloseCurrentFile();
  return true;
}

bool Editor::QuitNoSave() {
  CloseCurrentFile();
  return true;
}

// PromptAfterLastFile is off during ExitCmd and restored afterwards. If a file really closed, the
// user is asked for another file to edit.
bool Editor::ExitEdit() {
  bool saved = config_.PromptAfterLastFile;
  config_.PromptAfterLastFile = false;
  int files = model_.FileCount();
  bool left = ExitCmd();
  config_.PromptAfterLastFile = saved;
  if (left && model_.FileCount() < files) AskFileToEdit();
  return left;
}

namespace {
bool AnyModified(TextModel& model) {
  model.CommitLine();
  // Only file buffers count.
  for (TextBuffer* b : model.Records()) {
    if (b->IsFile() && b->modified) return true;
  }
  return false;
}
}  // namespace

bool Editor::GlobalExit() {
  if (!AnyModified(model_)) {
    quit_ = true;
    return true;
  }
  model_.set_global_quit(true);
  // The loop stops when no files remain or a file refuses to be left; success means every file
  // closed.
  while (model_.FileCount() > 0 && ExitCmd()) {
  }
  model_.set_global_quit(false);
  return model_.FileCount() == 0;
}

bool Editor::GlobalQuit() {
  if (!AnyModified(model_)) {
    quit_ = true;
    return true;
  }
  model_.set_global_quit(true);
  while (model_.FileCount() > 0 && QuitCmd()) {
  }
  model_.set_global_quit(false);
  return model_.FileCount() == 0;
}

bool Editor::GlobalFile() {
  model_.set_global_quit(true);
  // Unmodified files close without saving, and a failed save stops the loop with that file open.
  while (model_.FileCount() > 0) {
    if (Cur().modified && !model_.SaveFile()) break;
    CloseCurrentFile();
  }
  model_.set_global_quit(false);
  return model_.FileCount() == 0;
}

bool Editor::GlobalSave() {
  model_.CommitLine();
  // Each modified file is saved from its own buffer, then the previous one is made current again.
  // The first failure stops, and later files stay unsaved.
  for (TextBuffer* b : model_.Records()) {
    if (!b->IsFile() || !b->modified) continue;
    TextBuffer* here = model_.current();
    model_.SwitchTo(b->id);
    bool ok = model_.SaveFile();
    model_.SwitchTo(here->id);
    if (!ok) return false;
  }
  redraw_all_ = true;
  return true;
}

bool Editor::KillFile() {
  // Only the disk file is deleted; the buffer stays, marked modified, so leaving it asks about the
  // text.
  if (unlink(Cur().name.c_str()) != 0) return false;
  ShowMessage("Current file erased.");
  Cur().modified = true;
  return true;
}

bool Editor::NextFile() {
  SaveWindowState();
  if (!model_.NextFileBuffer()) return false;
  ShowInWindow(model_.current());
  return true;
}

bool Editor::PrevFile() {
  SaveWindowState();
  if (!model_.PrevFileBuffer()) return false;
  ShowInWindow(model_.current());
  return true;
}

bool Editor::EditFile() {
  SaveWindowState();
  bool opened = AskFileToEdit();
  redraw_all_ = true;
  return opened;
}

bool Editor::ChangeFilename() {
  for (;;) {
    std::optional<std::string> answer = Prompt("New filename:", Cur().name, kNameMax);
    if (!answer || answer->empty()) return false;
    bool ok = false;
    std::string path = ResolveName(*answer, &ok);
    if (!ok) {
      ShowError(msg::kErrorOpening);
      continue;
    }
    uint16_t other = model_.FindBuffer(path);
    // A name held by another buffer is refused. Overlaying a different existing file needs a Yes.
    // The renamed buffer is writable and marked modified so that it gets saved.
    if (other != 0 && other != Cur().id) {
      ShowError("Filename already used.");
      continue;
    }
    struct stat st;
    if (path != Cur().name && stat(path.c_str(), &st) == 0 && AskYesNo("Overlay existing file?") != Answer::kYes) {
      return false;
    }
    Cur().name = path;
    model_.DeriveFileSettings(Cur());
    Cur().modified = true;
    Cur().read_only = false;
    redraw_all_ = true;
    return true;
  }
}

}  // namespace pelk::editor
