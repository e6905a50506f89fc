#pragma once
// The extract a reader gets: a MIME message copied into the extract file
// decoded (header words, the readable text, a line per attachment) in the
// PC's code page, through the same header filter as any message. A message
// that is not MIME is copied exactly as ExtractMessage copies it. The
// mailbox is only read.

#include <filesystem>
#include <string>
#include <vector>

#include "mail/mime/mime_message.h"
#include "mailbox/mailbox_index.h"
#include "mailbox/message_extract.h"

namespace pelk::mail {

/// Columns of a decoded line in the extract: the pager's 80 less the
/// "> " a reply quote puts in front.
inline constexpr std::size_t kDecodedWidth = 78;
/// A message larger than this is copied as it stands, undecoded.
inline constexpr std::size_t kMaxDecodedMessage = 64u << 20;

/// What the reader may save from the message just extracted.
struct ShownMessage {
  /// The message as it was decoded (without the envelope line); empty
  /// when it was copied as it stands.
  std::string raw;
  /// Every part that can be saved: the text's own part (number 1) when
  /// there is one, then the attachments listed in the extract.
  std::vector<mime::Attachment> parts;
  /// The attachments listed in the extract.
  std::size_t listed = 0;
  /// The text part was longer than the extract shows.
  bool text_cut = false;

  /// Whether the reader is offered to save: an attachment is listed, or
  /// the text was cut.
  bool HasParts() const { return listed > 0 || text_cut; }
  /// The part numbered `number`, or null.
  const mime::Attachment* Part(int number) const;
};

/// As ExtractMessage (same options, reply address and errors), decoding
/// what is MIME: header fields with encoded words (or raw 8-bit text in a
/// MIME message) become one line "Name: text", broken at blanks past
/// kDecodedWidth with a blank before each further line; the body of a
/// MIME message becomes its readable text broken at kDecodedWidth, then an
/// empty line and "[attachment N: name, type, size]" per further part.
/// `*shown` describes the parts. Every line goes through FilterLine.
int ExtractForReading(const std::filesystem::path& mailbox, const MessageIndex& index, int entry,
                      const std::filesystem::path& out, const ExtractOptions& options,
                      std::string* reply_address, ShownMessage* shown);

}  // namespace pelk::mail
