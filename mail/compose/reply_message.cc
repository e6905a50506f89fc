/*
 * Builds a reply without prompts: extracts the current message, writes the header to the trimmed
 * reply address, adds the signature, then edits and confirms.
 */
#include "mail/compose/reply_message.h"

#include "mail/compose/compose_confirm.h"
#include "mail/compose/compose_file.h"

namespace pelk::mail {

namespace {

// Only blanks are removed: "  a b " gives "a b", and all blanks give an empty string.
std::string Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string ReplySubject(std::string_view subject) {
  if (subject.find("Re:") != std::string_view::npos) return std::string(subject);
  return "Re: " + std::string(subject);
}

void ReplyToMessage(CommandContext& ctx) {
  ModalScope modal(ctx);
  // Without an extraction nothing is written; the modal scope still puts the flag back.
  if (!ctx.extract_message || !ctx.extract_message()) return;
  std::string subject = ReplySubject(ctx.current_subject);
  std::string destination = Trimmed(ctx.reply_address ? ctx.reply_address() : "");
  dos::TextWriter compose = WriteComposeHeader(ctx, ComposeMode::kReply, destination, subject);
  AppendSignature(ctx.config, compose);
  EditAndConfirm(ctx, destination);
}

}  // namespace pelk::mail
