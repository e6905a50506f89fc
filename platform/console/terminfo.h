#pragma once
// The terminal's capabilities, from the terminfo database (the `tinfo`
// library's low-level calls; no curses screen manager): the sequences the
// renderer and the backend send and the key strings the decoder reads.
// Every capability the terminal backend uses is asked for here; terminfo.cc
// is the only file that includes <term.h>.
//
// Strings come back without terminfo's padding marks ("$<5>", "$<2*/>"):
// they are delays for hardware terminals, which the terminals Pelk runs on
// do without, and the marks are not escape sequences: sent as they stand a
// terminal shows them as text.

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/key_decoder.h"
#include "platform/console/terminal_renderer.h"

namespace pelk::console {

/// Loads the entry of terminal type `term` for the terminal open on `fd`
/// (-1 for none, as tests do) and makes it the one the functions below
/// read. False, with a message for the user in `error`, when `term` is
/// empty, unknown, or names a terminal that cannot place its cursor.
bool LoadTerminfo(std::string_view term, int fd, std::string* error);

/// `text` without its padding marks: every "$<" up to the next ">" whose
/// contents are a delay (digits, one ".", "*" and "/") goes; anything else
/// stays as it is.
std::string StripPadding(std::string_view text);

/// A string capability of the loaded entry ("cup", "smcup"), padding
/// removed; empty when the entry has none.
std::string TerminfoString(const char* name);
/// A parameterised capability string (as TerminfoString gave it) with its
/// parameters filled in; empty for an empty `cap`.
std::string TerminfoParam(const std::string& cap, int a, int b = 0);
/// A number capability ("colors", "lines"); -1 when absent.
int TerminfoNumber(const char* name);
/// A boolean capability ("am", "xenl").
bool TerminfoFlag(const char* name);

/// The loaded entry's sequences for the renderer and the backend. Built
/// once; it keeps the strings, so the entry may be replaced afterwards.
class TerminfoCodes : public TerminalCodes {
 public:
  /// `mono`: the monochrome adapter whatever the terminal can show.
  explicit TerminfoCodes(bool mono);

  int Colors() const override { return colors_; }
  std::string MoveTo(int col, int row) const override { return TerminfoParam(cup_, row, col); }
  std::string Normal() const override { return sgr0_; }
  std::string Bold() const override { return bold_; }
  std::string Underline() const override { return smul_; }
  std::string Reverse() const override { return rev_; }
  std::string Foreground(int ansi) const override { return TerminfoParam(setaf_, ansi); }
  std::string Background(int ansi) const override { return TerminfoParam(setab_, ansi); }
  std::string ShowCursor(bool visible) const override { return visible ? cnorm_ : civis_; }
  std::string ShapeCursor(CursorShape shape) const override;
  std::string ResetCursorShape() const override;
  bool LastCellScrolls() const override { return last_cell_scrolls_; }
  std::string Clear() const override { return clear_; }
  std::string AlternateScreen(bool on) const override { return on ? smcup_ : rmcup_; }
  std::string Keypad(bool on) const override { return on ? smkx_ : rmkx_; }
  std::string Bell() const override { return bel_.empty() ? "\a" : bel_; }

 private:
  std::string cup_, sgr0_, bold_, smul_, rev_, setaf_, setab_, civis_, cnorm_, ss_, se_;
  std::string clear_, smcup_, rmcup_, smkx_, rmkx_, bel_;
  int colors_ = 0;
  bool last_cell_scrolls_ = false;
};

/// The key strings the loaded entry lists (kf1, khome, ...) with the key
/// words they stand for, for the decoder; terminfo's take precedence over
/// the decoder's own table.
std::vector<KeyString> TerminfoKeys();

/// Whether the loaded entry lists a mouse (kmous).
bool TerminfoHasMouse();

}  // namespace pelk::console
