#pragma once
// What the two screens of the NetWare services share (the broadcast box and
// the LAN status screen): their colours, which the program takes from its
// palette (this layer sits below the programs' screen layer), and the
// prompt on the bottom row.

#include <string_view>

#include "platform/toolkit/toolkit.h"

namespace pelk::netware {

struct NetworkColors {
  toolkit::Colors box{0, 7};       ///< frame, inside and texts of the box
  toolkit::Colors box_line{14, 7}; ///< the line under the title
  toolkit::Colors title{15, 7};    ///< the highlight foreground on the box background
  toolkit::Colors status{14, 4};   ///< the prompt on the bottom row
};

/// The separator line inside the boxes: a single horizontal line.
inline constexpr uint8_t kBoxLineChar = 196;

/// `text` centred on the bottom row in the status colours.
void ShowPrompt(toolkit::Toolkit& tk, const NetworkColors& colors, std::string_view text);

/// `text` cut so that, written from column `col`, it ends by column
/// `last_col`.
std::string_view FitBetween(std::string_view text, int col, int last_col);

}  // namespace pelk::netware
