/*
 * Builds the default configuration and implements the lookups and the help codec declared with it.
 * DefaultConfig fills in the two word-character sets built here, starts with the normal set in
 * use, and takes the larger tables from their own builders. FileExtension feeds both the
 * per-extension tab lookup and the C-mode check, and both compare extensions regardless of case.
 * CompressHelp and ExpandHelp turn help lines into the escaped byte stream held in HelpText and
 * back.
 */
#include "editor/config/config.h"

#include <cctype>

namespace pelk::editor {

namespace {

// Letters, digits and underscore make up the word characters in use at start.
CharSet NormalWordSet() {
  CharSet set;
  for (int ch = 'A'; ch <= 'Z'; ++ch) set.Add(static_cast<uint8_t>(ch));
  for (int ch = 'a'; ch <= 'z'; ++ch) set.Add(static_cast<uint8_t>(ch));
  for (int ch = '0'; ch <= '9'; ++ch) set.Add(static_cast<uint8_t>(ch));
  set.Add('_');
  return set;
}

// The normal set plus path punctuation (slash, backslash, colon, dot and others), so a file name
// can be taken as one word.
CharSet FilenameWordSet() {
  CharSet set = NormalWordSet();
  for (char ch : std::string_view("!#$%&'()-./:@\\^`{}|~")) set.Add(static_cast<uint8_t>(ch));
  return set;
}

// Compares byte by byte through tolower. The cast to unsigned char keeps bytes above 127 valid
// arguments.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

Config DefaultConfig() {
  Config config;
  config.NormalWordChars = NormalWordSet();
  config.FilenameWordChars = FilenameWordSet();
  config.WordCharsInUse = config.NormalWordChars;
  config.Keys = DefaultKeyTable();
  config.TwoKeys = DefaultTwoKeyTable();
  config.BuiltinMacros = DefaultBuiltinMacros();
  config.HelpText = DefaultHelpText();
  config.Menus = DefaultMenus();
  config.BoxChars = DefaultBoxChars();
  config.BoxStyleChars = {0xC5, 0xD8, 0xD7, 0xCE};
  config.BoxStyleMenu = {"Single", "double Top", "douBle side", "Double", "Eraser"};
  config.BoxStyleHotLetters = "STBDE";
  return config;
}

// The last dot counts only if no slash, backslash or colon comes after it. For example, "a.txt"
// gives ".txt", "dir.d/file" gives "", and "name." gives ".".
std::string_view FileExtension(std::string_view name) {
  size_t slash = name.find_last_of("/\\:");
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  if (slash != std::string_view::npos && dot < slash) return {};
  return name.substr(dot);
}

// out is written only on a match. An empty extension row ends the table, so rows after it are
// never reached.
bool ExtensionTabWidths(const Config& config, std::string_view name, ExtensionTabs* out) {
  std::string_view ext = FileExtension(name);
  if (ext.empty()) return false;
  for (const ExtensionTabs& row : config.ExtensionTable) {
    if (row.extension.empty()) break;
    if (SameIgnoringCase(row.extension, ext)) {
      *out = row;
      return true;
    }
  }
  return false;
}

bool IsCModeName(const Config& config, std::string_view name) {
  std::string_view ext = FileExtension(name);
  if (ext.empty()) return false;
  for (const std::string& c_ext : config.CModeExtensions) {
    if (SameIgnoringCase(c_ext, ext)) return true;
  }
  return false;
}

// Help compression: a byte 255 followed by a count n stands for n blanks
// when n < 128, and for n - 128 copies of the next byte otherwise.
std::vector<uint8_t> CompressHelp(const std::vector<std::string>& lines) {
  std::vector<uint8_t> out;
  for (const std::string& line : lines) {
    if (line.empty()) out.push_back(' ');  // an empty line would end the list
    size_t i = 0;
    while (i < line.size()) {
      size_t run = 1;
      while (i + run < line.size() && line[i + run] == line[i] && run < 127) ++run;
      uint8_t ch = static_cast<uint8_t>(line[i]);
      if (ch == ' ' && run >= 3) {
        out.insert(out.end(), {255, static_cast<uint8_t>(run)});
      } else if (run >= 4 || ch == 255 || ch == 0) {
        out.insert(out.end(), {255, static_cast<uint8_t>(128 + run), ch});
      } else {
        out.insert(out.end(), run, ch);
      }
      i += run;
    }
    out.push_back(0);
  }
  out.push_back(0);  // the empty line that ends the list
  return out;
}

std::vector<std::string> ExpandHelp(const std::vector<uint8_t>& data) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < data.size(); ++i) {
    uint8_t byte = data[i];
    if (byte == 0) {
      // A zero right after an empty line ends the list and later bytes are ignored. A last line
      // with no closing zero is dropped.
      if (line.empty()) break;
      lines.push_back(line);
      line.clear();
    } else if (byte == 255 && i + 1 < data.size()) {
      uint8_t count = data[++i];
      if (count < 128) {
        line.append(count, ' ');
      } else if (i + 1 < data.size()) {
        line.append(count - 128, static_cast<char>(data[++i]));
      }
    } else {
      line.push_back(static_cast<char>(byte));
    }
  }
  return lines;
}

}  // namespace pelk::editor
