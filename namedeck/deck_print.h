#pragma once
// Alt-P: the current entry on the printer, and where the printer is (the
// PRINTER and EJECT lines of MAILER.CFG).

#include <string>
#include <string_view>
#include <vector>

#include "namedeck/address_entry.h"
#include "platform/dos/paths.h"
#include "platform/dos/result.h"

namespace pelk::namedeck {

struct PrintSettings {
  std::string printer = "LPT1";  ///< a DOS printer device or a file
  char eject = 'N';              ///< 'Y': a form feed ends every printout
};

/// Applies one MAILER.CFG line: a line whose upper-case form begins with
/// PRINTER or EJECT sets that setting to the line's words 2 to 6.
void ApplyPrintLine(PrintSettings& settings, std::string& eject_text, std::string_view line);

/// Reads the PRINTER and EJECT lines of the file at `config_path`; a file
/// that is missing or cannot be read leaves what was read so far. The
/// eject setting becomes the first character of its value in upper case.
PrintSettings ReadPrintSettings(std::string_view config_path);

/// The 14 lines of a printout.
std::vector<std::string> PrintLines(const AddressEntry& entry);

/// Writes the printout (CR LF after every line, a form feed after the last
/// with eject 'Y') to the printer the settings name.
dos::Status PrintEntry(const AddressEntry& entry, const PrintSettings& settings,
                       const dos::EnvLookup& env);

}  // namespace pelk::namedeck
