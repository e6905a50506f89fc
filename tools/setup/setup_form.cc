/*
 * Draws and runs a modal form of labelled fields inside a double box centred on the screen.
 * RunForm loops on one key at a time: DrawForm redraws the whole form, then the key moves the
 * selection, changes the selected field, or ends the loop on F10 or Esc. All changes are made on a
 * copy, so the caller's fields change only on F10. The screen under the form is copied first and
 * put back however the form ends.
 */
#include "tools/setup/setup_form.h"

#include <algorithm>

#include "platform/toolkit/key_codes.h"
#include "screen/read_line.h"
#include "screen/status_line.h"

namespace pelk::setup {

namespace {

namespace k = toolkit;

constexpr int kLeft = 6;
constexpr int kRight = 75;
constexpr int kLabelCol = 8;
// Values start at column 32 and get 42 columns, so the value area ends at column 73, inside the
// right border at 75.
constexpr int kValueCol = 32;
constexpr int kValueWidth = 42;

// Row of the top border for a box of fields + 2 rows centred on the screen; with 25 rows and 7
// fields it is (25 - 7 - 2) / 2 + 1 = 9. It is never above row 2, so the box stays off row 1,
// where DrawBanner writes.
int FormTop(const toolkit::Toolkit& tk, std::size_t fields) {
  return std::max(2, (tk.Rows() - static_cast<int>(fields) - 2) / 2 + 1);
}

// The line field takes control keys as characters (Ctrl-Z, Ctrl-J), as the
// DOS field did; in MAILER.CFG a Ctrl-Z ends the file for every reader and a
// line end starts a line of its own, so the settings after it would be
// lost. They are kept as blanks.
std::string WithoutControls(std::string text) {
  for (char& ch : text) {
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  }
  return text;
}

// A value too long for the 42 columns is cut to 41 characters, and a marker character takes the
// last column, so the value always fits.
std::string Shown(const std::string& value) {
  return value.size() > kValueWidth ? value.substr(0, kValueWidth - 1) + '\xAF' : value;
}

// A choice field steps to the next choice and wraps to the first after the last; with choices {Y,
// N}, N gives Y. A value that is not among the choices also goes to the first choice. A text field
// is edited on its own row, with its length limit clamped to 1..255.
void Change(toolkit::Toolkit& tk, const screen::Palette& palette, FormField& field, int row) {
  if (!field.choices.empty()) {
    auto at = std::find(field.choices.begin(), field.choices.end(), field.value);
    field.value = at == field.choices.end() || at + 1 == field.choices.end() ? field.choices.front() : *(at + 1);
    return;
  }
  std::string text = field.value;
  tk.CursorOn();
  screen::ReadLine(tk, kValueCol, row, kValueWidth, std::clamp(field.maximum, 1, 255), palette.status.fg,
                   palette.status.bg, text);
  tk.CursorOff();
  field.value = WithoutControls(text);
}

}  // namespace

void DrawForm(toolkit::Toolkit& tk, const screen::Palette& palette, std::string_view title,
              const std::vector<FormField>& fields, int selected) {
  const int top = FormTop(tk, fields.size());
  // The bottom border sits one row below the last field, leaving exactly one row per field between
  // the borders.
  const int bottom = top + static_cast<int>(fields.size()) + 1;
  const screen::ColorPair box = palette.box;
  tk.DrawBox(kLeft, top, kRight, bottom, box.fg, box.bg, toolkit::BoxStyle::kDouble, true);
  tk.WriteCenteredBetween(kLeft, kRight, top, box.fg, box.bg, " " + std::string(title) + " ");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int row = top + 1 + static_cast<int>(i);
    // Only the value area of the selected field takes the status colours; every label keeps the
    // box colours.
    const screen::ColorPair c = static_cast<int>(i) == selected ? palette.status : box;
    tk.WriteAt(kLabelCol, row, box.fg, box.bg, fields[i].label);
    tk.Fill(kValueCol - 1, row, kValueCol + kValueWidth - 1, row, c.fg, c.bg, ' ');
    tk.WriteAt(kValueCol, row, c.fg, c.bg, Shown(fields[i].value));
  }
  screen::ShowStatus(tk, palette, kFormKeys);
}

bool RunForm(toolkit::Toolkit& tk, const screen::Palette& palette, std::string_view title,
             std::vector<FormField>& fields) {
  // The screen is copied before the first draw, so PutBack removes the whole box on both F10 and
  // Esc.
  const console::Screen covered = tk.CopyScreen();
  std::vector<FormField> edited = fields;
  const int count = static_cast<int>(fields.size());
  int selected = 0;
  bool keep = false;
  for (bool done = false; !done;) {
    DrawForm(tk, palette, title, edited, selected);
    const int key = tk.ReadKey();
    // Up and Down wrap around; with 5 fields, Up from field 0 gives (0 + 4) % 5 = 4.
    if (key == k::kUp) selected = (selected + count - 1) % count;
    if (key == k::kDown || key == k::kTab) selected = (selected + 1) % count;
    if (key == k::kEnter || key == ' ') {
      // The row must match DrawForm's layout (top border + 1 + index) so the line editor opens
      // over the field's value.
      Change(tk, palette, edited[static_cast<std::size_t>(selected)], FormTop(tk, fields.size()) + 1 + selected);
    }
    // keep is overwritten on every key, but the loop ends on F10 or Esc, so only that last key
    // decides it.
    keep = key == k::kF10;
    done = keep || key == k::kEsc;
  }
  if (keep) fields = edited;
  tk.PutBack(covered);
  return keep;
}

}  // namespace pelk::setup
