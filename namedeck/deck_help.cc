/*
 * Shows four help pages in turn over the form window's inside: each is cleared by BeginPage and
 * held by EndPage until a key or mouse event. Page two is filled in from HelpFacts. It wraps the
 * printer name into two rows, and the book's path into the storage line plus up to three rows
 * below it. ShowHelp runs the pages in order, and ShownBookPath gives the path in the form page
 * two is meant to show.
 */
#include "namedeck/deck_help.h"

#include "namedeck/ascii_text.h"

#include <vector>

#include "platform/dos/paths.h"

namespace pelk::namedeck {

namespace {

constexpr int kTextColumn = 9;
constexpr int kArrowColumn = 8;
constexpr int kStampArrowColumn = 73;
constexpr int kStampLineStart = 60;
constexpr unsigned char kVertical = 179, kHorizontal = 196, kCornerUp = 192, kCornerDown = 217;
constexpr unsigned char kArrowRight = 16, kArrowLeft = 17;

// Room on the storage line after its label, and on a whole row of the
// window from the text column on.
constexpr std::string_view kStorageLabel = "NAMEDECK will store information in: ";
// Both rooms count columns up to and including kInsideRight; the first also leaves out the 36
// characters of the storage label written before the path.
constexpr int kPathFirstRoom = kInsideRight - kTextColumn - static_cast<int>(kStorageLabel.size()) + 1;
constexpr int kRowRoom = kInsideRight - kTextColumn + 1;
constexpr int kStorageRow = 13;
constexpr int kPrinterRow = 6;
constexpr std::size_t kPrinterRows = 2;  // rows T+6 and T+7
constexpr int kLastHintRow = 15;
constexpr int kLastPathRow = 16;

std::string Ch(unsigned char c) { return std::string(1, static_cast<char>(c)); }

void Text(DeckScreen& s, int col, int below, std::string_view text) {
  const ColorPair d = s.palette().data;
  s.tk().WriteAt(col, s.Row(below), d.fg, d.bg, text);
}

// Rows 1 and 2 hold the title, position, stamp and rule drawn by DrawForm; they stay in view while
// pages one to three show.
void BeginPage(DeckScreen& s) { s.ClearInside(3, 16); }

void EndPage(DeckScreen& s) { s.ShowNotice(kPressAnyKey); }

void PageOne(DeckScreen& s) {
  BeginPage(s);
  Text(s, kTextColumn, 4, "NAMEDECK was designed to allow you to maintain a database of");
  Text(s, kTextColumn, 5, "names, addresses, telephone numbers, and electronic mailboxs.");
  Text(s, kTextColumn, 7, "This program can run stand-alone, or as a PELK compatible");
  Text(s, kTextColumn, 8, "application.");
  EndPage(s);
}

// `text` cut into `first_room` characters and whole rows of the window's
// inside below, at most `most` rows; what does not fit is left out.
std::vector<std::string> WrapRows(std::string_view text, std::size_t first_room, std::size_t most) {
  // The first row is pushed even for empty text, so the result always has at least one row;
  // PageTwo relies on this when it prefixes rows[0] with the label.
  std::vector<std::string> rows{std::string(text.substr(0, first_room))};
  // Each later row takes kRowRoom characters, and the loop stops once `most` rows exist: with most
  // 2, a text three rows long loses its third.
  for (std::size_t at = first_room; at < text.size() && rows.size() < most; at += kRowRoom) {
    rows.push_back(std::string(text.substr(at, kRowRoom)));
  }
  return rows;
}

// The path cut into the storage line's rest and whole rows below it; a path
// too long for the window keeps its end, which names the file.
std::vector<std::string> PathRows(std::string path) {
  // Rows 13 to 16 give the storage line plus three full rows. A longer path is cut to "..." and
  // its last room-3 characters, exactly room in all, which WrapRows splits into at most four rows.
  const std::size_t room = kPathFirstRoom + kRowRoom * (kLastPathRow - kStorageRow);
  if (path.size() > room) path = "..." + path.substr(path.size() - (room - 3));
  return WrapRows(path, kPathFirstRoom, kLastPathRow - kStorageRow + 1);
}

void WrappedText(DeckScreen& s, int below, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) Text(s, kTextColumn, below + static_cast<int>(i), rows[i]);
}

void PageTwo(DeckScreen& s, const HelpFacts& facts) {
  BeginPage(s);
  Text(s, kTextColumn, 4, "NAMEDECK will use a mouse if your mouse driver is loaded.");
  // A printer that is a host file may need the empty row below.
  WrappedText(s, kPrinterRow,
              WrapRows("ALT-P will print the current entry to the " + facts.printer + ": printer.",
                       kRowRoom, kPrinterRows));
  // Row 8 starts the switch lines, so the printer sentence above is held to rows 6 and 7; anything
  // longer is dropped rather than written over them.
  Text(s, kTextColumn, 8, "C>NAMEDECK /B    {forces black&white mode}");
  Text(s, kTextColumn, 9, "C>NAMEDECK /C    {forces color mode}");
  Text(s, kTextColumn, 10, "C>NAMEDECK /N    {novell version}");
  Text(s, kTextColumn, 11, "C>NAMEDECK /W    {Disable the onscreen clock}");
  std::vector<std::string> rows = PathRows(facts.book_path);
  rows[0] = std::string(kStorageLabel) + rows[0];
  WrappedText(s, kStorageRow, rows);
  // hint is 13 plus the path's row count, and both hint lines need hint+1 to be at most 15. A
  // one-row path gives rows 14 and 15; a two-row path gives hint 15, so the hint is skipped.
  const int hint = kStorageRow + static_cast<int>(rows.size());
  if (!facts.network_mode && hint + 1 <= kLastHintRow) {
    Text(s, kTextColumn, hint, "From DOS, Type  C>SET NAMEDECK=c:\\spool\\namedeck.dat");
    Text(s, kTextColumn, hint + 1, "to change the name of the database filename.");
  }
  EndPage(s);
}

void PageThree(DeckScreen& s) {
  BeginPage(s);
  Text(s, kArrowColumn, 3, Ch(kVertical));
  Text(s, kArrowColumn, 4,
       Ch(kCornerUp) + Ch(kHorizontal) + Ch(kArrowRight) +
           " This tells you how many entries you have in your database,");
  Text(s, kArrowColumn, 5, "    and what is your current position in the database.");
  Text(s, kArrowColumn, 7,
       "    This copy of the program can store up to " + std::to_string(kBookCapacity) +
           " entries.");
  // The column-73 line runs down rows 3 to 8 and turns at row 9. There the horizontal run fills
  // columns 60 to 72 up to the corner.
  for (int below = 3; below <= 8; ++below) Text(s, kStampArrowColumn, below, Ch(kVertical));
  Text(s, kArrowColumn, 9, "    This is the version/datestamp of the software. " + Ch(kArrowLeft));
  Text(s, kStampLineStart, 9, std::string(kStampArrowColumn - kStampLineStart, static_cast<char>(kHorizontal)));
  Text(s, kStampArrowColumn, 9, Ch(kCornerDown));
  EndPage(s);
}

constexpr std::string_view kCredits[] = {
    "Pelk electronic mail system",
    "",
    "Personal address book for the Pelk mailer",
    "and for use on its own.",
    "",
    "Its nicknames are what you type at To: in the mailer.",
    "",
    "namedeck --import and --export exchange vCard files",
    "with other address books.",
};

void PageFour(DeckScreen& s) {
  BeginPage(s);
  const ColorPair t = s.palette().title;
  const ColorPair n = s.palette().normal;
  s.tk().WriteCentered(s.Row(4), t.fg, t.bg, "NAMEDECK - Personal database for the PELK Mailer");
  int below = 6;
  for (std::string_view line : kCredits) s.tk().WriteCentered(s.Row(below++), n.fg, n.bg, line);
  EndPage(s);
  // This clears rows 1 and 2 as well, so nothing of the form is left after the last page and the
  // caller has to redraw it.
  s.ClearInside(1, 16);
}

}  // namespace

std::string ShownBookPath(std::string_view path) {
  // A DOS path is shown in upper case. A path beginning with '/' is resolved through the DOS path
  // layer, and shown unchanged when that fails.
  if (!path.starts_with('/')) return AsciiUpper(path);
  auto host = dos::ResolvePath(path);  // "/vol\mail\1A\namedeck.dat" as the host names it
  return host ? host->string() : std::string(path);
}

void ShowHelp(DeckScreen& screen, const HelpFacts& facts) {
  PageOne(screen);
  PageTwo(screen, facts);
  PageThree(screen);
  PageFour(screen);
}

}  // namespace pelk::namedeck
