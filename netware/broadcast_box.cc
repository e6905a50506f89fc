// The broadcast box: the stack of messages, the box drawn over the
// program's screen and the wait for the key that clears it.

#include "netware/broadcast_box.h"

#include <algorithm>

#include "netware/shell_services.h"
#include "platform/toolkit/key_codes.h"

namespace pelk::netware {

namespace {

// The box over columns 9-71 from row 9 down to row 14 + the count; the
// title on row 10, the line on row 11, message i on row 12 + i.
constexpr int kLeft = 9;
constexpr int kRight = 71;
constexpr int kTop = 9;
constexpr int kTitleRow = 10;
constexpr int kLineRow = 11;
constexpr int kMessageCol = 11;
constexpr int kBottomBelowCount = 14;

bool ClearsTheBox(int key) {
  return key == toolkit::kEnter || key == toolkit::kCtrlEnter || key == toolkit::kRightClick;
}

}  // namespace

void BroadcastBox::PollBroadcast(const BroadcastPoll& poll) {
  if (poll.modal) return;
  std::string message = poll.fetch ? poll.fetch() : std::string();
  const bool came = !message.empty();
  if (came) {
    if (count_ == 0) (void)poll.tk.SaveScreen(kBroadcastSlot);
    Push(std::move(message));
    cleared_ = false;
    must_draw_ = true;
  }
  if (count_ > 0 && must_draw_) Draw(poll);
  if (came && count_ == 1) WaitForClear(poll);
}

void BroadcastBox::Push(std::string message) {
  message.resize(std::min(message.size(), static_cast<size_t>(kMaxMessageText)));
  if (count_ == kBroadcastStackSize) {
    std::rotate(stack_.begin(), stack_.begin() + 1, stack_.end());
    --count_;
  }
  stack_[static_cast<size_t>(count_)] = std::move(message);
  ++count_;
}

void BroadcastBox::Draw(const BroadcastPoll& poll) {
  toolkit::Toolkit& tk = poll.tk;
  const NetworkColors& c = poll.colors;
  tk.DrawBox(kLeft, kTop, kRight, count_ + kBottomBelowCount, c.box.fg, c.box.bg,
             toolkit::BoxStyle::kSingle, true);
  tk.Fill(kLeft + 1, kLineRow, kRight - 1, kLineRow, c.box_line.fg, c.box_line.bg, kBoxLineChar);
  tk.WriteCentered(kTitleRow, c.title.fg, c.title.bg, kBroadcastTitle);
  for (int i = 1; i <= count_; ++i) {
    tk.WriteAt(kMessageCol, kLineRow + 1 + i, c.box.fg, c.box.bg, message(i));
  }
  ShowPrompt(tk, c, kBroadcastPrompt);
  must_draw_ = false;
  tk.WarningBeep();
}

// The key read runs the program's idle procedure, whose nested polls add
// the messages that come meanwhile to this open box.
void BroadcastBox::WaitForClear(const BroadcastPoll& poll) {
  while (!cleared_) {
    if (ClearsTheBox(poll.tk.ReadKey())) break;
  }
  cleared_ = true;
  count_ = 0;
  (void)poll.tk.RestoreScreen(kBroadcastSlot);
  (void)poll.tk.FreeScreen(kBroadcastSlot);
  if (poll.draw_list) poll.draw_list();
}

}  // namespace pelk::netware
