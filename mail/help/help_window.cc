/*
 * Shows the help file one page at a time in a box. HelpWindow keeps the current topic, the page
 * and a 1-based link selection. Read fetches the page sized to the free rows and extracts its
 * links and highlights. Draw paints the frame, the lines and the marked words. HandleKey moves the
 * selection or calls GoTo, which reads again. ShowHelp checks the file before opening the window,
 * and RunHelp adds the modal scope, the covered screen and the missing-file box.
 */
#include "mail/help/help_window.h"

#include <cctype>

#include "mail/help/help_file.h"
#include "platform/dos/files.h"
#include "platform/dos/runtime_error.h"
#include "platform/toolkit/key_codes.h"
#include "screen/status_line.h"

namespace pelk::mail {

namespace {

namespace k = toolkit;

constexpr int kLeft = 2;
constexpr int kRight = 79;
constexpr int kTop = 5;
constexpr std::string_view kExit = "[ESC] = Exit";
constexpr std::string_view kSearching = "[Searching]";

class HelpWindow {
 public:
  HelpWindow(toolkit::Toolkit& tk, const screen::Palette& palette, std::string_view file, std::string_view topic)
      : tk_(tk), palette_(palette), file_(file), topic_(topic) {
    // Selected links are black on cyan with the colour palette, and black on light gray otherwise.
    const bool colour = palette == screen::kColorPalette;
    selected_colors_ = {screen::kBlack, colour ? screen::kCyan : screen::kLightGray};
  }

  void Run() {
    Read();
    // The page is read again for the rows the box has at the new size.
    toolkit::RedrawOnResize follow(tk_, [this] {
      // Read resets the selection, so the old one is put back when the reread page still has that
      // many links.
      const int selected = selected_;
      Read();
      if (selected <= static_cast<int>(links_.size())) selected_ = selected;
      Draw();
    });
    for (;;) {
      Draw();
      if (!HandleKey(tk_.ReadKey())) return;
    }
  }

 private:
  int Bottom() const { return tk_.Rows() - 1; }
  // These are the rows strictly between the top and bottom borders, at most 23: on 25 rows, 24 - 5
  // - 1 = 18.
  int TextRows() const { return std::min(Bottom() - kTop - 1, kHelpMaxLines); }

  void Read() {
    // Presented before the file is read, so the notice is visible during the search; Draw covers
    // it afterwards.
    tk_.WriteCentered(Bottom(), palette_.highlight.fg, palette_.normal.bg, kSearching);
    tk_.Present();
    dos::Result<HelpPage> found = FindHelpPage(file_, topic_, page_, TextRows());
    if (!found) dos::RuntimeError(found.error(), file_);
    page_data_ = std::move(*found);
    links_ = HelpLinks(page_data_.lines);
    highlights_ = HelpHighlights(page_data_.lines);
    selected_ = links_.empty() ? 0 : 1;
  }

  void DrawFrame() {
    const int bottom = Bottom();
    tk_.DrawBox(kLeft, kTop, kRight, bottom, palette_.highlight.fg, palette_.normal.bg, toolkit::BoxStyle::kBlank, true);
    tk_.Fill(kLeft + 1, kTop + 1, kRight - 1, bottom - 1, palette_.normal.fg, palette_.normal.bg, ' ');
    const screen::ColorPair h{palette_.highlight.fg, palette_.normal.bg};
    tk_.WriteAt(kLeft + 2, bottom, h.fg, h.bg, kExit);
    const bool up = page_ > 1;
    const bool down = page_ < page_data_.page_count;
    if (up) tk_.WriteAt(kRight - 10, bottom, h.fg, h.bg, "PgUp");
    if (up && down) tk_.WriteAt(kRight - 6, bottom, h.fg, h.bg, "/");
    if (down) tk_.WriteAt(kRight - 5, bottom, h.fg, h.bg, "PgDn");
  }

  void Draw() {
    DrawFrame();
    const screen::ColorPair n = palette_.normal;
    for (std::size_t i = 0; i < page_data_.lines.size(); ++i) {
      std::string shown = page_data_.lines[i];
      // Link markers become blanks; a "~" stays, because each highlight is written from its
      // marker's column and covers it.
      for (char& ch : shown) ch = ch == '^' ? ' ' : ch;
      tk_.WriteAt(kLeft, kTop + 1 + static_cast<int>(i), n.fg, n.bg, shown);
    }
    for (std::size_t i = 0; i < links_.size(); ++i) {
      const HelpWord& link = links_[i];
      const bool selected = static_cast<int>(i) + 1 == selected_;
      const screen::ColorPair c = selected ? selected_colors_ : screen::ColorPair{palette_.highlight.fg, n.bg};
      // One blank, the name and one blank are written from the marker's column, so "^Key_list or"
      // shows as " Key list or". A highlight shifts left by one, so "~F1 for" shows as "F1  for".
      tk_.WriteAt(kLeft + link.column, kTop + 1 + link.line, c.fg, c.bg, " " + link.shown + " ");
    }
    for (const HelpWord& word : highlights_) {
      tk_.WriteAt(kLeft + word.column, kTop + 1 + word.line, palette_.highlight.fg, n.bg, word.shown + " ");
    }
  }

  void GoTo(const std::string& topic, int page) {
    topic_ = topic.substr(0, kHelpTopicWidth);
    page_ = page;
    Read();
  }

  // False when the key leaves the window.
  bool HandleKey(int key) {
    const int links = static_cast<int>(links_.size());
    if (key == k::kEsc || key == k::kRightClick) return false;
    if (key == k::kUp || key == k::kLeft || key == k::kMouseLeft) {
      // Up and Down wrap: Up on the first link selects the last, and Down on the last selects the
      // first.
      if (links > 0) selected_ = selected_ > 1 ? selected_ - 1 : links;
    } else if (key == k::kDown || key == k::kRight || key == k::kMouseRight) {
      if (links > 0) selected_ = selected_ < links ? selected_ + 1 : 1;
    } else if ((key == k::kPgDn || key == k::kMouseDown) && page_ < page_data_.page_count) {
      GoTo(topic_, page_ + 1);
    } else if ((key == k::kPgUp || key == k::kMouseUp) && page_ > 1) {
      GoTo(topic_, page_ - 1);
    } else if (key == k::kHome) {
      GoTo(topic_, 1);
    } else if (key == k::kEnd) {
      GoTo(topic_, page_data_.page_count);
    } else if (key == k::kF1) {
      GoTo(page_data_.index_topic, 1);
    } else if (key == k::kEnter || key == k::kLeftClick) {
      // With no link selected (0), Enter opens the index topic. A link's topic keeps its
      // underscores, so it matches the "~B," names.
      GoTo(selected_ > 0 ? links_[static_cast<std::size_t>(selected_ - 1)].topic : page_data_.index_topic, 1);
    }
    return true;
  }

  toolkit::Toolkit& tk_;
  const screen::Palette& palette_;
  const std::string file_;
  std::string topic_;
  int page_ = 1;
  HelpPage page_data_;
  std::vector<HelpWord> links_;
  std::vector<HelpWord> highlights_;
  int selected_ = 0;  // from 1; 0 for none
  screen::ColorPair selected_colors_;
};

// The path as the box shows it: upper case, except a mail root that is a
// host folder, whose case is its own.
std::string ShownPath(const std::string& path) {
  // A path beginning with "/" is a host folder and keeps its case.
  if (path.starts_with("/")) return path;
  std::string upper = path;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return upper;
}

void ShowMissingFile(CommandContext& ctx, const std::string& path) {
  const screen::ColorPair box = ctx.palette.box;
  auto draw = [&] {
    ctx.tk.DrawBox(10, 11, 70, 14, box.fg, box.bg, toolkit::BoxStyle::kSingle, true);
    ctx.tk.WriteCentered(12, box.fg, box.bg, "Cannot display Help Information.  The file was not found.");
    ctx.tk.WriteCentered(13, box.fg, box.bg, "--> " + ShownPath(path) + " <--");
  };
  draw();
  toolkit::RedrawOnResize follow(ctx.tk, draw);
  screen::WaitForEnter(ctx.tk, ctx.palette);
}

}  // namespace

std::string HelpFilePath(const config::Configuration& config) {
  return config::ProgramDirectory(config) + "\\LAN_PELK.HLP";
}

bool ShowHelp(toolkit::Toolkit& tk, const screen::Palette& palette, std::string_view help_file,
              std::string_view topic) {
  // A missing file or a directory returns false before anything is drawn.
  if (!dos::Exists(help_file) || dos::IsDirectory(help_file)) return false;
  HelpWindow(tk, palette, help_file, topic).Run();
  return true;
}

void RunHelp(CommandContext& ctx) {
  ModalScope modal(ctx);
  toolkit::CoveredScreen covered(ctx.tk);
  const std::string path = HelpFilePath(ctx.config);
  if (!ShowHelp(ctx.tk, ctx.palette, path, kHelpIndexTopic)) ShowMissingFile(ctx, path);
  // The covered screen is put back in both cases, after the window or after the missing-file box.
  covered.PutBack();
}

}  // namespace pelk::mail
