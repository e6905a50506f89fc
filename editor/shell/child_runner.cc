#include "editor/shell/child_runner.h"


#include <optional>

#include "platform/console/shell_screen.h"
#include "platform/dos/exec.h"
#include "platform/dos/handoff.h"

namespace pelk::editor {

InteractiveSignalsIgnored::InteractiveSignalsIgnored() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &saved_int_);
  sigaction(SIGQUIT, &ignore, &saved_quit_);
}

InteractiveSignalsIgnored::~InteractiveSignalsIgnored() {
  sigaction(SIGINT, &saved_int_, nullptr);
  sigaction(SIGQUIT, &saved_quit_, nullptr);
}

namespace {

class HostChildRunner : public ChildRunner {
 public:
  explicit HostChildRunner(console::Console& console) : console_(console) {}

  // The terminal hand-off of platform/dos is done here in two halves, so
  // that the banner and the key come while the terminal shows its own
  // screen: the child's output stays in sight until the key.
  dos::Result<int> Run(std::string_view tail, std::string_view banner) override {
    ignored_.emplace();
    handoff_ = dos::GetTerminalHandoff();
    if (handoff_.before_child) {
      handoff_.before_child();
    } else {
      console_.Suspend();
    }
    dos::SetTerminalHandoff({});
    if (!banner.empty()) console::SayOnShellScreen(banner);
    dos::Result<int> result = dos::RunCommandInterpreter(tail);
    dos::SetTerminalHandoff(handoff_);
    console::TakeTerminalForeground();
    return result;
  }

  void TakeBack(bool wait_key) override {
    if (wait_key) console::WaitForKeyOnShellScreen(kPressAnyKey);
    if (handoff_.after_child) {
      handoff_.after_child();
    } else {
      console_.Resume();
    }
    handoff_ = {};
    ignored_.reset();
  }

  void ShowOwnScreen() override {
    InteractiveSignalsIgnored ignored;
    console_.Suspend();
    console::WaitForKeyOnShellScreen("");
    console_.Resume();
  }

 private:
  console::Console& console_;
  dos::TerminalHandoff handoff_;  ///< the hand-off in force while a child runs
  std::optional<InteractiveSignalsIgnored> ignored_;
};

}  // namespace

std::unique_ptr<ChildRunner> MakeHostChildRunner(console::Console& console) {
  return std::make_unique<HostChildRunner>(console);
}

}  // namespace pelk::editor
