// pelk-keys: shows, for every key and mouse event, the bytes the terminal
// sent, the BIOS key word Pelk makes of them, the key's name and the key
// code the mailer sees, so a user can find out what their terminal sends.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/console/key_names.h"
#include "platform/console/open_console.h"
#include "platform/console/terminal_input.h"
#include "platform/dos/help_version.h"
#include "platform/toolkit/key_reader.h"

namespace pelk::keys {
namespace {

using console::Attr;
using console::Cell;
using console::Console;
using console::DecodedInput;
using console::Event;
using console::KeyWord;
using console::MouseEvent;
using console::Screen;

// Screen layout (0-based rows and columns).
constexpr int kTitleRow = 0;
// Rows 1 to 3 hold fixed help text, row 4 the column heads, and log lines start at row 5.
constexpr int kHelpRow = 1;
constexpr int kHintRow = 2;
constexpr int kProtocolRow = 3;
constexpr int kHeadRow = 4;
constexpr int kFirstLogRow = 5;
// The log ends two rows above the status row, which is the last row.
constexpr int kRowsBelowLog = 2;
// Each log field is padded up to the next field's column, so the widths come from these column
// differences.
constexpr int kBytesCol = 1;
constexpr int kBytesWidth = 24;
constexpr int kWordCol = 26;
constexpr int kNameCol = 35;
constexpr int kNameWidth = 25;
constexpr int kCodeCol = 61;
// The terminal facts start here on the status row and run to the right edge.
constexpr int kFactsCol = 36;

constexpr Attr kTitleAttr = Attr::Of(15, 1);
constexpr Attr kTextAttr = Attr::Of(7, 0);
constexpr Attr kHeadAttr = Attr::Of(14, 0);
constexpr Attr kNewestAttr = Attr::Of(15, 0);
constexpr Attr kStatusAttr = Attr::Of(0, 3);

constexpr KeyWord kEscKey{0x011B};
constexpr KeyWord kCtrlCKey{0x2E03};

// One log row, with its four columns already turned into text.
struct LogLine {
  std::string bytes, word, name, code;
};

// Writes exactly width cells: shorter text is padded with blanks and longer text is cut. For
// example, "ab" with width 4 writes a, b, blank, blank. A negative width means the text's own
// length.
void PutText(Screen& screen, int col, int row, const std::string& text, Attr attr, int width = -1) {
  if (width < 0) width = static_cast<int>(text.size());
  for (int i = 0; i < width; ++i) {
    auto ch = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : uint8_t{' '};
    screen.Put(col + i, row, Cell{ch, attr});
  }
}

// Empty text with the screen's width blanks the whole row in the given colours.
void FillRow(Screen& screen, int row, Attr attr) { PutText(screen, 0, row, "", attr, screen.Cols()); }

// Caret notation: ESC is ^[, DEL ^?, other bytes from 128 in hex.
std::string ShowBytes(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    char hex[8];
    // A space is spelled out, otherwise it would be invisible in the column.
    if (b == ' ') {
      out += "SP";
    } else if (b < 0x20) {
      out += '^';
      // Adding 0x40 gives the caret letter: ESC 0x1B becomes ^[ and 0x01 becomes ^A.
      out += static_cast<char>(b + 0x40);
    } else if (b == 0x7F) {
      out += "^?";
    } else if (b >= 0x80) {
      // For example, byte 0xC3 is shown as \xC3.
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  // Anything longer than 24 characters keeps its first 23 and ends in '>', so the column stays
  // exactly 24 wide and shows it was cut.
  if (static_cast<int>(out.size()) > kBytesWidth) out = out.substr(0, kBytesWidth - 1) + ">";
  return out;
}

std::string Hex(uint16_t word) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", word);
  return text;
}

// The name as the screen shows it: a code page 437 character as itself.
std::string ScreenName(KeyWord key) {
  // A byte from 128 up with no scan code is a character of its own, so it is shown as that single
  // byte rather than through KeyName.
  if (key.Char() >= 0x80 && key.Scan() == 0) return std::string(1, static_cast<char>(key.Char()));
  std::string name = console::KeyName(key);
  return name.empty() ? "(no name)" : name;
}

std::string MouseText(const MouseEvent& mouse) {
  static const char* kButtons[] = {"", "left ", "right ", "middle "};
  static const char* kKinds[] = {"press", "release", "move", "wheel up", "wheel down"};
  // Both arrays are indexed by the enum values, and button index 0 gives an empty prefix, so a
  // wheel event reads just "wheel up".
  std::string text = std::string(kButtons[static_cast<int>(mouse.button)]) + kKinds[static_cast<int>(mouse.kind)];
  // Columns and rows are 0-based inside, so col 9, row 4 is shown as "10,5".
  return text + " at " + std::to_string(mouse.col + 1) + "," + std::to_string(mouse.row + 1);
}

// Which keyboard protocol Pelk asked the terminal for.
std::string ProtocolText(console::KeyboardProtocol protocol) {
  std::string name(console::KeyboardProtocolName(protocol));
  switch (protocol) {
    case console::KeyboardProtocol::kKitty: return "Keys: " + name + ", every key with its modifiers.";
    case console::KeyboardProtocol::kModifyOtherKeys:
      return "Keys: " + name + " asked for (in tmux: set -g extended-keys on).";
    // Legacy falls out of the switch to the common line below.
    case console::KeyboardProtocol::kLegacy: break;
  }
  return "Keys: " + name + " (no keyboard protocol).";
}

// The mailer's code; 128-133 are the mouse's, which a key can collide with.
std::string CodeText(std::optional<int> code, bool mouse) {
  // No code at all shows "-". Codes outside 128 to 133 are plain numbers.
  if (!code) return "-";
  static const char* kMouse[] = {"mouse-up", "mouse-down", "mouse-left", "mouse-right", "right-click", "left-click"};
  std::string text = std::to_string(*code);
  if (*code < 128 || *code > 133) return text;
  // A key that lands on a mouse code is marked with "=", for example "133 = left-click", while a
  // real mouse event reads "133 left-click".
  return text + (mouse ? " " : " = ") + kMouse[*code - 128];
}

// Shows every decoded terminal input as a log line until Esc or Ctrl-C is pressed twice in a row.
class KeyCheck {
 public:
  explicit KeyCheck(Console& console) : console_(console) {
    // The observer captures this, so the destructor has to clear it before the object is gone.
    console::SetTerminalInputObserver([this](const DecodedInput& input) { pieces_.push_back(input); });
  }
  ~KeyCheck() { console::SetTerminalInputObserver({}); }

  // The events read here only wake the loop at least every 100 ms and report resizes. The log is
  // fed from the pieces the observer queued, each in arrival order.
  void Run() {
    Draw();
    while (!done_) {
      std::optional<Event> event = console_.ReadEventFor(std::chrono::milliseconds(100));
      if (event && std::holds_alternative<console::ResizeEvent>(*event)) Resized(std::get<console::ResizeEvent>(*event));
      // Stops draining once done_ is set, so input after the second leave key is not shown.
      while (!pieces_.empty() && !done_) {
        Show(pieces_.front());
        pieces_.pop_front();
      }
    }
  }

 private:
  void Show(const DecodedInput& input) {
    // This default stays for input that decoded to no event: the word is "?" and there is no
    // mailer code.
    LogLine line{ShowBytes(input.bytes), "?", "means no key here", "-"};
    Screen& screen = console_.screen();
    if (!input.event) {
      if (!input.bytes.empty() && static_cast<uint8_t>(input.bytes[0]) >= 0x80) line.name = "not in code page 437";
    } else if (const auto* key = std::get_if<KeyWord>(&*input.event)) {
      line.word = Hex(key->value);
      line.name = ScreenName(*key);
      // The reader turns the event into the mailer's code, taking the screen size into account.
      line.code = CodeText(reader_.Translate(*input.event, screen.Cols(), screen.Rows()), false);
      CountLeaveKey(*key);
    } else if (const auto* mouse = std::get_if<MouseEvent>(&*input.event)) {
      line.word = "mouse";
      line.name = MouseText(*mouse);
      line.code = CodeText(reader_.Translate(*input.event, screen.Cols(), screen.Rows()), true);
      // Any mouse event breaks a leave sequence, so Esc, click, Esc does not leave.
      leave_presses_ = 0;
    }
    log_.push_back(line);
    while (static_cast<int>(log_.size()) > LogRows()) log_.pop_front();
    DrawLog();
  }

  // Counts consecutive presses of the same leave key. Esc, Esc gives 1, 2 and ends the run. Esc,
  // Ctrl-C, Ctrl-C gives 1, 1, 2. Any other key resets the count to 0.
  void CountLeaveKey(KeyWord key) {
    if (key != kEscKey && key != kCtrlCKey) {
      leave_presses_ = 0;
      return;
    }
    leave_presses_ = (key == last_leave_key_) ? leave_presses_ + 1 : 1;
    last_leave_key_ = key;
    if (leave_presses_ >= 2) done_ = true;
  }

  // The screen follows the terminal, so the whole screen is drawn anew.
  void Resized(const console::ResizeEvent& size) {
    // A resize line fills only the name column.
    log_.push_back({"", "", "terminal now " + std::to_string(size.cols) + " x " + std::to_string(size.rows), ""});
    while (static_cast<int>(log_.size()) > LogRows()) log_.pop_front();
    Draw();
    DrawLog();
  }

  int StatusRow() const { return console_.screen().Rows() - 1; }
  // On 25 rows the status row is 24 and this gives 24 - 2 - 5 + 1 = 18 log rows, which are rows 5
  // to 22. At least one row is kept even on a tiny screen.
  int LogRows() const { return std::max(1, StatusRow() - kRowsBelowLog - kFirstLogRow + 1); }

  void Draw() {
    Screen& screen = console_.screen();
    // Every row is blanked first, so after a resize nothing of the old layout is left before
    // DrawLog repaints the log.
    for (int row = 0; row < screen.Rows(); ++row) FillRow(screen, row, kTextAttr);
    FillRow(screen, kTitleRow, kTitleAttr);
    PutText(screen, 1, kTitleRow, "Pelk key check: what your terminal sends and what Pelk reads", kTitleAttr);
    PutText(screen, 1, kHelpRow, "Press keys, click or move the mouse. Each press adds a line below.", kTextAttr);
    PutText(screen, 1, kHintRow, "Ctrl-Enter: press Alt-Enter.  Ctrl-Backspace: press Alt-Backspace.", kTextAttr);
    PutText(screen, 1, kProtocolRow, ProtocolText(console::CurrentKeyboardProtocol()), kTextAttr);
    PutText(screen, kBytesCol, kHeadRow, "Bytes received", kHeadAttr);
    PutText(screen, kWordCol, kHeadRow, "BIOS key", kHeadAttr);
    PutText(screen, kNameCol, kHeadRow, "Key", kHeadAttr);
    PutText(screen, kCodeCol, kHeadRow, "Mailer key code", kHeadAttr);
    FillRow(screen, StatusRow(), kStatusAttr);
    PutText(screen, 1, StatusRow(), "Esc Esc: leave (or Ctrl-C twice)", kStatusAttr);
    DrawTerminalFacts();
    screen.cursor().visible = false;
  }

  void DrawTerminalFacts() {
    Screen& screen = console_.screen();
    const char* term = std::getenv("TERM");
    bool mono = console_.adapter() == console::Adapter::kMonochrome;
    // The size comes from the backend's terminal, not from the screen buffer.
    console::Size size = console_.backend().TerminalSize();
    std::string facts = std::string("TERM=") + (term ? term : "(unset)") + (mono ? "  monochrome  " : "  colour  ") +
                        std::to_string(size.cols) + " x " + std::to_string(size.rows);
    // The facts fill the status row from kFactsCol to the right edge. An unset TERM shows
    // "(unset)".
    PutText(screen, kFactsCol, StatusRow(), facts, kStatusAttr, screen.Cols() - kFactsCol);
  }

  void DrawLog() {
    Screen& screen = console_.screen();
    int row = kFirstLogRow;
    for (size_t i = 0; i < log_.size(); ++i, ++row) {
      // The newest line is drawn brighter than the rest.
      Attr attr = i + 1 == log_.size() ? kNewestAttr : kTextAttr;
      const LogLine& line = log_[i];
      PutText(screen, kBytesCol, row, line.bytes, attr, kWordCol - kBytesCol);
      PutText(screen, kWordCol, row, line.word, attr, kNameCol - kWordCol);
      // The name is cut to 25 characters in a 26-cell field, so at least one blank always
      // separates it from the code.
      PutText(screen, kNameCol, row, line.name.substr(0, kNameWidth), attr, kCodeCol - kNameCol);
      PutText(screen, kCodeCol, row, line.code, attr, screen.Cols() - kCodeCol);
    }
  }

  Console& console_;
  toolkit::KeyReader reader_;
  std::deque<DecodedInput> pieces_;
  std::deque<LogLine> log_;
  // Default-constructed until the first Esc or Ctrl-C is counted.
  KeyWord last_leave_key_;
  int leave_presses_ = 0;
  bool done_ = false;
};

}  // namespace
}  // namespace pelk::keys

namespace {

constexpr std::string_view kUsage =
    "usage: pelk-keys\n"
    "Shows, for every key and mouse event, the bytes the terminal sent, the BIOS key\n"
    "word Pelk makes of them, the key's name and the mailer's key code. Esc twice\n"
    "(or Ctrl-C twice) leaves it.\n"
    "\n"
    "  --help      this text\n"
    "  --version   the version\n";

}  // namespace

int main(int argc, char** argv) {
  // --help and --version are answered before any console is opened.
  if (pelk::dos::AnswerHelpOrVersion(argc, argv, {"pelk-keys", kUsage})) return 0;
  pelk::console::ConsoleOptions options;
  options.shared_screen = false;
  options.cols = 0;  // the whole terminal
  options.rows = 0;
  std::string error;
  // On failure, for example a terminal that is too small, the reason is printed and the exit code
  // is 1.
  std::unique_ptr<pelk::console::Console> console = pelk::console::OpenConsole(options, &error);
  if (!console) {
    std::fprintf(stderr, "pelk-keys: %s\n", error.c_str());
    return 1;
  }
  // Lets the screen follow the terminal, so resizes arrive as ResizeEvent.
  console->set_follow_terminal_size(true);
  // The temporary KeyCheck is destroyed right after Run returns, which removes its observer while
  // the console still exists.
  pelk::keys::KeyCheck(*console).Run();
  return 0;
}
