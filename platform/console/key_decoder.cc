#include "platform/console/key_decoder.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "platform/console/cp437.h"
#include "platform/console/headless.h"

namespace pelk::console {

namespace {

constexpr char kEsc = '\x1B';
// Longest escape sequence we wait for; longer garbage is dropped.
constexpr size_t kMaxSequence = 48;

// Modifier bits as xterm counts them in ";2".. ";8" (the number less one).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

constexpr KeyWord kEscKey{0x011B};
constexpr KeyWord kEnterKey{0x1C0D};
constexpr KeyWord kCtrlEnterKey{0x1C0A};
constexpr KeyWord kBackspaceKey{0x0E08};
constexpr KeyWord kCtrlBackspaceKey{0x0E7F};
constexpr KeyWord kTabKey{0x0F09};
constexpr KeyWord kShiftTabKey{0x0F00};

// Keys without a character. Scan codes of the PC for the key alone, with
// Shift, with Ctrl and with Alt (the BIOS lets Alt win over Ctrl over Shift).
enum class Named : uint8_t {
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kCenter,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};

struct NamedScans {
  uint8_t plain, shift, ctrl, alt;
};

constexpr NamedScans kNamedScans[] = {
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x4C, 0x4C, 0x8F, 0x4C},  // keypad 5
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E},
    {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
};

KeyWord NamedKey(Named key, int mods) {
  const NamedScans& scans = kNamedScans[static_cast<int>(key)];
  uint8_t scan = scans.plain;
  if (mods & kAlt) {
    scan = scans.alt;
  } else if (mods & kCtrl) {
    scan = scans.ctrl;
  } else if (mods & kShift) {
    scan = scans.shift;
  }
  return KeyWord::Of(scan, 0);
}

Named FKey(int n) { return static_cast<Named>(static_cast<int>(Named::kF1) + n - 1); }

// The PC's Alt + a character key: scan code alone. The digit row and the
// "-" and "=" keys have scan codes of their own under Alt.
KeyWord AltCharacter(uint8_t ch) {
  if (ch >= '1' && ch <= '9') return KeyWord::Of(static_cast<uint8_t>(0x78 + ch - '1'), 0);
  if (ch == '0') return KeyWord::Of(0x81, 0);
  if (ch == '-') return KeyWord::Of(0x82, 0);
  if (ch == '=') return KeyWord::Of(0x83, 0);
  return KeyWord::Of(UsScanCode(static_cast<char>(std::tolower(ch))), 0);
}

std::optional<KeyWord> CtrlPunctuation(uint8_t ch) {
  switch (ch) {
    case '2': case '@': case ' ': return KeyWord(0x0300);
    case '6': case '^': return KeyWord(0x071E);
    case '-': case '_': return KeyWord(0x0C1F);
    case '[': return KeyWord(0x1A1B);
    case '\\': return KeyWord(0x2B1C);
    case ']': return KeyWord(0x1B1D);
    default: return std::nullopt;
  }
}

std::optional<KeyWord> SpecialTypedKey(char32_t code, int mods) {
  bool alt = mods & kAlt;
  bool ctrl = mods & kCtrl;
  switch (code) {
    case 13: return ctrl ? kCtrlEnterKey : alt ? KeyWord(0x1C00) : kEnterKey;
    case 9: return alt ? KeyWord(0xA500) : ctrl ? KeyWord(0x9400) : (mods & kShift) ? kShiftTabKey : kTabKey;
    case 27: return alt ? KeyWord(0x0100) : kEscKey;
    case 8: case 127: return ctrl ? kCtrlBackspaceKey : alt ? KeyWord(0x0E00) : kBackspaceKey;
    default: return std::nullopt;
  }
}

// A character key with modifiers, as CSI-u and modifyOtherKeys report it.
std::optional<KeyWord> TypedKey(char32_t code, int mods) {
  if (auto special = SpecialTypedKey(code, mods)) return special;
  if (code >= 0x80) {
    auto ch = UnicodeToCp437(code);
    if (!ch) return std::nullopt;
    return CharacterKey(*ch);
  }
  if (code < 0x20 || code == 0x7F) return std::nullopt;
  auto ch = static_cast<uint8_t>(code);
  if (mods & kAlt) return AltCharacter(ch);
  if (std::isalpha(ch)) {
    auto lower = static_cast<uint8_t>(std::tolower(ch));
    uint8_t scan = UsScanCode(static_cast<char>(lower));
    if (mods & kCtrl) return KeyWord::Of(scan, static_cast<uint8_t>(lower - 'a' + 1));
    if (mods & kShift) return KeyWord::Of(scan, static_cast<uint8_t>(std::toupper(ch)));
    return KeyWord::Of(scan, ch);
  }
  if (mods & kCtrl) {
    if (auto key = CtrlPunctuation(ch)) return key;
  }
  return CharacterKey(ch);
}

// A control byte on its own: Ctrl + a letter or punctuation key.
KeyWord ControlKey(uint8_t b) {
  switch (b) {
    case 0x00: return KeyWord(0x0300);
    case 0x08: return KeyWord(0x2308);  // Ctrl-H (Backspace sends DEL)
    case 0x09: return kTabKey;
    case 0x0A: return KeyWord(0x240A);  // Ctrl-J
    case 0x0D: return kEnterKey;
    case 0x1B: return kEscKey;
    case 0x1C: return KeyWord(0x2B1C);
    case 0x1D: return KeyWord(0x1B1D);
    case 0x1E: return KeyWord(0x071E);
    case 0x1F: return KeyWord(0x0C1F);
    case 0x7F: return kBackspaceKey;
    default: return KeyWord::Of(UsScanCode(static_cast<char>('a' + b - 1)), b);
  }
}

DecodeStep Incomplete() { return {DecodeStep::Status::kIncomplete, 0, std::nullopt}; }
DecodeStep Done(size_t length, std::optional<Event> event) {
  return {DecodeStep::Status::kDone, length, event};
}
DecodeStep DoneKey(size_t length, std::optional<KeyWord> key) {
  if (!key) return Done(length, std::nullopt);
  return Done(length, Event(*key));
}

// A sequence cut off: wait for the rest, or drop what came once the wait
// is over (or when it grew past any real sequence).
DecodeStep Unfinished(std::string_view bytes, bool timed_out) {
  if (timed_out || bytes.size() > kMaxSequence) return Done(bytes.size(), std::nullopt);
  return Incomplete();
}

// Numeric parameters of a CSI or SS3 sequence; empty ones are 0, a
// sub-parameter after ':' is ignored.
std::vector<int> Params(std::string_view text) {
  std::vector<int> params{0};
  bool sub = false;
  for (char c : text) {
    if (c == ';') {
      params.push_back(0);
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub) {
      params.back() = std::min(params.back() * 10 + (c - '0'), 1 << 20);
    }
  }
  return params;
}

// The kitty keyboard protocol adds super (8), hyper (16) and meta (32),
// which count as Alt as xterm's meta (8) does, and the states of Caps Lock
// (64) and Num Lock (128), which are no keys held.
constexpr int kAltLike = 8 | 16 | 32;
constexpr int kLockStates = 64 | 128;

int ModsOf(const std::vector<int>& params, size_t index) {
  int raw = params.size() > index && params[index] > 0 ? params[index] - 1 : 0;
  raw &= ~kLockStates;
  if (raw & kAltLike) raw |= kAlt;
  return raw & (kShift | kAlt | kCtrl);
}

std::optional<KeyWord> KittyFunctionalKey(int code, int mods);

std::optional<Named> CursorFinal(char final) {
  switch (final) {
    case 'A': return Named::kUp;
    case 'B': return Named::kDown;
    case 'C': return Named::kRight;
    case 'D': return Named::kLeft;
    case 'H': return Named::kHome;
    case 'F': return Named::kEnd;
    case 'E': return Named::kCenter;
    case 'P': return Named::kF1;
    case 'Q': return Named::kF2;
    case 'R': return Named::kF3;
    case 'S': return Named::kF4;
    default: return std::nullopt;
  }
}

// rxvt reports modified arrows with lower-case finals.
std::optional<Named> RxvtArrow(char final) {
  if (final < 'a' || final > 'd') return std::nullopt;
  return CursorFinal(static_cast<char>(final - 'a' + 'A'));
}

// "CSI n ~": the VT220 editing keypad and function keys. F13-F20 are what
// the Linux console and rxvt send for Shift-F3 .. Shift-F10.
std::optional<KeyWord> TildeKey(int n, int mods) {
  switch (n) {
    case 1: case 7: return NamedKey(Named::kHome, mods);
    case 2: return NamedKey(Named::kIns, mods);
    case 3: return NamedKey(Named::kDel, mods);
    case 4: case 8: return NamedKey(Named::kEnd, mods);
    case 5: return NamedKey(Named::kPgUp, mods);
    case 6: return NamedKey(Named::kPgDn, mods);
    default: break;
  }
  constexpr int kFunction[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int i = 0; i < 12; ++i) {
    if (kFunction[i] == n) return NamedKey(FKey(i + 1), mods);
  }
  constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (kShifted[i] == n) return NamedKey(FKey(i + 3), mods | kShift);
  }
  return std::nullopt;
}

std::optional<KeyWord> CsiKey(const std::vector<int>& params, char final, int extra) {
  int mods = ModsOf(params, 1) | extra;
  if (auto named = CursorFinal(final)) return NamedKey(*named, mods);
  if (auto arrow = RxvtArrow(final)) return NamedKey(*arrow, mods | kShift);
  switch (final) {
    case 'Z': return TypedKey(9, mods | kShift);
    case 'u':
      if (auto key = KittyFunctionalKey(params[0], mods)) return key;
      return TypedKey(static_cast<char32_t>(params[0]), mods);
    case '$': mods |= kShift; break;
    case '^': mods |= kCtrl; break;
    case '@': mods |= kCtrl | kShift; break;
    case '~': break;
    default: return std::nullopt;
  }
  if (params[0] == 27 && params.size() >= 3) {
    return TypedKey(static_cast<char32_t>(params[2]), ModsOf(params, 1) | extra);
  }
  if (auto key = KittyFunctionalKey(params[0], mods)) return key;
  return TildeKey(params[0], mods);
}

MouseButton ButtonOf(int code) {
  switch (code & 3) {
    case 0: return MouseButton::kLeft;
    case 1: return MouseButton::kMiddle;
    case 2: return MouseButton::kRight;
    default: return MouseButton::kNone;
  }
}

MouseEvent MouseOf(int code, int x, int y, bool release) {
  MouseEvent event;
  event.col = std::max(0, x - 1);
  event.row = std::max(0, y - 1);
  if (code & 64) {
    event.kind = (code & 1) ? MouseEvent::Kind::kWheelDown : MouseEvent::Kind::kWheelUp;
  } else if (code & 32) {
    event.kind = MouseEvent::Kind::kMove;
    event.button = ButtonOf(code);
  } else {
    event.kind = release ? MouseEvent::Kind::kRelease : MouseEvent::Kind::kPress;
    event.button = ButtonOf(code);
  }
  return event;
}

// "ESC [ < b ; x ; y M" (press, move) or "... m" (release).
DecodeStep SgrMouse(std::string_view bytes, bool timed_out) {
  size_t i = 3;
  while (i < bytes.size() && (std::isdigit(static_cast<uint8_t>(bytes[i])) || bytes[i] == ';')) ++i;
  if (i == bytes.size()) return Unfinished(bytes, timed_out);
  char final = bytes[i];
  if (final != 'M' && final != 'm') return Done(i, std::nullopt);
  std::vector<int> p = Params(bytes.substr(3, i - 3));
  if (p.size() != 3) return Done(i + 1, std::nullopt);
  return Done(i + 1, Event(MouseOf(p[0], p[1], p[2], final == 'm')));
}

// The old X10 form "ESC [ M b x y", each byte offset by 32, which terminals
// without SGR reporting (the Linux console) send.
DecodeStep X10Mouse(std::string_view bytes, bool timed_out) {
  if (bytes.size() < 6) return Unfinished(bytes, timed_out);
  int code = static_cast<uint8_t>(bytes[3]) - 32;
  int x = static_cast<uint8_t>(bytes[4]) - 32;
  int y = static_cast<uint8_t>(bytes[5]) - 32;
  bool release = (code & 3) == 3 && !(code & 96);
  MouseEvent event = MouseOf(code, x, y, release);
  if (release) event.button = MouseButton::kNone;
  return Done(6, Event(event));
}

// "ESC [ [ A" .. "ESC [ [ E": F1-F5 on the Linux console.
DecodeStep LinuxFunction(std::string_view bytes, bool timed_out, int extra) {
  if (bytes.size() < 4) return Unfinished(bytes, timed_out);
  char f = bytes[3];
  if (f < 'A' || f > 'E') return Done(4, std::nullopt);
  return DoneKey(4, NamedKey(FKey(f - 'A' + 1), extra));
}

DecodeStep DecodeCsi(std::string_view bytes, bool timed_out, int extra) {
  if (bytes.size() == 2) {
    return timed_out ? DoneKey(2, AltCharacter('[')) : Incomplete();
  }
  if (bytes[2] == '<') return SgrMouse(bytes, timed_out);
  if (bytes[2] == 'M') return X10Mouse(bytes, timed_out);
  if (bytes[2] == '[') return LinuxFunction(bytes, timed_out, extra);
  size_t i = 2;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  // rxvt ends modified keys in '$', which is otherwise an intermediate byte.
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F && bytes[i] != '$') ++i;
  if (i == bytes.size()) return Unfinished(bytes, timed_out);
  char final = bytes[i];
  if (final != '$' && (final < 0x40 || final > 0x7E)) return Done(i, std::nullopt);
  std::string_view body = bytes.substr(2, i - 2);
  if (!body.empty() && body[0] == '?' && (final == 'u' || final == 'c')) {
    DecodeStep step = Done(i + 1, std::nullopt);
    step.report = final == 'u' ? TerminalReport{TerminalReport::Kind::kKeyboardFlags, Params(body.substr(1))[0]}
                               : TerminalReport{TerminalReport::Kind::kDeviceAttributes, 0};
    return step;
  }
  if (!body.empty() && (body[0] == '?' || body[0] == '>' || body[0] == '=')) {
    return Done(i + 1, std::nullopt);  // a report we never asked for
  }
  return DoneKey(i + 1, CsiKey(Params(body), final, extra));
}

// Application keypad: "ESC O" + a letter per key.
std::optional<KeyWord> KeypadKey(char final, int mods) {
  constexpr char kDigitScans[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (final >= 'p' && final <= 'y') {
    return KeyWord::Of(static_cast<uint8_t>(kDigitScans[final - 'p']), static_cast<uint8_t>('0' + final - 'p'));
  }
  switch (final) {
    case 'M': return KeyWord((mods & kCtrl) ? 0xE00A : 0xE00D);
    case 'j': return KeyWord(0x372A);
    case 'k': case 'l': return KeyWord(0x4E2B);
    case 'm': return KeyWord(0x4A2D);
    case 'n': return KeyWord(0x532E);
    case 'o': return KeyWord(0xE02F);
    case 'X': return KeyWord(0x0D3D);
    default: return std::nullopt;
  }
}

// The keys the kitty keyboard protocol numbers from 57344 on (its table of
// functional keys): the keypad, each key of its own, and Ctrl-PrtSc; the
// rest (media keys, modifier keys alone, F13 on) are no PC keys.
std::optional<KeyWord> KittyFunctionalKey(int code, int mods) {
  constexpr int kKeypadDigit0 = 57399, kKeypadDigit9 = 57408, kKeypadBegin = 57427;
  constexpr int kPrintScreen = 57361;
  // KP_DECIMAL .. KP_SEPARATOR as the application keypad's letters.
  constexpr char kKeypadSymbols[] = {'n', 'o', 'j', 'm', 'k', 'M', 'X', 'l'};
  constexpr Named kKeypadMoves[] = {Named::kLeft, Named::kRight, Named::kUp,   Named::kDown, Named::kPgUp,
                                    Named::kPgDn, Named::kHome,  Named::kEnd,  Named::kIns,  Named::kDel};
  if (code == kPrintScreen) return (mods & kCtrl) ? std::optional<KeyWord>(KeyWord(0x7200)) : std::nullopt;
  if (code >= kKeypadDigit0 && code <= kKeypadDigit9) {
    return KeypadKey(static_cast<char>('p' + code - kKeypadDigit0), mods);
  }
  int symbol = code - kKeypadDigit9 - 1;
  if (symbol >= 0 && symbol < static_cast<int>(std::size(kKeypadSymbols))) {
    return KeypadKey(kKeypadSymbols[symbol], mods);
  }
  int move = symbol - static_cast<int>(std::size(kKeypadSymbols));
  if (move >= 0 && move < static_cast<int>(std::size(kKeypadMoves))) return NamedKey(kKeypadMoves[move], mods);
  if (code == kKeypadBegin) return NamedKey(Named::kCenter, mods);
  return std::nullopt;
}

DecodeStep DecodeSs3(std::string_view bytes, bool timed_out, int extra) {
  if (bytes.size() == 2) {
    return timed_out ? DoneKey(2, AltCharacter('O')) : Incomplete();
  }
  size_t i = 2;
  while (i < bytes.size() && (std::isdigit(static_cast<uint8_t>(bytes[i])) || bytes[i] == ';')) ++i;
  if (i == bytes.size()) return Unfinished(bytes, timed_out);
  char final = bytes[i];
  std::vector<int> params = Params(bytes.substr(2, i - 2));
  int mods = ModsOf(params, params.size() - 1) | extra;
  if (auto named = CursorFinal(final)) return DoneKey(i + 1, NamedKey(*named, mods));
  if (auto arrow = RxvtArrow(final)) return DoneKey(i + 1, NamedKey(*arrow, mods | kCtrl));
  return DoneKey(i + 1, KeypadKey(final, mods));
}

// ESC + a key: Alt + that key. Alt-Enter and Alt-Backspace stand in for
// Ctrl-Enter and Ctrl-Backspace, which terminals do not send.
DecodeStep DecodeAlt(std::string_view bytes) {
  auto b = static_cast<uint8_t>(bytes[1]);
  if (b == 0x0D) return DoneKey(2, kCtrlEnterKey);
  if (b == 0x7F || b == 0x08) return DoneKey(2, kCtrlBackspaceKey);
  if (b == 0x09) return DoneKey(2, KeyWord(0xA500));
  if (b >= 1 && b <= 26) return DoneKey(2, AltCharacter(static_cast<uint8_t>('a' + b - 1)));
  if (b >= 0x20 && b < 0x7F) return DoneKey(2, AltCharacter(b));
  return DoneKey(1, kEscKey);  // Esc typed before some other key
}

DecodeStep DecodeEscape(std::string_view bytes, bool timed_out) {
  if (bytes.size() == 1) return timed_out ? DoneKey(1, kEscKey) : Incomplete();
  char c = bytes[1];
  if (c == '[') return DecodeCsi(bytes, timed_out, 0);
  if (c == 'O') return DecodeSs3(bytes, timed_out, 0);
  if (c != kEsc) return DecodeAlt(bytes);
  // ESC ESC [ ... is Alt + a cursor or function key (rxvt); otherwise the
  // first ESC is the Esc key on its own.
  if (bytes.size() == 2) return timed_out ? DoneKey(1, kEscKey) : Incomplete();
  if (bytes[2] != '[' && bytes[2] != 'O') return DoneKey(1, kEscKey);
  std::string_view inner = bytes.substr(1);
  DecodeStep step = bytes[2] == '[' ? DecodeCsi(inner, timed_out, kAlt) : DecodeSs3(inner, timed_out, kAlt);
  if (step.status == DecodeStep::Status::kDone) ++step.length;
  return step;
}

size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// A byte that is not UTF-8 is taken as Latin-1, as an 8-bit terminal sends.
DecodeStep Latin1(uint8_t b) {
  auto ch = UnicodeToCp437(b);
  return DoneKey(1, ch ? std::optional<KeyWord>(CharacterKey(*ch)) : std::nullopt);
}

DecodeStep DecodeUtf8(std::string_view bytes, bool timed_out) {
  auto lead = static_cast<uint8_t>(bytes[0]);
  size_t length = Utf8Length(lead);
  if (length == 0) return Latin1(lead);
  char32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return timed_out ? Latin1(lead) : Incomplete();
    auto b = static_cast<uint8_t>(bytes[i]);
    if ((b & 0xC0) != 0x80) return Latin1(lead);
    code = code << 6 | (b & 0x3F);
  }
  return DoneKey(length, TypedKey(code, 0));
}

// The longest terminfo key string at the front of the bytes; kIncomplete
// when the bytes are only the start of one.
std::optional<DecodeStep> TableMatch(std::string_view bytes, bool timed_out,
                                     std::span<const KeyString> table) {
  const KeyString* best = nullptr;
  bool prefix = false;
  for (const KeyString& entry : table) {
    if (entry.bytes.empty()) continue;
    if (bytes.starts_with(entry.bytes)) {
      if (!best || entry.bytes.size() > best->bytes.size()) best = &entry;
    } else if (std::string_view(entry.bytes).starts_with(bytes)) {
      prefix = true;
    }
  }
  if (prefix && !timed_out) return Incomplete();
  if (best) return DoneKey(best->bytes.size(), best->key);
  return std::nullopt;
}

}  // namespace

KeyWord CharacterKey(uint8_t ch) {
  if (ch < 0x20 || ch == 0x7F) return ControlKey(ch);
  if (ch >= 0x80) return KeyWord::Of(0, ch);
  return KeyWord::Of(UsScanCode(static_cast<char>(ch)), ch);
}

DecodeStep DecodeInput(std::string_view bytes, bool timed_out, std::span<const KeyString> table) {
  if (bytes.empty()) return {};
  if (auto match = TableMatch(bytes, timed_out, table)) return *match;
  auto b = static_cast<uint8_t>(bytes[0]);
  if (b == kEsc) return DecodeEscape(bytes, timed_out);
  if (b < 0x80) return DoneKey(1, CharacterKey(b));
  return DecodeUtf8(bytes, timed_out);
}

std::optional<DecodedInput> KeyDecoder::Next(bool timed_out) {
  DecodeStep step = DecodeInput(queue_, timed_out, table_);
  if (step.status != DecodeStep::Status::kDone) return std::nullopt;
  DecodedInput input{step.event, queue_.substr(0, step.length), step.report};
  queue_.erase(0, step.length);
  return input;
}

}  // namespace pelk::console
