#pragma once
// The address book program's command loop and its commands (Help, Add,
// Edit, Find, Delete, Print and moving through the book) over one form.

#include <string>
#include <string_view>

#include "namedeck/address_book.h"
#include "namedeck/book_session.h"
#include "namedeck/deck_help.h"
#include "namedeck/deck_print.h"
#include "namedeck/deck_screen.h"
#include "platform/dos/paths.h"

namespace pelk::namedeck {

/// What the loop does with a key.
enum class Command {
  kNone, kHelp, kAdd, kQuit, kFind, kDelete, kEdit, kNext, kPrevious, kFirst, kLast, kPrint,
};

/// The command a key stands for; F1 to F10 count as the digits 1 to 9 and 0.
Command CommandFor(toolkit::KeyInput key);

/// What the message row says when changes are off for `reason`; empty for
/// kNone.
std::string_view ReadOnlyNotice(ReadOnlyReason reason);

class NamedeckApp {
 public:
  NamedeckApp(DeckScreen& screen, AddressBook& book, BookSession& session,
              PrintSettings print, HelpFacts help, dos::EnvLookup env);

  /// Draws the form and runs commands until a quit key.
  void RunLoop();
  /// One command (the loop's body), for the loop and tests.
  void Run(Command command);

  const std::string& search_text() const { return search_; }

 private:
  void Help();
  void Add();
  void Edit();
  void EditField(const FieldPlace& place);
  void Find();
  void Delete();
  void Print();
  /// True when changes are off in this run; says why first.
  bool RefuseChange();
  void Redraw();

  DeckScreen& screen_;
  AddressBook& book_;
  BookSession& session_;
  PrintSettings print_;
  HelpFacts help_;
  dos::EnvLookup env_;
  std::string search_;
};

}  // namespace pelk::namedeck
