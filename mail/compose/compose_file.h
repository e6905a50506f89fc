#pragma once
// The compose file `<user>.NEW`: the header of a new message, a reply or a
// forward, the separator, room for the text, the quoted message and the
// signature.

#include <string>
#include <string_view>

#include "mail/context/command_context.h"
#include "platform/dos/text_file.h"

namespace pelk::mail {

/// The command that started composing.
enum class ComposeMode { kNew, kForward, kReply };

/// The line between header and text.
inline constexpr std::string_view kSeparator =
    "==============================================================================";

/// Writes the Date line (queue::DateLineText) for the clock's time now.
void WriteDateLine(const config::Configuration& config, dos::TextWriter& compose);

/// Creates `<user>.NEW` and writes the header (Date, From, To, Reply-to,
/// Subject, Comments), the separator and two empty lines; for a forward or
/// a reply the quoted current message follows. The To: line holds
/// `destination` unchanged for a reply or when it holds a double quote;
/// otherwise the resolved To: block. The file is left open. File failures
/// end the program.
dos::TextWriter WriteComposeHeader(CommandContext& ctx, ComposeMode mode,
                                   std::string_view destination, std::string_view subject);

/// Two empty lines, then every line of the SIGNATURE file when it exists;
/// closes the compose file.
void AppendSignature(const config::Configuration& config, dos::TextWriter& compose);

/// Writes the current message from the extract file `<user>.TMP`, each
/// line behind "> " (lines holding "STATUS: R" in any case left out),
/// after one empty line; then deletes the extract file.
void QuoteMessage(const config::Configuration& config, dos::TextWriter& compose);

/// The number (from 1) of the first line of the file that is empty after
/// removing spaces on both sides; 0 when there is none.
int FirstEmptyLine(std::string_view path);

}  // namespace pelk::mail
