// Printing the file, the form feed and the printer margins. Printouts go to
// the printer device PRN (platform/printer: a device, a file or a command);
// Escape stops a printout between two lines.

#include <string>

#include "editor/print/page_printer.h"
#include "editor/screen/editor.h"
#include "editor/text/text_block.h"

namespace pelk::editor {

namespace {

constexpr std::string_view kPrinterDevice = "PRN";
constexpr std::string_view kPrinterError = "Printer error.";
constexpr std::string_view kPressEscape = "Press ESCape to stop";
constexpr int kSettingDigits = 9;
constexpr unsigned long kMaxPrintSetting = 200;

std::string WholeLine(LineNo, std::string_view stored) { return std::string(stored); }

}  // namespace

std::unique_ptr<printer::PrinterOutput> Editor::OpenPrinter() {
  auto opened = open_printer_ ? open_printer_() : printer::OpenPrinter(kPrinterDevice, dos::ProcessEnvironment());
  if (!opened.ok()) {
    ShowError(kPrinterError);
    return nullptr;
  }
  return std::move(*opened);
}

// A key pressed while printing: Escape stops, any other key is dropped. A
// resize is followed at once; nothing here waits for a key.
bool Editor::EscapePressed() {
  while (console_.EventWaiting()) {
    console::Event event = console_.ReadEvent();
    if (std::holds_alternative<console::ResizeEvent>(event)) {
      HandleResize();
      continue;
    }
    auto* word = std::get_if<console::KeyWord>(&event);
    if (!word) continue;
    KeyInput in = NormaliseKey(*word, config_.AltKeyScan, config_.EnhancedKeyboard);
    if (!in.is_char && in.code < kKeyCodeCount && config_.Keys[in.code] == static_cast<uint8_t>(Cmd::Escape)) {
      return true;
    }
  }
  return false;
}

bool Editor::PrintLines(LineNo first, LineNo last,
                        const std::function<std::string(LineNo, std::string_view)>& part) {
  model_.CommitLine();
  std::unique_ptr<printer::PrinterOutput> out = OpenPrinter();
  if (!out) return false;
  ShowMessage(kPressEscape);
  console_.Present();
  bool failed = false;
  PrintLayout layout{config_.PrintLeftMargin, config_.PrintPageLength, config_.PrintTopMargin,
                     config_.PrintBottomMargin};
  PagePrinter pages(layout, [&](std::string_view bytes) {
    bool ok = out->Write(bytes).ok();
    failed = failed || !ok;
    return ok;
  });
  bool all = pages.Start();
  HeapRef ref = model_.NodeAt(Cur(), first);
  for (LineNo n = first; all && n <= last; ++n, ref = model_.NextNode(ref)) {
    all = !EscapePressed() && pages.Line(part(n, model_.NodeText(ref)));
  }
  // Also after Escape or an error: the sheet in the printer comes out.
  if (config_.FormFeedAfterPrint) (void)pages.FormFeed();
  failed = !out->Close().ok() || failed;
  message_shown_ = false;
  redraw_all_ = true;
  if (failed) ShowError(kPrinterError);
  return all && !failed;
}

bool Editor::PrintAll() { return PrintLines(1, Cur().count, WholeLine); }

// The block's lines; a character or column block gives only its part of
// them, as WriteBlock writes it. A character block that ends in column 1
// ends with the line before.
bool Editor::PrintBlock() {
  const Block blk = model_.block();
  const TextBuffer& buffer = Cur();
  if (!BlockIn(blk, buffer.id)) return false;
  LineNo last = blk.end_line;
  bool char_block = blk.type == BlockType::kChar || blk.type == BlockType::kInclusive;
  if (char_block && blk.end_col == 1 && last > blk.begin_line) --last;
  bool expand = config_.TabsExpand;
  return PrintLines(blk.begin_line, last, [&](LineNo n, std::string_view stored) {
    return BlockLineText(blk, buffer.id, n, stored, buffer.phys_tab, expand);
  });
}

bool Editor::SendFormFeed() {
  std::unique_ptr<printer::PrinterOutput> out = OpenPrinter();
  if (!out) return false;
  bool ok = out->Write("\f").ok();
  ok = out->Close().ok() && ok;
  if (!ok) ShowError(kPrinterError);
  return ok;
}

// The answer replaces the setting when it lies in 0..200; any other answer
// leaves the setting as it was.
bool Editor::AskPrintSetting(std::string_view question, uint16_t* setting) {
  std::optional<std::string> answer = Prompt(question, std::to_string(*setting), kSettingDigits, true);
  if (!answer || answer->empty()) return false;
  unsigned long value = std::stoul(*answer);
  if (value > kMaxPrintSetting) return false;
  *setting = static_cast<uint16_t>(value);
  return true;
}

bool Editor::SetPrintLeftMargin() {
  return AskPrintSetting("Printer left margin [0..200]:", &config_.PrintLeftMargin);
}

bool Editor::SetPrintPageLength() {
  return AskPrintSetting("Printer page length [0..200]:", &config_.PrintPageLength);
}

bool Editor::SetPrintTopMargin() {
  return AskPrintSetting("Printer top margin [0..200]:", &config_.PrintTopMargin);
}

bool Editor::SetPrintBottomMargin() {
  return AskPrintSetting("Printer bottom margin [0..200]:", &config_.PrintBottomMargin);
}

}  // namespace pelk::editor
