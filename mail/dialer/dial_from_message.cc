// The dialer's box, its offer loop and the modem dialogue.

#include "mail/dialer/dial_from_message.h"

#include <optional>

#include "mail/dialer/phone_numbers.h"
#include "platform/dos/runtime_error.h"
#include "platform/dos/text_file.h"

namespace pelk::mail {

namespace {

// The box, relative to its first row r, and its texts.
constexpr int kBoxLeft = 10;
// The box spans columns 10 to 70; its shadow is column 71 beside it and row r + 6 from column 12
// to 71.
constexpr int kBoxRight = 70;
constexpr int kBoxHeight = 5;  // rows r to r + 5
constexpr int kShadowLeft = 12;
constexpr int kShadowRight = 71;
constexpr int kNumberOffset = 2;
constexpr int kReasonOffset = 3;
constexpr int kPromptOffset = 4;
// The number row is blanked this wide before each offer, so a shorter number leaves nothing of a
// longer one.
constexpr int kNumberBlank = 39;
constexpr screen::ColorPair kShadow{screen::kDarkGray, screen::kBlack};
constexpr std::string_view kTitle = " Telephone Dialer ";
constexpr std::string_view kChoices = "Dial the number   Search for Next number   Quit";
constexpr struct {
  int col;
  char letter;
} kHotLetters[] = {{17, 'D'}, {46, 'N'}, {60, 'Q'}};
constexpr std::string_view kHangUpText = "            - Press any key to hangup -            ";
constexpr std::string_view kEndText = "       - Press any key to return to Pelk -       ";

// The modem dialogue.
constexpr int kDialSpeed = 1200;
constexpr char kDialParity = 'N';
constexpr int kDialDataBits = 8;
constexpr int kDialStopBits = 1;
// Sent before the dial command to get the modem's attention.
constexpr int kWakeUpReturns = 3;
constexpr uint8_t kReturn = '\r';

// 25 rows put the box at row 9; any other row count puts it at row 20.
int BoxRow(int rows) { return rows == 25 ? 9 : 20; }

// Only ASCII A to Z is lowered, so 'D', 'N' and 'Q' count like 'd', 'n' and 'q'; any other key
// passes unchanged and Offer ignores it.
char Lower(int key) {
  return static_cast<char>((key >= 'A' && key <= 'Z') ? key - 'A' + 'a' : key);
}

std::string_view PortErrorText(serial::PortError error) {
  using serial::PortError;
  switch (error) {
    case PortError::kNone: return "";
    case PortError::kNoDevice: return "There is no such device";
    case PortError::kNotSerial: return "No serial port answers there";
    case PortError::kNoPermission: return "You have no permission to use it";
    case PortError::kInUse: return "Another program is using it";
    case PortError::kOther: return "The system refuses it";
  }
  // Reached only by a value outside the listed enumerators.
  return "";
}

// "Cannot open COM1 (/dev/ttyS0)": what failed, on which port and device.
std::string PortFailureText(std::string_view failed, const serial::SerialPort& port) {
  return "Cannot " + std::string(failed) + " " + serial::PortName(port.port()) + " (" +
         port.device_path() + ")";
}

class Dialer {
 public:
  // settings_ is kept by reference, so the caller's DialerSettings must outlive the Dialer, as it
  // does within DialFromMessage.
  Dialer(toolkit::Toolkit& tk, serial::SerialPort& port, const DialerSettings& settings)
      : tk_(tk), port_(port), settings_(settings), r_(BoxRow(settings.rows)) {}

  void DrawBox();
  /// Offers `number`; the answer 'd', 'n' or 'q'.
  char Offer(const std::string& number);
  DialOutcome Dial(const std::string& number);
  void WaitAtTheEnd();

 private:
  bool SendText(std::string_view text);
  DialOutcome Failure(const std::string& what, std::string_view why, DialOutcome outcome);
  void Centered(int offset, std::string_view text) {
    tk_.WriteCentered(r_ + offset, box().fg, box().bg, text);
  }
  void BlankInside(int offset) {
    tk_.Fill(kBoxLeft + 1, r_ + offset, kBoxRight - 1, r_ + offset, box().fg, box().bg, ' ');
  }
  const screen::ColorPair& box() const { return settings_.palette.box; }

  toolkit::Toolkit& tk_;
  serial::SerialPort& port_;
  const DialerSettings& settings_;
  const int r_;
};

void Dialer::DrawBox() {
  tk_.Recolor(kBoxRight + 1, r_ + 1, kShadowRight, r_ + kBoxHeight + 1, kShadow.fg, kShadow.bg);
  tk_.Recolor(kShadowLeft, r_ + kBoxHeight + 1, kShadowRight, r_ + kBoxHeight + 1, kShadow.fg,
              kShadow.bg);
  tk_.DrawBox(kBoxLeft, r_, kBoxRight, r_ + kBoxHeight, box().fg, box().bg, toolkit::BoxStyle::kSingle,
              true);
  tk_.WriteCenteredBetween(kBoxLeft, kBoxRight, r_, box().fg, box().bg, kTitle);
}

// Keys other than d, n or q are read and dropped with no redraw, so the loop ends only on one of
// those three.
char Dialer::Offer(const std::string& number) {
  Centered(kNumberOffset, std::string(kNumberBlank, ' '));
  Centered(kNumberOffset, "Dial " + number + "?");
  Centered(kPromptOffset, kChoices);
  for (const auto& hot : kHotLetters) {
    tk_.WriteAt(hot.col, r_ + kPromptOffset, settings_.palette.highlight.fg, box().bg,
                std::string(1, hot.letter));
  }
  for (;;) {
    const char answer = Lower(tk_.ReadKey());
    if (answer == 'd' || answer == 'n' || answer == 'q') return answer;
  }
}

DialOutcome Dialer::Dial(const std::string& number) {
  port_.ResetPortState();
  if (!port_.OpenPort(settings_.comport, kDialSpeed, kDialParity, kDialDataBits, kDialStopBits)) {
    return Failure(PortFailureText("open", port_), PortErrorText(port_.open_error()),
                   DialOutcome::kPortFailed);
  }
  // && stops the dial command if the wake-up returns fail; with "ATDP" and "123 4567" the bytes
  // are "\r\r\r" then "ATDP123 4567\r".
  const bool sent = SendText(std::string(kWakeUpReturns, kReturn)) &&
                    SendText(settings_.dial + number + static_cast<char>(kReturn));
  if (!sent) {
    port_.ClosePort();
    return Failure(PortFailureText("send to", port_), "The port does not take the dial command",
                   DialOutcome::kSendFailed);
  }
  // The line stays up until any key; then one more return goes out and ClosePort, which in the
  // tests drops DTR and RTS, hangs up.
  Centered(kPromptOffset, kHangUpText);
  (void)tk_.ReadKey();
  (void)port_.SendByte(kReturn);
  port_.ClosePort();
  return DialOutcome::kDialled;
}

bool Dialer::SendText(std::string_view text) {
  for (char ch : text) {
    // Stops at the first byte the port refuses, so a partial command counts as a failure.
    if (!port_.SendByte(static_cast<uint8_t>(ch))) return false;
  }
  return true;
}

// A failure is told in the box in place of the number, so the user never
// waits for a call that was not made.
DialOutcome Dialer::Failure(const std::string& what, std::string_view why, DialOutcome outcome) {
  // 70 - 10 - 3 gives 57 characters, so each text stays inside the borders.
  constexpr std::size_t kWidth = kBoxRight - kBoxLeft - 3;
  // Both rows are blanked so that neither the offered number nor older text shows beside the
  // failure.
  BlankInside(kNumberOffset);
  BlankInside(kReasonOffset);
  Centered(kNumberOffset, what.substr(0, kWidth));
  Centered(kReasonOffset, why.substr(0, kWidth));
  WaitAtTheEnd();
  return outcome;
}

void Dialer::WaitAtTheEnd() {
  Centered(kPromptOffset, kEndText);
  (void)tk_.ReadKey();
}

}  // namespace

DialOutcome DialFromMessage(toolkit::Toolkit& tk, serial::SerialPort& port,
                            std::string_view extract_path, const DialerSettings& settings) {
  // Returns before the file is opened or anything is drawn, so the path need not exist.
  if (settings.comport == 0) return DialOutcome::kNoModem;
  dos::Result<dos::TextReader> in = dos::TextReader::Open(extract_path);
  // Per the header this ends the program, so the reads below happen only on an open file.
  if (!in) dos::RuntimeError(in.error(), extract_path);
  Dialer dialer(tk, port, settings);
  dialer.DrawBox();
  // Reads line by line until ReadLine255 gives no line; a read error is looked at only after the
  // loop.
  while (std::optional<std::string> line = in->ReadLine255()) {
    if (!IsSearchedLine(*line)) continue;
    for (const std::string& word : NumbersInLine(*line)) {
      const std::string number = DialedNumber(word);
      // 'n' moves on to the next word, then on to the following lines' numbers.
      const char answer = dialer.Offer(number);
      if (answer == 'q') return DialOutcome::kQuit;
      if (answer == 'd') return dialer.Dial(number);
    }
  }
  if (!in->status()) dos::RuntimeError(in->status().error(), extract_path);
  // Reached when every number was passed or none was found; the box waits on the end text.
  dialer.WaitAtTheEnd();
  return DialOutcome::kEndOfMessage;
}

}  // namespace pelk::mail
