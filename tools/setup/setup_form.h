#pragma once
// The form both setup programs show: a box of labelled fields, one chosen
// with the arrows; Enter changes it (a line field for a text, the next
// value for a choice), F10 keeps the changes, Esc leaves without them.

#include <string>
#include <vector>

#include "platform/toolkit/toolkit.h"
#include "screen/palette.h"

namespace pelk::setup {

struct FormField {
  std::string label;
  std::string value;                 ///< code page 437
  std::vector<std::string> choices;  ///< empty: a free text
  int maximum = 255;                 ///< longest text the field takes
};

/// The form's fixed texts: its title on the top border and the keys it
/// names on the bottom row.
inline constexpr std::string_view kFormKeys =
    " Enter: change   F10: keep the changes   Esc: leave without them ";

/// Shows the form over the screen until F10 (true, the fields holding the
/// changes) or Esc (false, the fields as they came). The screen it covered
/// is put back.
bool RunForm(toolkit::Toolkit& tk, const screen::Palette& palette, std::string_view title,
             std::vector<FormField>& fields);

/// Draws the form with field `selected` chosen (tests look at it).
void DrawForm(toolkit::Toolkit& tk, const screen::Palette& palette, std::string_view title,
              const std::vector<FormField>& fields, int selected);

}  // namespace pelk::setup
