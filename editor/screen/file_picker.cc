// The file picker: a pull-down list of the files and folders that match a
// pattern; choosing a folder lists it with the same pattern.

#include <algorithm>
#include <filesystem>

#include "editor/screen/editor.h"
#include "platform/dos/find.h"

namespace pelk::editor {

namespace {

constexpr size_t kFieldWidth = 13;
constexpr size_t kPickerBytes = 26000;
constexpr size_t kBaseWidth = 9;

struct Pick {
  std::string field;  // what the list shows
  std::string name;   // the entry's real name
  bool directory = false;
};

// "notes.txt" shows as "notes    txt"; names that do not fit the DOS form
// are shown as they are.
std::string Field(const dos::FindEntry& entry) {
  std::string name = entry.name;
  bool directory = entry.attributes & dos::kAttrDirectory;
  size_t dot = name.rfind('.');
  // ".." and ".profile" have no extension: the parent folder must not
  // look like the current one.
  bool split = dot != std::string::npos && dot > 0 && name.find_first_not_of('.') < dot;
  std::string base = split ? name.substr(0, dot) : name;
  std::string ext = split ? name.substr(dot + 1) : "";
  std::string field = name;
  if (base.size() < kBaseWidth && ext.size() <= 3) {
    field = base + std::string(kBaseWidth - base.size(), ' ') + ext;
  }
  if (directory) field += "\\";
  return field;
}

std::vector<Pick> Collect(const std::string& dir, const std::string& pattern) {
  std::vector<Pick> picks;
  auto add = [&](uint8_t attributes, bool directories) {
    dos::Result<std::vector<dos::FindEntry>> found = dos::FindAll(dir + "/" + pattern, attributes);
    if (!found.ok()) return;
    for (const dos::FindEntry& e : *found) {
      bool is_dir = e.attributes & dos::kAttrDirectory;
      if (is_dir != directories || e.name == ".") continue;
      if (picks.size() * kFieldWidth >= kPickerBytes) return;
      picks.push_back({Field(e), e.name, is_dir});
    }
  };
  add(dos::kAttrReadOnly | dos::kAttrArchive | dos::kAttrHidden, false);
  // Folders are listed whatever their names, so the user can walk the tree.
  dos::Result<std::vector<dos::FindEntry>> dirs = dos::FindAll(dir + "/*", dos::kAttrDirectory | dos::kAttrHidden);
  if (dirs.ok()) {
    for (const dos::FindEntry& e : *dirs) {
      if (!(e.attributes & dos::kAttrDirectory) || e.name == ".") continue;
      if (picks.size() * kFieldWidth >= kPickerBytes) break;
      picks.push_back({Field(e), e.name, true});
    }
  }
  std::sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) { return a.field < b.field; });
  return picks;
}

}  // namespace

std::string Editor::PickFile(const std::string& full_pattern) {
  std::filesystem::path path(full_pattern);
  std::string dir = path.parent_path().string();
  std::string pattern = path.filename().string();
  if (pattern.empty()) pattern = "*.*";
  for (;;) {
    std::vector<Pick> picks = Collect(dir, pattern);
    if (picks.empty()) {
      ShowError("File not found.");
      return {};
    }
    std::vector<std::string> fields;
    int selected = 1;
    std::string title = dir + "/" + pattern;
    for (size_t i = 0; i < picks.size(); ++i) {
      fields.push_back(picks[i].field);
      if (title == last_picked_pattern_ && picks[i].name == last_picked_) selected = static_cast<int>(i) + 1;
    }
    int choice = PullDownList(fields, 1, 2, title, "", selected);
    if (choice == 0) return {};
    const Pick& pick = picks[choice - 1];
    last_picked_pattern_ = title;
    last_picked_ = pick.name;
    std::string chosen = (std::filesystem::path(dir) / pick.name).lexically_normal().string();
    if (!pick.directory) return chosen;
    // "a/b/.." normalises to "a/": the title would show "a//*.*".
    if (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
    dir = chosen;
  }
}

}  // namespace pelk::editor
