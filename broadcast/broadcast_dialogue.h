#pragma once
// The dialogue of one broadcast once the window is up: the message file,
// the user list and the subject; the count; "OK to send? " with any number
// of editor runs; and the sending, one job per addressee.

#include <filesystem>
#include <string>

#include "broadcast/broadcast_paths.h"
#include "broadcast/broadcast_screen.h"
#include "broadcast/broadcast_settings.h"
#include "broadcast/user_list.h"

namespace pelk::broadcast {

class BroadcastDialogue {
 public:
  BroadcastDialogue(BroadcastScreen& screen, const BroadcastSettings& settings,
                    const config::Environment& env, const BroadcastPaths& paths);

  /// Asks for the three values. False when the user list name was left
  /// empty: nothing is sent.
  bool Ask();
  /// Counts the users and shows the count and the description.
  void ShowCount();
  /// Asks "OK to send? " until the answer is not "E", running the editor on
  /// the message file for every "E". True for a "Y" that may send: the
  /// message file exists and holds text, and a composed message has been
  /// through an editor that ran; otherwise the reason is shown and the
  /// question comes again.
  bool Confirm();
  /// Writes one job per addressee, showing each; then deletes the working
  /// file of a composed message. A file error ends the program with the
  /// run-time error.
  void Send();

 private:
  /// One of the three fields (50 characters at column 20 of row
  /// T+`below`), starting from `start`; Esc leaves `start`.
  std::string ReadField(int below, std::string_view start);
  void AskMessage();
  bool AskUserList();
  void AskSubject();
  /// Runs EDIT on the message file through the command interpreter, the
  /// screen saved around it.
  void RunEditor();
  /// True when the interpreter ran the editor on `message` (a host path).
  bool EditorRan(const std::filesystem::path& message);
  /// Why the message may not be sent now; empty when it may.
  std::string_view WhyNotSend() const;
  UserList ReadList() const;

  BroadcastScreen& screen_;
  const BroadcastSettings& settings_;
  const config::Environment& env_;
  const BroadcastPaths& paths_;
  std::string message_file_;
  std::string list_file_;
  std::string subject_;
  std::string description_;
  std::string answer_ = "Y";
  bool composing_ = false;
  /// An editor run started and ended without the interpreter saying that
  /// it could not run it.
  bool edited_ = false;
  /// Shown on row T+13 at the next question.
  std::string notice_;
};

}  // namespace pelk::broadcast
