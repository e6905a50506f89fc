/*
 * Writes lines to the sink while counting the lines already on the current page. Start must come
 * first: it resets the count and writes the first top margin. Each call returns false as soon as
 * the sink does.
 */
#include "editor/print/page_printer.h"

#include <algorithm>
#include <string>

namespace pelk::editor {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kFormFeed = '\f';
}  // namespace

bool PagePrinter::TopMargin() {
  for (int i = 0; i < layout_.top_margin; ++i) {
    if (!sink_(kLineEnd)) return false;
  }
  return true;
}

bool PagePrinter::Start() {
  on_page_ = 0;
  return !layout_.Paging() || TopMargin();
}

bool PagePrinter::Line(std::string_view text) {
  if (layout_.Paging() && on_page_ >= layout_.LinesPerPage()) {
    if (!FormFeed() || !TopMargin()) return false;
    on_page_ = 0;
  }
  std::string out(static_cast<size_t>(std::max(0, layout_.left_margin)), ' ');
  out.append(text);
  out.append(kLineEnd);
  if (!sink_(out)) return false;
  // A form feed inside the text has already started a new page, so the count becomes 0 rather than
  // on_page_ + 1.
  on_page_ = text.find(kFormFeed) == std::string_view::npos ? on_page_ + 1 : 0;
  return true;
}

bool PagePrinter::FormFeed() { return sink_(std::string_view(&kFormFeed, 1)); }

}  // namespace pelk::editor
