/*
 * Reads the PRINTER and EJECT settings from a configuration file and sends one entry to the
 * printer they name. ReadPrintSettings passes each line through ApplyPrintLine. PrintEntry joins
 * the PrintLines output into one byte string and writes it in a single call.
 */
#include "namedeck/deck_print.h"

#include "namedeck/ascii_text.h"

#include "config/take_words.h"
#include "platform/dos/text_file.h"
#include "platform/printer/printer.h"

namespace pelk::namedeck {

namespace {

constexpr int kFirstValueWord = 2;
constexpr int kValueWords = 5;
constexpr char kFormFeed = 12;

}  // namespace

void ApplyPrintLine(PrintSettings& settings, std::string& eject_text, std::string_view line) {
  // Matching is by prefix and ignores case; a later matching line overrides an earlier one.
  if (StartsWithNoCase(line, "PRINTER")) {
    settings.printer = config::TakeWords(line, kFirstValueWord, kValueWords);
  } else if (StartsWithNoCase(line, "EJECT")) {
    eject_text = config::TakeWords(line, kFirstValueWord, kValueWords);
  }
}

PrintSettings ReadPrintSettings(std::string_view config_path) {
  PrintSettings settings;
  // Seeding with the default 'N' keeps it when no EJECT line appears. An EJECT line with no value
  // words empties the text, which becomes ' ' and so never ejects.
  std::string eject_text(1, settings.eject);
  if (auto reader = dos::TextReader::Open(config_path)) {
    while (auto line = reader->ReadLine255()) ApplyPrintLine(settings, eject_text, *line);
  }
  settings.eject = eject_text.empty() ? ' ' : AsciiUpper(eject_text.substr(0, 1)).front();
  return settings;
}

std::vector<std::string> PrintLines(const AddressEntry& e) {
  return {
      "",
      "  Name: " + e.real_name.str(),
      " Email: " + e.mailbox.str() + ", (" + e.nickname.str() + ")",
      "        " + e.comments.str(),
      " ",
      " Phone: " + e.phone.str(),
      " ",
      " Address: " + e.address[0].str(),
      "          " + e.address[1].str(),
      "          " + e.address[2].str(),
      "          " + e.address[3].str(),
      " ",
      " ",
      " ",
  };
}

dos::Status PrintEntry(const AddressEntry& entry, const PrintSettings& settings,
                       const dos::EnvLookup& env) {
  auto printer = printer::OpenPrinter(settings.printer, env);
  if (!printer) return printer.status();
  std::string bytes;
  for (const std::string& line : PrintLines(entry)) bytes += line + "\r\n";
  if (settings.eject == 'Y') bytes += kFormFeed;
  dos::Status written = (*printer)->Write(bytes);
  // Close runs even when Write failed. The write's error is returned if there was one; otherwise
  // the close status is returned.
  dos::Status closed = (*printer)->Close();
  return written ? closed : written;
}

}  // namespace pelk::namedeck
