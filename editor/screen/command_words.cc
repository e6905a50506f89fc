// Options and file names on dr's command line; the --help and --version
// texts.

#include "editor/screen/command_words.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/dos/paths.h"

namespace pelk::editor {

namespace {

// Words shorter than this, such as "-n" or "/e", are never options.
constexpr size_t kMinOptionLength = 3;

constexpr std::string_view kUsage =
    "Usage: dr [FILE | WILDCARD | FOLDER]... [-nLINE] [-lMACROFILE] [-eKEYFILE]\n"
    "       dr --help | --version\n"
    "\n"
    "DR is Pelk's full-screen text editor, the one messages are written in.\n"
    "It edits any number of files; a wildcard opens every match, a folder\n"
    "shows a list to pick from, and a name that does not exist is a new file.\n"
    "With no file it asks \"File to edit:\".\n"
    "\n"
    "  -nLINE        put the cursor on line LINE of the first file, in the\n"
    "                middle of the window\n"
    "  -lMACROFILE   load keyboard macros from MACROFILE\n"
    "  -eKEYFILE     run the keystrokes in KEYFILE first\n"
    "  --help        this text\n"
    "  --version     the program's version\n"
    "\n"
    "Options may also be written /N, /L and /E, in either case. A word that\n"
    "names an existing file or folder, or a host path with a second \"/\"\n"
    "(/nfs/notes.txt), is always a file name.\n"
    "\n"
    "A file keeps its line ends: LF stays LF, CR LF stays CR LF; a new file\n"
    "gets CR LF. Alt-X leaves, asking about every changed file.\n"
    "\n"
    "Esc opens the menus, F1 shows the help screen, F9 starts a shell. The\n"
    "environment: PELK_LPT1 says where printouts go (a device, a file, or\n"
    "|command); PELK_DR_SWAP=1 keeps a private swap file while a shell runs.\n";

// The word is first resolved as a DOS path, then stat checks that the result exists. A word that
// fails to resolve names nothing.
bool NamesSomething(const std::string& word) {
  dos::Result<std::filesystem::path> path = dos::ResolvePath(word);
  struct stat st;
  return path.ok() && stat(path->c_str(), &st) == 0;
}

}  // namespace

bool IsOptionWord(const std::string& word) {
  // The shape tests come first, so stat runs only for words that could be options. "/nfs/x" fails
  // the second test without any look at the disk.
  if (word.size() < kMinOptionLength || (word[0] != '-' && word[0] != '/')) return false;
  if (word[0] == '/' && word.find('/', 1) != std::string::npos) return false;
  return !NamesSomething(word);
}

int32_t LineOptionNumber(std::string_view digits) {
  // from_chars reads the leading digits and stops at the first other character, so "12abc" gives
  // 12. A value that fits uint64_t but exceeds int32_t, such as 99999999999, is clamped to
  // 2147483647. A value too large even for uint64_t also gives 2147483647. An empty string or a
  // leading non-digit such as "-5" gives 0.
  constexpr uint64_t kLargest = std::numeric_limits<int32_t>::max();
  uint64_t number = 0;
  std::errc error = std::from_chars(digits.data(), digits.data() + digits.size(), number).ec;
  if (error == std::errc::result_out_of_range) return static_cast<int32_t>(kLargest);
  return error == std::errc() ? static_cast<int32_t>(std::min(number, kLargest)) : 0;
}

InfoRequest FindInfoRequest(const std::vector<std::string>& args) {
  for (const std::string& word : args) {
    if (word != "--help" && word != "--version") continue;
    // When a file or folder named "--help" or "--version" exists, that word is skipped and the
    // search goes on to later words.
    if (NamesSomething(word)) continue;
    return word == "--help" ? InfoRequest::kHelp : InfoRequest::kVersion;
  }
  return InfoRequest::kNone;
}

std::string_view DrUsage() { return kUsage; }

}  // namespace pelk::editor
