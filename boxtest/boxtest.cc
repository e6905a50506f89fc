#include "boxtest/boxtest.h"

namespace pelk::boxtest {

int RunBoxtest(toolkit::Toolkit& tk) {
  tk.DrawBox(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, kBoxFg, kBoxBg, toolkit::BoxStyle::kDouble,
             true);
  tk.WriteCentered(kTextRow, kTextFg, kTextBg, kText);
  (void)tk.ReadKey();  // any key or mouse event will do; which one does not matter
  return 0;
}

}  // namespace pelk::boxtest
