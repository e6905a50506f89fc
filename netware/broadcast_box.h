#pragma once
// The broadcast box: NetWare broadcast messages that the program fetches
// itself (broadcast mode 3) once a second while it waits for a key, up to
// five of them stacked in a box that grows by one row per message. The
// first message opens the box and holds the user there until Enter,
// Ctrl-Enter or a right click; messages that come meanwhile are fetched by
// nested polls from the box's own key wait and added to it, so one key
// clears them all.

#include <array>
#include <functional>
#include <string>

#include "netware/network_screens.h"
#include "platform/toolkit/toolkit.h"

namespace pelk::netware {

/// Messages the box holds; a sixth drops the oldest.
inline constexpr int kBroadcastStackSize = 5;
/// The screen slot the box saves what it covers in.
inline constexpr int kBroadcastSlot = 1;
inline constexpr std::string_view kBroadcastTitle = "Incoming Novell Network Message";
inline constexpr std::string_view kBroadcastPrompt = " Press Control-Enter to clear ";

/// What one poll gets of the program.
struct BroadcastPoll {
  toolkit::Toolkit& tk;
  NetworkColors colors;
  /// A dialog is up: nothing is fetched and nothing drawn.
  bool modal = false;
  /// GetBroadcastMessage: the next waiting message, "" when none waits.
  std::function<std::string()> fetch;
  /// Redraws what the box covered once it is cleared (the message list);
  /// may be empty.
  std::function<void()> draw_list;
};

class BroadcastBox {
 public:
  /// One poll: fetches one message, adds it to the stack (the box opens,
  /// or grows), draws the box when it must be drawn, with a beep; when this
  /// poll opened the box, waits for the key that clears it, then puts back
  /// the screen and calls `draw_list`.
  void PollBroadcast(const BroadcastPoll& poll);

  /// The box is drawn again at the next poll while it is open (a status
  /// line may have been written over it).
  void MustBeDrawn() { must_draw_ = true; }

  /// Messages in the box now, 0 when it is closed.
  int count() const { return count_; }
  /// Message `place` (1 = the oldest shown) while the box is open.
  const std::string& message(int place) const { return stack_[static_cast<size_t>(place - 1)]; }

 private:
  void Push(std::string message);
  void Draw(const BroadcastPoll& poll);
  void WaitForClear(const BroadcastPoll& poll);

  std::array<std::string, kBroadcastStackSize> stack_;
  int count_ = 0;
  bool must_draw_ = false;
  bool cleared_ = false;
};

}  // namespace pelk::netware
