#include "editor/shell/child_runner.h"

#include "platform/console/shell_screen.h"
#include "platform/dos/exec.h"
#include "platform/dos/handoff.h"

namespace pelk::editor {

namespace {

class HostChildRunner : public ChildRunner {
 public:
  explicit HostChildRunner(console::Console& console) : console_(console) {}

  // The terminal hand-off of platform/dos is done here in two halves, so
  // that the banner and the key come while the terminal shows its own
  // screen: the child's output stays in sight until the key.
  dos::Result<int> Run(std::string_view tail, std::string_view banner, bool wait_key) override {
    dos::TerminalHandoff handoff = dos::GetTerminalHandoff();
    if (handoff.before_child) {
      handoff.before_child();
    } else {
      console_.Suspend();
    }
    dos::SetTerminalHandoff({});
    if (!banner.empty()) console::SayOnShellScreen(banner);
    dos::Result<int> result = dos::RunCommandInterpreter(tail);
    dos::SetTerminalHandoff(handoff);
    console::TakeTerminalForeground();
    if (wait_key && result.ok()) console::WaitForKeyOnShellScreen(kPressAnyKey);
    if (handoff.after_child) {
      handoff.after_child();
    } else {
      console_.Resume();
    }
    return result;
  }

  void ShowOwnScreen() override {
    console_.Suspend();
    console::WaitForKeyOnShellScreen("");
    console_.Resume();
  }

 private:
  console::Console& console_;
};

}  // namespace

std::unique_ptr<ChildRunner> MakeHostChildRunner(console::Console& console) {
  return std::make_unique<HostChildRunner>(console);
}

}  // namespace pelk::editor
