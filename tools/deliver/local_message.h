#pragma once
// A message handed over by the host's mail system (pelk-deliver --local):
// the bytes of one message as the Internet mail format has it, with or
// without the "From " line a mailbox file puts before it, lines ending in
// LF or CR LF. What goes into the mailbox is its lines and the sender of
// the envelope line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::deliver {

struct OutsideMessage {
  /// The message's lines without their ends, a leading "From " line left
  /// out; every other byte is kept as it came.
  std::vector<std::string> lines;
  /// The sender of the leading "From " line, or "" when there was none.
  std::string from_line_sender;
};

/// The message in `bytes`: LF ends a line and a CR before it is dropped. A
/// message starts with a header field ("Name: value"); nullopt, with
/// `problem` saying why, for input that does not (empty input included).
std::optional<OutsideMessage> ParseOutsideMessage(std::string_view bytes, std::string& problem);

/// The sender for the envelope line: `given` (-f), else the Return-Path,
/// else the address of the From: field, else the sender of the leading
/// "From " line, else "unknown". The null sender ("" or "<>") is
/// MAILER-DAEMON. Only the address is kept, without blanks or control
/// characters, since the envelope line is read word by word.
std::string EnvelopeSenderOf(const OutsideMessage& message, const std::optional<std::string>& given);

/// The address in a From: or Return-Path: value: what stands between < and
/// >, else the value with its comments (in parentheses) left out; quoted
/// text is skipped. "" when there is none.
std::string AddressOfField(std::string_view value);

}  // namespace pelk::deliver
