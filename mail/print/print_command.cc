#include "mail/print/print_command.h"

#include <string>

#include "mail/print/print_check.h"
#include "platform/dos/files.h"
#include "platform/dos/runtime_error.h"
#include "platform/dos/text_file.h"
#include "platform/printer/printer.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {

constexpr std::string_view kFirstLine = " ";
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kFormFeed = 12;

// The printer's failures end the command, not the program: a pipe command
// that is missing must not cost the user the message being composed. The
// reason and the request for a key share the bottom row, so they are one
// text: shown one after the other, the second would hide the first.
void ReportPrinterError(CommandContext& ctx, int code) {
  ModalScope modal(ctx);
  screen::ShowStatus(ctx.tk, ctx.palette, PrinterErrorText(code));
  (void)ctx.tk.ReadInput();
}

dos::Status PrintLines(CommandContext& ctx, dos::TextReader& in, printer::PrinterOutput& out,
                       bool& cancelled) {
  dos::Status status = out.Write(std::string(kFirstLine) + std::string(kLineEnd));
  while (status) {
    // Printed whole: a printout that silently loses the end of a long
    // line would misquote the message.
    std::optional<std::string> line = in.ReadLine();
    if (!line) break;
    if (!WaitForPrinter(ctx)) {
      cancelled = true;
      break;
    }
    status = out.Write(*line + std::string(kLineEnd));
  }
  if (status && ctx.config.eject.str() == "Y") status = out.Write(std::string(1, kFormFeed));
  return status;
}

}  // namespace

std::string PrinterErrorText(int code) {
  return " Cannot print: " + std::string(dos::ErrorText(code)) + ", press any key ";
}

bool PrintFile(CommandContext& ctx, std::string_view path) {
  dos::Result<dos::TextReader> in = dos::TextReader::Open(path);
  if (!in) dos::RuntimeError(in.error(), path);
  auto out = printer::OpenPrinter(ctx.config.printer.str(), ctx.env);
  if (!out) {
    ReportPrinterError(ctx, out.error());
    return false;
  }
  bool cancelled = false;
  dos::Status status = PrintLines(ctx, *in, **out, cancelled);
  dos::Status closed = (*out)->Close();
  if (!in->status()) dos::RuntimeError(in->status().error(), path);
  (void)in->Close();
  if (!status || !closed) ReportPrinterError(ctx, status ? closed.error() : status.error());
  return !cancelled;
}

void PrintCurrentMessage(CommandContext& ctx) {
  if (ctx.message_count == 0) return;
  EnterUserMailDirectory(ctx.config);
  (void)ctx.tk.SaveScreen(kPrintSlot);
  bool ready = WaitForPrinter(ctx);
  (void)ctx.tk.RestoreScreen(kPrintSlot);
  if (!ready) {
    (void)ctx.tk.FreeScreen(kPrintSlot);
    return;
  }
  if (ctx.extract_message && ctx.extract_message()) {
    std::string extract = UserMailFile(ctx.config, ".TMP");
    if (WaitForPrinter(ctx) && dos::Exists(extract)) (void)PrintFile(ctx, extract);
    if (dos::Exists(extract)) {
      dos::Status removed = dos::Remove(extract);
      if (!removed) dos::RuntimeError(removed.error(), extract);
    }
  }
  (void)ctx.tk.RestoreScreen(kPrintSlot);
  (void)ctx.tk.FreeScreen(kPrintSlot);
}

void PrintComposeFile(CommandContext& ctx) {
  (void)ctx.tk.SaveScreen(kComposePrintSlot);
  bool ready = WaitForPrinter(ctx);
  (void)ctx.tk.RestoreScreen(kComposePrintSlot);
  if (ready) {
    (void)PrintFile(ctx, UserMailFile(ctx.config, ".NEW"));
    (void)ctx.tk.RestoreScreen(kComposePrintSlot);
  }
  (void)ctx.tk.FreeScreen(kComposePrintSlot);
}

}  // namespace pelk::mail
