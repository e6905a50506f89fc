// Scrap records and sorting: lines appended to and dropped from a buffer
// that is not the current one, and lines of the current buffer put in a new
// order by relinking their nodes.

#include <algorithm>

#include "editor/text/text_model.h"

namespace pelk::editor {

// Sets the buffer's line and finds its node afresh: the node it had may
// have been freed or moved, so the walk must not start from it.
void TextModel::RefindNode(TextBuffer& buffer, LineNo line) {
  buffer.line = 0;
  buffer.node = NodeAt(buffer, line);
  buffer.line = line;
}

bool TextModel::AppendLineTo(TextBuffer& buffer, std::string_view text) {
  HeapRef ref = NewNode(text.substr(0, kMaxLine));
  if (ref == 0) return false;
  LinkAfter(node::Prev(heap_, buffer.head), ref);
  ++buffer.count;
  return true;
}

void TextModel::DropLines(TextBuffer& buffer, LineNo first, LineNo last) {
  first = std::max<LineNo>(first, 1);
  last = std::min(last, buffer.count);
  if (first > last) return;
  HeapRef ref = NodeAt(buffer, first);
  for (LineNo n = first; n <= last; ++n) {
    HeapRef next = node::Next(heap_, ref);
    Unlink(ref);
    FreeNode(ref);
    ref = next;
  }
  buffer.count -= last - first + 1;
  RefindNode(buffer, std::min(buffer.line, buffer.count));
}

void TextModel::ReorderLines(LineNo first, const std::vector<HeapRef>& order) {
  if (order.empty() || !cur_) return;
  CommitLine();
  HeapRef before = NodeAt(*cur_, first - 1);
  for (HeapRef ref : order) Unlink(ref);
  for (HeapRef ref : order) {
    LinkAfter(before, ref);
    before = ref;
  }
  RefindNode(*cur_, cur_->line);
  cur_->modified = true;
  FetchLine();
}

}  // namespace pelk::editor
