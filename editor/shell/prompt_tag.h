#pragma once
// The prompt of shells started from the editor: with the setting on, a
// PROMPT variable starts with "[DR] " in the child's environment, so the
// user sees where the shell runs. The editor's own environment is set for
// the child and put back afterwards.

#include <optional>
#include <string>
#include <string_view>

namespace pelk::editor {

inline constexpr std::string_view kPromptTag = "[DR] ";

class ScopedPromptTag {
 public:
  /// Without a PROMPT variable (or with `on` false) nothing changes.
  explicit ScopedPromptTag(bool on);
  ~ScopedPromptTag();
  ScopedPromptTag(const ScopedPromptTag&) = delete;
  ScopedPromptTag& operator=(const ScopedPromptTag&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace pelk::editor
