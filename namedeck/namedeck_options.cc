/*
 * Turns the argument list into one NamedeckOptions in a single left-to-right pass. ApplySwitch
 * first tries each argument as a DOS switch and only sets fields. The loop then handles the long
 * options: --help and --version stop the pass at once, and --import and --export also consume the
 * argument after them. UsageError builds a result holding only the action and the message, so a
 * bad argument drops every switch seen so far. Unknown arguments that do not begin with "--" pass
 * without effect.
 */
#include "namedeck/namedeck_options.h"

#include "namedeck/ascii_text.h"

#include <string_view>

#include "platform/dos/help_version.h"

namespace pelk::namedeck {
namespace {

// Applies a DOS switch; false when the argument is none.
bool ApplySwitch(const std::string& arg, NamedeckOptions& options) {
  // The switch is uppercased before the exact comparison, so "/c" and "/C" match but "/CX" or
  // "/C:" are not switches.
  const std::string key = AsciiUpper(arg);
  // Each switch only assigns a field, so a later /C or /B overwrites an earlier one: "/C /B"
  // leaves color false.
  if (key == "/C") options.color = true;
  else if (key == "/B") options.color = false;
  else if (key == "/A") options.banner = false;
  else if (key == "/N") options.network_mode = true;
  else if (key == "/W") options.clock = false;
  else return false;
  return true;
}

// Every field but action and error keeps its default, so switches parsed before the error do not
// reach the caller.
NamedeckOptions UsageError(std::string error) {
  NamedeckOptions options;
  options.action = Action::kUsageError;
  options.error = std::move(error);
  return options;
}

}  // namespace

NamedeckOptions ParseNamedeckOptions(const std::vector<std::string>& args) {
  NamedeckOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (ApplySwitch(arg, options)) continue;
    // A fresh NamedeckOptions is returned, so earlier switches are dropped and later arguments,
    // even bad ones, are never read.
    if (arg == "--help" || arg == "-h") return NamedeckOptions{.action = Action::kHelp};
    if (arg == "--version") return NamedeckOptions{.action = Action::kVersion};
    if (arg == "--import" || arg == "--export") {
      // action is still kRun only when no --import or --export came before, so "--import a
      // --export b" and a repeated "--import" are both errors.
      if (options.action != Action::kRun) return UsageError("only one of --import and --export");
      // With args {"--import"}, i is 0 and 0 + 1 >= 1, so the name is missing.
      if (i + 1 >= args.size()) return UsageError(arg + " needs a file name");
      options.action = arg == "--import" ? Action::kImport : Action::kExport;
      // Advancing i here consumes the name, so "--import /c" stores "/c" as the file and never
      // tries it as a switch.
      options.file = args[++i];
      continue;
    }
    // Only the "--" prefix is refused; an argument such as "-x" or "foo" falls through and is
    // ignored.
    if (arg.starts_with("--")) return UsageError("unknown option " + arg);
    // Anything else is ignored, as the DOS program did.
  }
  return options;
}

std::string NamedeckUsage() {
  return "Usage: namedeck [/C|/B] [/A] [/N] [/W]\n"
         "       namedeck [/N] --import FILE\n"
         "       namedeck [/N] --export FILE.vcf\n"
         "\n"
         "NameDeck keeps your personal address book, whose nicknames the mailer\n"
         "expands when you address mail.\n"
         "\n"
         "  /C        colour screen\n"
         "  /B        black and white screen\n"
         "  /A        no banner or background (when started by another program)\n"
         "  /N        the book in your mail directory, whatever NAMEDECK says\n"
         "  /W        no clock on the screen\n"
         "  --import FILE   add the contacts of a vCard 3.0/4.0 file, an abook\n"
         "                  addressbook file or mutt alias lines to the book\n"
         "  --export FILE   write the book as a vCard 4.0 file\n"
         "  --help          this text\n"
         "  --version       the program's version\n"
         "\n"
         "The book is namedeck.dat in your mail directory on the Pelk volume\n"
         "(PELKROOT, else drive Z:); NAMEDECK=path names another file.\n";
}

std::string NamedeckVersion() { return dos::VersionLine("namedeck"); }

}  // namespace pelk::namedeck
