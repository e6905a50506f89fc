// The scrap commands: Copy, Cut, Paste and PasteOver through "++sys1++",
// the named scrap buffers, CopyBlock, MoveBlock and OverlayBlock through
// "++sys2++", and DeleteBlock into the file's KillBuffer. Only scrap
// buffers take part: a name that belongs to a file or to a file's
// KillBuffer is refused.

#include "editor/screen/editor.h"
#include "editor/text/text_block.h"

namespace pelk::editor {

namespace {

constexpr std::string_view kScrap1 = "++sys1++";
constexpr std::string_view kScrap2 = "++sys2++";
constexpr int kScrapNameMax = 99;

}  // namespace

TextBuffer* Editor::ScrapRecord(std::string_view name, bool create) {
  if (name.empty()) return nullptr;
  if (uint16_t id = model_.FindBuffer(name)) {
    TextBuffer* found = model_.BufferById(id);
    return found->kind == BufferKind::kScrap ? found : nullptr;
  }
  if (!create) return nullptr;
  uint16_t here = Cur().id;
  uint16_t made = model_.CreateBuffer(name, BufferKind::kScrap);
  model_.SwitchTo(here);
  return made ? model_.BufferById(made) : nullptr;
}

// The marked block of this file (marking ends here), or the cursor line as
// a line block when that is configured.
std::optional<Block> Editor::BlockOrLine() {
  if (BlockHere()) {
    model_.block().marking = false;
    return model_.block();
  }
  if (!config_.CopyLineWithoutBlock || Cur().line < 1 || Cur().line > Cur().count) return std::nullopt;
  Block line;
  line.buffer_id = Cur().id;
  line.type = BlockType::kLine;
  line.begin_line = line.end_line = line.anchor_line = Cur().line;
  line.begin_col = 1;
  line.end_col = kBlockLineEnd;
  line.marked = true;
  return line;
}

bool Editor::CutWithScrap(const Block& blk, TextBuffer& scrap) {
  if (!CopyBlockInto(scrap, blk, false)) return false;
  CutBlock(blk);
  return true;
}

bool Editor::Copy() {
  std::optional<Block> blk = BlockOrLine();
  TextBuffer* scrap = ScrapRecord(kScrap1, true);
  return blk && scrap && CopyBlockInto(*scrap, *blk, false);
}

bool Editor::Cut() {
  std::optional<Block> blk = BlockOrLine();
  TextBuffer* scrap = ScrapRecord(kScrap1, true);
  return blk && scrap && CutWithScrap(*blk, *scrap);
}

bool Editor::Paste() {
  TextBuffer* scrap = ScrapRecord(kScrap1, false);
  return scrap && InsertScrap(*scrap, false, false);
}

bool Editor::PasteOver() {
  TextBuffer* scrap = ScrapRecord(kScrap1, false);
  return scrap && InsertScrap(*scrap, true, false);
}

// The scrap buffer the user names; nullptr when escaped or not a scrap
// buffer.
TextBuffer* Editor::AskScrap(std::string_view question, bool create) {
  std::optional<std::string> name = Prompt(question, last_scrap_name_, kScrapNameMax);
  if (!name) return nullptr;
  last_scrap_name_ = *name;
  return ScrapRecord(*name, create);
}

bool Editor::StoreScrap() {
  TextBuffer* scrap = BlockHere() ? AskScrap("Store to buff:", true) : nullptr;
  return scrap && CopyBlockInto(*scrap, *BlockOrLine(), false);
}

bool Editor::AppendScrap() {
  TextBuffer* scrap = BlockHere() ? AskScrap("Append to buff:", true) : nullptr;
  return scrap && CopyBlockInto(*scrap, *BlockOrLine(), true);
}

bool Editor::GetScrap() {
  TextBuffer* scrap = AskScrap("Get from buff:", false);
  return scrap && InsertScrap(*scrap, false, false);
}

bool Editor::CopyBlock() {
  TextBuffer* scrap = ScrapRecord(kScrap2, true);
  if (!BlockHere() || !scrap) return false;
  return CopyBlockInto(*scrap, model_.block(), false) && InsertScrap(*scrap, false, true);
}

bool Editor::MoveBlock() {
  TextBuffer* scrap = ScrapRecord(kScrap2, true);
  // A block moved onto itself stays where it is.
  if (!BlockHere() || InBlock() || !scrap) return false;
  Block blk = model_.block();
  if (!CopyBlockInto(*scrap, blk, false)) return false;
  if (blk.type == BlockType::kColumn) {
    // The columns must fit where they go once they have left: checked
    // before anything is cut.
    bool right = Cur().line >= blk.begin_line && Cur().line <= blk.end_line && Cur().col >= blk.end_col;
    int col = right ? Cur().col - (blk.end_col - blk.begin_col) : Cur().col;
    if (!ColumnFits(Cur().line, col, *scrap, false, &blk)) {
      model_.DropLines(*scrap, 1, scrap->count);
      return false;
    }
  }
  CutBlock(blk);
  return InsertScrap(*scrap, false, true);
}

bool Editor::OverlayBlock() {
  TextBuffer* scrap = ScrapRecord(kScrap2, true);
  if (!BlockHere() || model_.block().type != BlockType::kColumn || !scrap) return false;
  return CopyBlockInto(*scrap, model_.block(), false) && InsertScrap(*scrap, true, true);
}

bool Editor::DeleteBlock() {
  if (!BlockHere()) return false;
  Block blk = model_.block();
  model_.FlushKillPiece();
  bool read = EachLine(blk.begin_line, std::min(blk.end_line, Cur().count), [&](LineNo n, std::string_view stored) {
    ColumnSpan span = BlockColumns(blk, Cur().id, n);
    bool whole = span.from == 1 && span.to >= kBlockLineEnd;
    model_.AppendToKillBuffer(BlockLineText(blk, Cur().id, n, stored, Cur().phys_tab, config_.TabsExpand), !whole);
    return true;
  });
  if (!read) return false;
  CutBlock(blk);
  return true;
}

}  // namespace pelk::editor
