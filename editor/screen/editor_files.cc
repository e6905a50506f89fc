// The command line, opening files ("File to edit:", wildcards, default
// extensions) and closing them.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>

#include "editor/screen/command_words.h"
#include "editor/screen/editor.h"
#include "platform/dos/find.h"
#include "platform/dos/paths.h"

namespace pelk::editor {

namespace {

constexpr int kNameMax = 99;
constexpr std::string_view kFileToEdit = "File to edit:";

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Read-only as DOS sees it (no write bit at all), or a file this user may
// not write: the save's rename would otherwise replace it behind its owner.
bool IsReadOnly(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return true;
  return access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

// Splits on single spaces only, with runs of blanks collapsing, so "a  b " gives {"a", "b"}; an
// empty or all-blank text gives an empty vector.
std::vector<std::string> SplitBlanks(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

// On failure `*ok` is false and the result is an empty string. On success ".." and "." parts are
// folded away lexically, so "dir/../x.txt" becomes "x.txt".
std::string Editor::ResolveName(const std::string& name, bool* ok) {
  dos::Result<std::filesystem::path> path = dos::ResolvePath(name);
  *ok = path.ok();
  return path.ok() ? path->lexically_normal().string() : std::string();
}

// Options are tokens that IsOptionWord accepts, told apart by their second character in either
// case: N sets the line to go to, L and E load macros. Every other token is a file spec.
void Editor::HandleCommandLine(const std::vector<std::string>& args) {
  LineNo goto_line = 0;
  std::string answer;
  std::vector<std::string> specs;
  for (const std::string& token : args) {
    bool option = IsOptionWord(token);
    char letter = option ? static_cast<char>(std::toupper(static_cast<unsigned char>(token[1]))) : 0;
    if (letter == 'N') {
      goto_line = LineOptionNumber(std::string_view(token).substr(2));
    } else if (letter == 'L' || letter == 'E') {
      LoadMacroOption(letter, token.substr(2));
    } else {
      specs.push_back(token);
      // The file specs are joined with blanks into the default answer of "File to edit:". A token
      // that would take the answer past kNameMax is left out, but a shorter one after it may still
      // be added.
      if (answer.size() + token.size() + 1 <= kNameMax) answer += (answer.empty() ? "" : " ") + token;
    }
  }
  last_edit_answer_ = answer;
  // Reset so that the first buffer opened by any spec becomes the one shown.
  first_opened_ = 0;
  for (const std::string& spec : specs) EditFileSpec(spec, true);
  // No spec opened anything, or there were none, so the user is asked for a name instead.
  if (model_.FileCount() == 0) {
    AskFileToEdit();
    return;
  }
  if (first_opened_) model_.SwitchTo(first_opened_);
  ShowInWindow(model_.current());
  // A goto_line of 0 means no N option was given.
  if (goto_line > 0) {
    GoToLine(goto_line);
    // The middle of the whole window, its status line counted.
    Cur().win_row = std::max(1, windows_[cur_win_].Height() / 2);
    FixCursor();
  }
}

// Makes the window show the model's current buffer and loads it on the
// first visit.
void Editor::ShowInWindow(TextBuffer* buffer) {
  if (!buffer) return;
  if (buffer != model_.current()) model_.SwitchTo(buffer->id);
  windows_[cur_win_].buffer = buffer;
  VisitCurrent();
  redraw_all_ = true;
}

void Editor::VisitCurrent() {
  if (model_.current() && Cur().IsFile() && !Cur().loaded) model_.EnsureLoaded();
}

bool Editor::OpenExisting(const std::string& path) {
  uint16_t id = model_.OpenBuffer(path, BufferKind::kFile);
  if (id == 0) return false;
  TextBuffer& b = Cur();
  // The read-only flag is taken from the disk only while the buffer is not loaded yet, so a buffer
  // opened again keeps its flag.
  if (!b.loaded) b.read_only = IsReadOnly(path);
  if (!first_opened_) first_opened_ = id;
  return true;
}

bool Editor::EditFileSpec(const std::string& spec, bool from_command_line) {
  bool ok = false;
  std::string path = ResolveName(spec, &ok);
  if (!ok) {
    ShowError(msg::kErrorOpening);
    return false;
  }
  bool load_all = from_command_line ? config_.LoadAllWildcardsCmdLine : config_.LoadAllWildcardsPrompt;
  if (IsDirectory(path) || (HasWildcards(spec) && !load_all)) {
    std::string pattern = IsDirectory(path) ? path + "/*.*" : path;
    std::string picked = PickFile(pattern);
    return !picked.empty() && OpenExisting(picked);
  }
  if (HasWildcards(spec)) {
    dos::Result<std::vector<dos::FindEntry>> found = dos::FindAll(path, dos::kAttrReadOnly | dos::kAttrArchive);
    bool any = false;
    std::string dir = std::filesystem::path(path).parent_path().string();
    if (found.ok()) {
      for (const dos::FindEntry& entry : *found) {
        if (entry.attributes & dos::kAttrDirectory) continue;
        // OpenExisting comes first in the `||` so that every match is opened, not only those up to
        // the first success.
        any = OpenExisting(dir + "/" + entry.name) || any;
      }
    }
    if (!any) ShowError("File not found.");
    return any;
  }
  if (IsFile(path)) return OpenExisting(path);
  if (FileExtension(path).empty()) {
    for (const std::string& ext : config_.DefaultExtensions) {
      // The extension is appended to the spec as typed, not to the resolved path; "notes" with
      // ".txt" tries "notes.txt".
      std::string candidate = ResolveName(spec + ext, &ok);
      if (ok && IsFile(candidate)) return OpenExisting(candidate);
    }
  }
  // A new file: make sure the name can be created before taking it.
  if (model_.FindBuffer(path) == 0) {
    // O_EXCL fails when the name already exists. The probe also fails when the name cannot be
    // created, and that failure is reported now rather than at save. The probe file is unlinked at
    // once, so nothing is left on disk until the first save.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      ShowError(msg::kErrorOpening);
      return false;
    }
    close(fd);
    unlink(path.c_str());
  }
  uint16_t id = model_.OpenBuffer(path, BufferKind::kFile);
  if (id == 0) return false;
  if (!Cur().loaded) Cur().new_file = true;
  if (!first_opened_) first_opened_ = id;
  return true;
}

// Asks again after each answer that opens nothing. Only a cancelled prompt returns false. Each
// answer becomes the default of the next question.
bool Editor::AskFileToEdit() {
  for (;;) {
    std::optional<std::string> answer = Prompt(kFileToEdit, last_edit_answer_, kNameMax);
    if (!answer) return false;
    last_edit_answer_ = *answer;
    bool opened = false;
    first_opened_ = 0;
    for (const std::string& spec : SplitBlanks(*answer)) opened = EditFileSpec(spec, false) || opened;
    if (opened) {
      if (first_opened_) model_.SwitchTo(first_opened_);
      if (windows_[cur_win_].buffer != model_.current()) {
        // The window shows the newly opened file from its start.
        Cur().win_row = 1;
      }
      ShowInWindow(model_.current());
      return true;
    }
  }
}

void Editor::CloseCurrentFile() {
  // The zoomed window may be the one that goes: the others get their rows
  // back first.
  if (zoomed_) ZoomWindow();
  // The name is copied because the buffer is gone after CloseBuffer.
  TextBuffer* closing = model_.current();
  std::string closing_name = closing->name;
  ShowMessage("Quitting " + closing_name);
  if (model_.FileCount() == 1) {
    SaveWindowState();
    Layout();
  }
  TextBuffer* replacement = nullptr;
  // Walks the buffer ring backwards from the closing buffer to the nearest file buffer. The
  // replacement is null when the closing buffer is the only file.
  for (TextBuffer* b = closing->prev; b != closing; b = b->prev) {
    if (b->IsFile()) {
      replacement = b;
      break;
    }
  }
  bool close_windows = config_.CloseWindowWithFile && windows_.size() > 1;
  // Goes from the last window down, so RemoveWindow(i) shifts only windows already visited. The
  // current window is handled after the buffer is closed.
  for (int i = static_cast<int>(windows_.size()) - 1; i >= 0; --i) {
    if (i == cur_win_ || windows_[i].buffer != closing) continue;
    // The size is checked again on each pass so the last window is never removed.
    if (close_windows && windows_.size() > 1) {
      RemoveWindow(i);
    } else {
      EditWindow& w = windows_[i];
      w.buffer = replacement;
      if (replacement) {
        // A window that stays takes the replacement buffer's own saved position.
        w.node = replacement->node, w.line = replacement->line, w.col = replacement->col;
        w.win_row = replacement->win_row, w.left_offset = replacement->left;
      }
    }
  }
  model_.CloseBuffer(closing->id);
  if (close_windows && windows_.size() > 1) {
    RemoveWindow(cur_win_);
    LoadWindowState();
  } else {
    windows_[cur_win_].buffer = model_.current() && Cur().IsFile() ? model_.current() : nullptr;
  }
  redraw_all_ = true;
  if (model_.FileCount() == 0) {
    // The message is shown again after Paint, because the repaint covers it before the question.
    if (config_.PromptAfterLastFile && !model_.global_quit()) {
      Paint();
      ShowMessage("Quitting " + closing_name);
      AskFileToEdit();
    }
    return;
  }
  ShowInWindow(windows_[cur_win_].buffer ? windows_[cur_win_].buffer : model_.current());
}

}  // namespace pelk::editor
