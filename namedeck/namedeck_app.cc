/*
 * Turns keys into commands and runs them against the book and the form. CommandFor picks a table
 * by whether the input is a character. RunLoop reads input until a quit command and hands the rest
 * to Run, and each command redraws what it changed. Commands that change the book first ask
 * RefuseChange, which shows why changes are off; they then report their changes to the session
 * through MarkChanged.
 */
#include "namedeck/namedeck_app.h"

#include "namedeck/ascii_text.h"

#include <span>
#include <utility>

#include "platform/toolkit/input_field.h"
#include "platform/toolkit/key_codes.h"
#include "screen/read_line.h"

namespace pelk::namedeck {

namespace tkc = toolkit;

namespace {

struct KeyCommand {
  int code;
  Command command;
};

// Extended keys and mouse reports; the digits and Esc come as characters.
constexpr KeyCommand kExtendedKeys[] = {
    {tkc::kF1, Command::kHelp},      {tkc::kF2, Command::kAdd},
    {tkc::kF3, Command::kQuit},      {tkc::AltLetter('X'), Command::kQuit},
    {tkc::kF4, Command::kFind},      {tkc::kLeftClick, Command::kFind},
    {tkc::kF5, Command::kDelete},    {tkc::kDel, Command::kDelete},
    {tkc::kF6, Command::kEdit},      {tkc::kRightClick, Command::kEdit},
    {tkc::kPgDn, Command::kNext},    {tkc::kDown, Command::kNext},
    {tkc::kRight, Command::kNext},   {tkc::kMouseDown, Command::kNext},
    {tkc::kMouseRight, Command::kNext},
    {tkc::kPgUp, Command::kPrevious}, {tkc::kUp, Command::kPrevious},
    {tkc::kLeft, Command::kPrevious}, {tkc::kMouseUp, Command::kPrevious},
    {tkc::kMouseLeft, Command::kPrevious},
    {tkc::kHome, Command::kFirst},   {tkc::kEnd, Command::kLast},
    {tkc::AltLetter('P'), Command::kPrint},
};

// Kept apart from kExtendedKeys because a character and an extended key can share a code number;
// the input's character flag chooses the table.
constexpr KeyCommand kCharacterKeys[] = {
    {'1', Command::kHelp},   {'2', Command::kAdd},  {'3', Command::kQuit},
    {tkc::kEsc, Command::kQuit}, {'4', Command::kFind}, {'5', Command::kDelete},
    {'6', Command::kEdit},   {tkc::kEnter, Command::kNext},
};

}  // namespace

Command CommandFor(toolkit::KeyInput key) {
  const std::span<const KeyCommand> table =
      key.character ? std::span<const KeyCommand>(kCharacterKeys) : std::span<const KeyCommand>(kExtendedKeys);
  for (const KeyCommand& k : table) {
    // The first match wins. A key in neither table gives kNone, which Run ignores.
    if (k.code == key.code) return k.command;
  }
  return Command::kNone;
}

NamedeckApp::NamedeckApp(DeckScreen& screen, AddressBook& book, BookSession& session,
                         PrintSettings print, HelpFacts help, dos::EnvLookup env)
    : screen_(screen), book_(book), session_(session), print_(std::move(print)),
      help_(std::move(help)), env_(std::move(env)) {}

void NamedeckApp::RunLoop() {
  screen_.DrawForm(book_);
  for (;;) {
    const Command command = CommandFor(screen_.tk().ReadInput());
    // Quit ends the loop here, so Run treats kQuit as nothing to do.
    if (command == Command::kQuit) return;
    Run(command);
  }
}

void NamedeckApp::Run(Command command) {
  switch (command) {
    case Command::kHelp: Help(); break;
    case Command::kAdd: Add(); break;
    case Command::kFind: Find(); break;
    case Command::kDelete: Delete(); break;
    case Command::kEdit: Edit(); break;
    case Command::kPrint: Print(); break;
    case Command::kNext: book_.MoveNext(); screen_.ShowEntry(book_); break;
    case Command::kPrevious: book_.MovePrevious(); screen_.ShowEntry(book_); break;
    case Command::kFirst: book_.MoveFirst(); screen_.ShowEntry(book_); break;
    case Command::kLast: book_.MoveLast(); screen_.ShowEntry(book_); break;
    case Command::kQuit:
    case Command::kNone: break;
  }
}

void NamedeckApp::Redraw() { screen_.DrawForm(book_); }

std::string_view ReadOnlyNotice(ReadOnlyReason reason) {
  switch (reason) {
    case ReadOnlyReason::kNone: return {};
    case ReadOnlyReason::kInUse: return kInUseNotice;
    case ReadOnlyReason::kUnreadable: return kUnreadableNotice;
    case ReadOnlyReason::kReadOnlyFile: return kReadOnlyNotice;
  }
  // Reached only for a value outside the enumerators.
  return {};
}

bool NamedeckApp::RefuseChange() {
  const std::string_view notice = ReadOnlyNotice(session_.read_only());
  if (notice.empty()) return false;
  screen_.ShowNotice(notice);
  return true;
}

void NamedeckApp::Help() {
  ShowHelp(screen_, help_);
  Redraw();
}

void NamedeckApp::Add() {
  if (RefuseChange()) return;
  if (!book_.AddBlank()) {
    screen_.ShowNotice(kBookFullNotice);
    return;
  }
  // Marked before Edit, so a new entry counts as a change even when every field is left blank.
  session_.MarkChanged();
  Edit();
}

void NamedeckApp::Edit() {
  if (book_.empty() || RefuseChange()) return;
  // The copy is compared after the last field, so one MarkChanged covers the whole edit. An edit
  // that ends with the same values marks nothing.
  const AddressEntry before = book_.Current();
  screen_.ShowKeyLine(kEditLine);
  screen_.ShowEntry(book_);
  for (const FieldPlace& place : kFields) EditField(place);
  if (!(book_.Current() == before)) session_.MarkChanged();
  Redraw();
}

void NamedeckApp::EditField(const FieldPlace& place) {
  const ColorPair in = screen_.palette().input;
  const int row = screen_.Row(place.row);
  std::string value(FieldValue(book_.Current(), place.field));
  if (place.input == Input::kToolkit) {
    value = tkc::InputField(screen_.tk(), place.col, row, in.fg, in.bg, value, place.maximum).value;
  } else {
    // The cursor is shown only while the scrolling input runs; its result is ignored, and only the
    // edited value is kept.
    screen_.tk().CursorOn();
    (void)screen::ReadLine(screen_.tk(), place.col, row, place.shown, place.maximum, in.fg, in.bg,
                           value);
    screen_.tk().CursorOff();
  }
  // The scrolling field takes control keys (Ctrl-Z, Ctrl-J) as characters.
  SetField(book_.Current(), place.field, TrimSpaces(BlankControls(value)));
  // By now the field holds the value with control characters blanked and spaces trimmed. Redrawing
  // shows that stored text rather than what was typed.
  screen_.ShowEntry(book_);
}

void NamedeckApp::Find() {
  screen_.DrawPromptBox(kSearchPrompt);
  const ColorPair d = screen_.palette().data;
  // search_ is passed in as the starting text, so the last search text is offered again on the
  // next Find.
  search_ = tkc::InputField(screen_.tk(), kSearchColumn, screen_.Row(kPromptRow), d.fg, d.bg,
                            search_, kSearchWidth).value;
  screen_.ErasePromptBox();
  // The box is erased before searching. Redraw afterwards shows whichever entry FindNext left
  // current.
  book_.FindNext(search_);
  Redraw();
}

void NamedeckApp::Delete() {
  if (book_.empty() || RefuseChange()) return;
  screen_.DrawPromptBox(kDeletePrompt);
  screen_.tk().GotoXY(kDeleteCursorColumn, screen_.Row(kPromptRow));
  screen_.tk().CursorOn();
  const toolkit::KeyInput key = screen_.tk().ReadInput();
  screen_.tk().CursorOff();
  screen_.ErasePromptBox();
  // Only Y or y typed as a character deletes; any other key, including extended keys and mouse
  // events, keeps the entry.
  if (key.character && (key.code == 'Y' || key.code == 'y')) {
    book_.DeleteCurrent();
    session_.MarkChanged();
  }
  Redraw();
}

void NamedeckApp::Print() {
  if (book_.empty()) return;
  dos::Status printed = PrintEntry(book_.Current(), print_, env_);
  if (!printed) {
    // The trailing space pads the error text the way the other notices are padded.
    screen_.ShowNotice(std::string(kPrintFailedNotice) + std::string(dos::ErrorText(printed.error())) +
                       " ");
  }
}

}  // namespace pelk::namedeck
