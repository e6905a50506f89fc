#pragma once
// Lines laid out on printer pages: the left margin before every line, the
// top margin as empty lines at the head of every page, a form feed where a
// page is full. It only makes bytes; where they go is the caller's.

#include <functional>
#include <string_view>

namespace pelk::editor {

/// The printer settings of the configuration (all 0..200).
struct PrintLayout {
  int left_margin = 0;
  int page_length = 55;
  int top_margin = 0;
  int bottom_margin = 0;

  int LinesPerPage() const { return page_length - top_margin - bottom_margin; }
  /// Without room for a line on a page there are no pages: no form feeds
  /// between them and no top margin.
  bool Paging() const { return LinesPerPage() > 0; }
};

class PagePrinter {
 public:
  /// Takes the bytes for the printer; false when the printer failed.
  using Sink = std::function<bool(std::string_view bytes)>;

  PagePrinter(PrintLayout layout, Sink sink) : layout_(layout), sink_(std::move(sink)) {}

  /// The first page's top margin. False on a printer error, here and below.
  bool Start();
  /// One line of text: a new page first when this one is full (so a text
  /// that fills its last page exactly ends without an empty page), the
  /// left margin, the text as it is, carriage return and line feed. A form
  /// feed inside the text starts the count of the page's lines again.
  bool Line(std::string_view text);
  bool FormFeed();

 private:
  bool TopMargin();

  PrintLayout layout_;
  Sink sink_;
  int on_page_ = 0;
};

}  // namespace pelk::editor
