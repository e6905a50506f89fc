#pragma once
// A MIME message decoded for reading: its header fields as text, the body
// a person reads as lines, and the other parts as a numbered list whose
// decoded bytes can be written out. Raw message bytes in, a view out; the
// raw bytes are never changed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::mime {

struct HeaderField {
  std::string name;  ///< as written, without the colon
  std::string text;  ///< unfolded and decoded, UTF-8
};

/// A part of the message other than the text shown.
struct Attachment {
  int number = 0;     ///< 1 is the text shown when there is one
  std::string name;   ///< file name the message gives (RFC 2231 decoded, UTF-8), may be empty
  std::string type;   ///< "type/subtype", lower case
  int64_t size = 0;   ///< decoded bytes
};

struct DecodedMessage {
  /// The header declares MIME (MIME-Version, Content-Type or
  /// Content-Transfer-Encoding).
  bool mime = false;
  std::vector<HeaderField> headers;
  /// The readable text in UTF-8: the first text/plain part that is not
  /// an attachment, else the first such text/html part as text, else what
  /// stands in a multipart whose boundary is missing. Lines without ends.
  std::vector<std::string> body;
  /// The part the body was read from (number 1), when there is one.
  std::optional<Attachment> body_part;
  /// Decoded bytes of the body part left out past kMaxBodyBytes.
  int64_t body_cut = 0;
  /// The other parts, numbered after the body (the body's other
  /// renderings in a multipart/alternative are not listed).
  std::vector<Attachment> attachments;
};

/// The body shows at most this many decoded bytes; the whole part can
/// still be written out as attachment 1.
inline constexpr int64_t kMaxBodyBytes = 1 << 20;

/// Decodes `raw`, a message without the mailbox's "From " envelope line,
/// lines ending in LF or CR LF. nullopt when GMime finds no message in
/// it. Malformed input (no boundary, cut base64, unknown character sets)
/// yields what can be decoded; work and memory grow linearly with `raw`.
std::optional<DecodedMessage> DecodeMessage(std::string_view raw);

/// Returned by WriteAttachment for a number the message does not have.
inline constexpr int kNoSuchAttachment = -1;

/// Writes the decoded bytes of part `number` (as DecodeMessage numbers
/// them; 1 is the body part when there is one) of `raw` to `fd`, which
/// stays open. Returns 0, kNoSuchAttachment, or the errno of a failed
/// write.
int WriteAttachment(std::string_view raw, int number, int fd);

/// "[attachment 2: report.pdf, application/pdf, 184 KB]", in UTF-8; the
/// name is left out when the part has none.
std::string AttachmentLine(const Attachment& attachment);

/// The size as shown: "512 bytes", "184 KB", "12 MB".
std::string SizeText(int64_t bytes);

/// A file name to offer for saving `attachment` in the current folder:
/// the message's name reduced to its last part after any "/" or "\", with
/// control characters left out; for a part without a usable name
/// "attachment" + its number + an extension for common types.
std::string AttachmentFileName(const Attachment& attachment);

}  // namespace pelk::mime
