#pragma once
// Copying one message out of the mailbox into the extract file, through the
// header filter that drops the routing lines a reader does not want to see.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "mailbox/line_scanner.h"
#include "mailbox/mailbox_index.h"

namespace pelk::mail {

/// What the filter remembers from one line to the next.
struct FilterState {
  bool previous_received = false;  ///< the line before was a Received: line
};

/// The header filter. `line` is the line as read; `write` comes in as the
/// caller's verdict (false for a dropped envelope line). With the filter
/// off the line is always written unchanged. With it on, Received: lines
/// and the one line right after that begins with a blank or a tab,
/// Message-ID:, Lines:, Apparently-To:, Resent*, Path: and "Status: R"
/// lines are dropped, and trailing blanks go. Returns whether to write the
/// (possibly shortened) line.
bool FilterLine(std::string& line, bool write, bool filter_on, FilterState& state);

struct ExtractOptions {
  bool filter_on = true;
  /// Keep the "From " envelope line (Save msg wants it).
  bool keep_envelope = false;
};

/// Follows the lines of one message for the address a reply goes to: the
/// last Reply-To: before the body, else the first From: when the entry had
/// no sender, else the entry's sender.
class ReplyAddressReader {
 public:
  /// Starts with the entry's sender (its FromText, blanks trimmed).
  ReplyAddressReader(std::string_view from_text, std::string* reply_address);
  /// The next line of the message, as read.
  void See(std::string_view text);

 private:
  std::string* reply_address_;
  bool body_reached_ = false;
};

/// Whether `text` is an envelope line the extract drops unless the
/// envelope is kept: "From " and an "@" after the first character.
bool IsEnvelopeWithAddress(std::string_view text);

/// Calls `visit` with every line of entry `entry` (1-based) of `index` in
/// the mailbox file at `mailbox`, in order, until it returns false. Lines
/// are found by byte offset when the file is still the one indexed, else
/// by counting lines. `block` is the reading size (a caller that wants
/// only the header asks for less). Returns 0 or the errno of a failed open
/// or read.
int ForEachMessageLine(const std::filesystem::path& mailbox, const MessageIndex& index, int entry,
                       const std::function<bool(const Line&)>& visit,
                       std::size_t block = std::size_t{1} << 18);

/// Copies entry `entry` (1-based) of `index` from the mailbox file at
/// `mailbox` into a new file at `out` (CR LF lines, every line whole), and
/// sets `*reply_address` to where a reply goes: the Reply-To: of the header,
/// else the entry's sender. Returns 0 or the errno of a failed open, read
/// or write (the caller ends the program). Lines are found by byte offset
/// when the file is still the one indexed, else by counting lines.
int ExtractMessage(const std::filesystem::path& mailbox, const MessageIndex& index, int entry,
                   const std::filesystem::path& out, const ExtractOptions& options,
                   std::string* reply_address);

}  // namespace pelk::mail
