/*
 * Runs one whole session of the address book program over a caller-supplied toolkit. RunNamedeck
 * saves the current directory and screen contents and picks colour from the options or the
 * display. It resolves the book path with BookPathFor and reads print settings from beside that
 * file. It then draws an empty form and opens the book through a BookSession, which may ask to
 * convert an older file via AskToConvert. After the command loop, SaveAtExit writes a changed
 * book, and the screen, idle hook and directory are restored. The exit code reports only whether
 * the save succeeded.
 */
#include "namedeck/namedeck_program.h"

#include "config/configuration.h"
#include "namedeck/address_book_path.h"
#include "namedeck/book_session.h"
#include "namedeck/namedeck_app.h"
#include "platform/toolkit/key_codes.h"

namespace pelk::namedeck {

namespace {

std::string MailRootOf(const dos::EnvLookup& env) {
  return config::MailRoot(config::Environment::FromLookup(env));
}

// Enter goes on with the conversion, Esc leaves the book alone; other keys
// are not echoed anywhere and wait on.
bool AskToConvert(DeckScreen& screen) {
  screen.ShowMessage(kConvertPrompt);
  screen.tk().GotoXY(1, 1);
  for (;;) {
    const toolkit::KeyInput key = screen.tk().ReadInput();
    // Inputs without a character, such as arrows and function keys, are skipped; only Enter or Esc
    // among characters end the wait.
    if (!key.character) continue;
    if (key.code == toolkit::kEnter) break;
    if (key.code == toolkit::kEsc) return false;
  }
  // The "converting" message replaces the prompt and is presented at once, because the conversion
  // follows before the screen is redrawn.
  screen.ShowMessage(kConverting);
  screen.tk().Present();
  return true;
}

void TellReadOnly(DeckScreen& screen, const BookSession& session) {
  // An empty notice means the book may be changed, and nothing is shown.
  const std::string_view notice = ReadOnlyNotice(session.read_only());
  if (!notice.empty()) screen.ShowNotice(notice);
}

// The save at the end; false when a changed book stays unsaved.
bool SaveAtExit(DeckScreen& screen, BookSession& session, const AddressBook& book) {
  screen.ShowMessage(kPleaseWait);
  // Presenting before SaveIfChanged puts the wait message on screen while the file is written.
  screen.tk().Present();
  const SaveOutcome saved = session.SaveIfChanged(book);
  // Nothing-to-save and saved count as success; a book changed on disk or a failed write leaves
  // the edits unsaved, and the exit code becomes 1.
  switch (saved.result) {
    case SaveResult::kNothingToSave:
    case SaveResult::kSaved:
      return true;
    case SaveResult::kChangedOnDisk:
      screen.ShowNotice(kChangedOnDiskNotice);
      return false;
    case SaveResult::kFailed:
      // The notice is the fixed text, then the DOS error text, then a trailing space, e.g. " The
      // book could NOT be saved: Path not found ".
      screen.ShowNotice(std::string(kSaveFailedNotice) + std::string(dos::ErrorText(saved.error)) + " ");
      return false;
  }
  return false;
}

}  // namespace

bool BookFollowsLogin(const NamedeckOptions& options, const dos::EnvLookup& env) {
  const std::optional<std::string> namedeck_env = env("NAMEDECK");
  // An empty NAMEDECK counts as unset, so an empty value still ties the book to the login.
  return options.network_mode || !namedeck_env || namedeck_env->empty();
}

std::string BookPathFor(const NamedeckOptions& options, const dos::EnvLookup& env,
                        const MailIdentifier& mail_identifier) {
  const std::string root = MailRootOf(env);
  // Network mode ignores NAMEDECK and calls mail_identifier exactly once.
  if (options.network_mode) return AddressBookPath(true, std::nullopt, root, mail_identifier());
  const std::optional<std::string> namedeck_env = env("NAMEDECK");
  // A set NAMEDECK is returned unchanged, and mail_identifier is not called, so no connection is
  // needed.
  if (namedeck_env && !namedeck_env->empty()) return *namedeck_env;
  return AddressBookPath(false, std::nullopt, root, "", OwnBookPath(root, mail_identifier()));
}

int RunNamedeck(NamedeckRun& run) {
  toolkit::Toolkit& tk = run.tk;
  const std::string start_directory = dos::GetCurrentDirectory();
  const console::Screen before = tk.CopyScreen();

  // A /C or /B given on the command line wins; without either, the display's own colour capability
  // decides.
  const bool color = run.options.color.value_or(tk.ColorDisplay());
  DeckScreen screen(tk, color);
  // The idle callback holds a reference to screen, so it is cleared before screen goes out of
  // scope at the end.
  if (run.options.clock) tk.SetIdle([&screen] { screen.DrawClock(); });
  const std::string path = BookPathFor(run.options, run.env, run.mail_identifier);
  const PrintSettings print = ReadPrintSettings(ConfigPathBeside(path));

  AddressBook book;
  if (run.options.banner) screen.DrawBanner();
  screen.DrawWindow();
  // The form is drawn with an empty book before opening, so the wait message has a frame while the
  // file is read.
  screen.DrawForm(book);
  screen.ShowMessage(kPleaseWait);
  tk.Present();

  BookSession session(path);
  // The callback lets the session ask the user before converting an older layout; answering Esc
  // makes it report declined.
  auto loaded = session.Open(book, {[&screen] { return AskToConvert(screen); }, {}});
  bool saved = true;
  // A declined conversion skips the loop and the save, so saved stays true and the exit code is 0;
  // an open that returned no result still runs the program.
  if (!(loaded && loaded->declined)) {
    screen.RedrawFrame();
    TellReadOnly(screen, session);
    NamedeckApp app(screen, book, session, print,
                    HelpFacts{print.printer, ShownBookPath(path), run.options.network_mode}, run.env);
    app.RunLoop();
    saved = SaveAtExit(screen, session, book);
  }

  tk.SetIdle({});
  // The screen copied at start is put back, and the working directory is restored next, whatever
  // the book's outcome.
  tk.PutBack(before);
  tk.Present();
  (void)dos::ChangeDirectory(start_directory);
  return saved ? 0 : 1;
}

}  // namespace pelk::namedeck
