/*
 * Prefixes PROMPT with kPromptTag while the object lives; the destructor writes back the saved
 * value only when one was read.
 */
#include "editor/shell/prompt_tag.h"

#include "platform/dos/exec.h"

namespace pelk::editor {

namespace {
constexpr std::string_view kPrompt = "PROMPT";
}  // namespace

ScopedPromptTag::ScopedPromptTag(bool on) {
  if (!on) return;
  saved_ = dos::GetEnvironment(kPrompt);
  if (saved_) (void)dos::SetEnvironment(kPrompt, std::string(kPromptTag) + *saved_);
}

ScopedPromptTag::~ScopedPromptTag() {
  if (saved_) (void)dos::SetEnvironment(kPrompt, *saved_);
}

}  // namespace pelk::editor
