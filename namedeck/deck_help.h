#pragma once
// The four help pages of the address book program.

#include <string>
#include <string_view>

#include "namedeck/deck_screen.h"

namespace pelk::namedeck {

struct HelpFacts {
  std::string printer;      ///< the PRINTER setting
  std::string book_path;    ///< as the user should read it
  bool network_mode = false;
};

/// Shows the pages one after the other, each until a key; the caller
/// redraws the form afterwards.
void ShowHelp(DeckScreen& screen, const HelpFacts& facts);

/// The book's path as page 2 shows it: a DOS path in upper case; a host
/// path (one that starts with "/") as the host names the file, since its
/// case and separators matter there.
std::string ShownBookPath(std::string_view path);

}  // namespace pelk::namedeck
