/*
 * Reads the current terminfo entry through tinfo's low-level calls: LoadTerminfo makes an entry
 * current with setupterm, and the string, number and flag readers then query it, every string
 * passing through StripPadding. TerminfoCodes copies the strings it needs once at construction and
 * decides the colour count and bottom-right scrolling there. TerminfoKeys turns the entry's key
 * capabilities into decoder entries.
 */
#include "platform/console/terminfo.h"

#include <cctype>

// Last: <term.h> defines a macro for every capability name.
#include <term.h>

namespace pelk::console {

namespace {

// tigetstr gives a null pointer for a cancelled or missing capability and (char*)-1 for a name
// that is no string capability; both count as absent.
bool Absent(const char* value) {
  return value == nullptr || value == reinterpret_cast<const char*>(-1);
}

// The length of a padding mark at the start of `text` ("$<5>", "$<2.5*/>"),
// 0 when it holds none.
size_t PaddingLength(std::string_view text) {
  if (!text.starts_with("$<")) return 0;
  size_t i = 2;
  bool digits = false;
  while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) {
    digits = true;
    ++i;
  }
  while (i < text.size() && (text[i] == '*' || text[i] == '/')) ++i;
  return digits && i < text.size() && text[i] == '>' ? i + 1 : 0;
}

}  // namespace

std::string StripPadding(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // Where no mark starts, one byte is copied and the scan retries at the next, so "$<x>" stays
    // as text.
    if (size_t skip = PaddingLength(text.substr(i))) {
      i += skip;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool LoadTerminfo(std::string_view term, int fd, std::string* error) {
  const std::string name(term);
  if (name.empty()) {
    *error = "Pelk needs the terminal type in TERM, which is not set.";
    return false;
  }
  // Frees any previous entry, since the tests load several terminal types in one process.
  if (cur_term != nullptr) del_curterm(cur_term);
  int status = 0;
  // With a status pointer, setupterm returns an error instead of printing and exiting, so the
  // message below can be given.
  if (setupterm(name.c_str(), fd, &status) != 0) {
    *error = "Pelk does not know the terminal type \"" + name +
             "\" (TERM); set TERM to your terminal's name, for example xterm.";
    return false;
  }
  // A full screen is drawn by placing the cursor; a terminal that cannot
  // (TERM=dumb, a printing terminal) would show a garbled screen.
  if (TerminfoString("cup").empty()) {
    *error = "Pelk cannot draw a screen on the terminal type \"" + name +
             "\" (TERM): it cannot place the cursor; use a full-screen terminal such as xterm.";
    return false;
  }
  return true;
}

std::string TerminfoString(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return Absent(value) ? std::string() : StripPadding(value);
}

std::string TerminfoParam(const std::string& cap, int a, int b) {
  if (cap.empty()) return "";
  // tiparm's result is copied into a std::string at once; a null result gives an empty string.
  const char* out = tiparm(cap.c_str(), a, b);
  return out ? StripPadding(out) : "";
}

int TerminfoNumber(const char* name) {
  int value = tigetnum(const_cast<char*>(name));
  // tigetnum's negative results (absent, cancelled, not a number) all become -1.
  return value >= 0 ? value : -1;
}

// tigetflag gives -1 for a name that is no flag, which the > 0 test counts as false.
bool TerminfoFlag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

bool TerminfoHasMouse() { return !TerminfoString("kmous").empty(); }

TerminfoCodes::TerminfoCodes(bool mono)
    : cup_(TerminfoString("cup")), sgr0_(TerminfoString("sgr0")), bold_(TerminfoString("bold")),
      smul_(TerminfoString("smul")), rev_(TerminfoString("rev")), setaf_(TerminfoString("setaf")),
      setab_(TerminfoString("setab")), civis_(TerminfoString("civis")),
      cnorm_(TerminfoString("cnorm")), ss_(TerminfoString("Ss")), se_(TerminfoString("Se")),
      clear_(TerminfoString("clear")), smcup_(TerminfoString("smcup")),
      rmcup_(TerminfoString("rmcup")), smkx_(TerminfoString("smkx")), rmkx_(TerminfoString("rmkx")),
      bel_(TerminfoString("bel")) {
  int n = TerminfoNumber("colors");
  // For example, colors 256 with setaf and setab present gives 256, which AttrCodes handles like
  // 16; mono or a missing setaf or setab gives 0.
  colors_ = (mono || setaf_.empty() || setab_.empty() || n < 8) ? 0 : n;
  // Automatic margins without xenl's wrap delay make writing the bottom-right cell scroll the
  // screen.
  last_cell_scrolls_ = TerminfoFlag("am") && !TerminfoFlag("xenl");
}

std::string TerminfoCodes::ShapeCursor(CursorShape shape) const {
  // DECSCUSR: 1 blinking block, 3 blinking underline (a PC cursor blinks).
  return TerminfoParam(ss_, shape == CursorShape::kUnderline ? 3 : 1);
}

std::string TerminfoCodes::ResetCursorShape() const {
  // Without Se, DECSCUSR 0 asks for the terminal's default shape.
  return se_.empty() ? TerminfoParam(ss_, 0) : se_;
}

std::vector<KeyString> TerminfoKeys() {
  struct Named {
    const char* cap;
    uint16_t word;
  };
  static constexpr Named kKeys[] = {
      {"kbs", 0x0E08},   {"kcbt", 0x0F00},  {"kent", 0xE00D},  {"kb2", 0x4C00},
      {"kcuu1", 0x4800}, {"kcud1", 0x5000}, {"kcub1", 0x4B00}, {"kcuf1", 0x4D00},
      {"khome", 0x4700}, {"kend", 0x4F00},  {"kpp", 0x4900},   {"knp", 0x5100},
      {"kich1", 0x5200}, {"kdch1", 0x5300}, {"kf1", 0x3B00},   {"kf2", 0x3C00},
      {"kf3", 0x3D00},   {"kf4", 0x3E00},   {"kf5", 0x3F00},   {"kf6", 0x4000},
      {"kf7", 0x4100},   {"kf8", 0x4200},   {"kf9", 0x4300},   {"kf10", 0x4400},
      {"kf11", 0x8500},  {"kf12", 0x8600},
  };
  std::vector<KeyString> table;
  for (const Named& key : kKeys) {
    std::string bytes = TerminfoString(key.cap);
    // Plain characters (a kbs of DEL, say) the decoder knows already; the
    // mouse prefix is not a key.
    if (bytes.size() > 1 || bytes == "\b") table.push_back({bytes, KeyWord(key.word)});
  }
  return table;
}

}  // namespace pelk::console
