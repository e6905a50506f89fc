#pragma once
// The contents of one queue job, as pure functions of the compose file and
// the sender: the three-line envelope `<n>.wrk` and the message `<n>.TXT`.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::queue {

/// A recipient entry as `<user>.out` holds it, with "@" + `host` appended
/// when it holds no "@" (a local name goes to the sender's own host); the
/// list commas at the ends of such a name go first.
std::string QualifiedEntry(std::string_view entry, std::string_view host);

/// The envelope's three lines for a qualified entry:
/// 1. the destination host: the text after the first "@", up to its first
///    blank, with list commas removed;
/// 2. the sender `user` "@" `host` (the user's own identity, never the
///    gateway's);
/// 3. the recipient: the entry up to its first blank, without the list
///    commas at its ends.
std::vector<std::string> EnvelopeLines(std::string_view qualified_entry, std::string_view user,
                                       std::string_view host);

/// "Message-ID: <n.user@host>".
std::string MessageIdLine(int16_t n, std::string_view user, std::string_view host);

/// True when `line` holds a run of twenty "=" characters: the separator
/// between the compose file's header and its text.
bool HasSeparatorRun(std::string_view line);

/// The message as it goes out, from the compose file's lines: trailing
/// blanks removed; the header's separator line dropped, with one empty line
/// in its place unless the line after it is already blank; every line after
/// that separator is text, so a separator run inside the text is kept; `message_id` inserted after the header's first
/// "From:" line (any case). No Message-ID when the header has no From: line.
std::vector<std::string> MessageLines(const std::vector<std::string>& compose,
                                      std::string_view message_id);

}  // namespace pelk::queue
