#pragma once
// The selection line: a few choices standing one below the other, one of
// them highlighted, chosen with the keys. The choices come as one text: they are separated by
// blanks, an underscore in a choice shows as a blank, and a "^" in front
// of a choice makes it the one highlighted first (else the first):
// "^_Send_a_file____ _Receive_a_file_ _Return_to_Pelk_".
//
// Tab, Space, Right, Down and the mouse moving right or down go to the next
// choice, Shift-Tab, Left, Up and the mouse moving left or up to the one
// before (both wrap round); Enter takes the highlighted choice, a left
// click the choice clicked (or the highlighted one when the click is off
// the choices); Esc and a right click take none.

#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/toolkit.h"

namespace pelk::toolkit {

struct SelectionChoices {
  std::vector<std::string> texts;  ///< as shown, underscores made blanks
  int first = 0;                   ///< the choice highlighted first
};

/// Splits a selection line's text into its choices.
SelectionChoices ParseSelection(std::string_view text);

/// Shows the choices from (col, row) downwards, one a row, in `normal` with
/// the highlighted one in `selected`, and returns the index (from 0) of the
/// choice taken, or -1 when none was. The choices stay as last shown.
int SelectionLine(Toolkit& tk, int col, int row, std::string_view text, Colors normal,
                  Colors selected);

}  // namespace pelk::toolkit
