// The decoded extract. The message is read once into memory (up to
// kMaxDecodedMessage); its header decides whether it is decoded at all, so
// mail that is not MIME takes the very path it always took.

#include "mail/reading/decoded_extract.h"

#include <optional>

#include "mail/mime/cp437_text.h"
#include "mail/mime/header_text.h"
#include "mail/mime/text_wrap.h"
#include "mailbox/out_file.h"

namespace pelk::mail {

namespace {

// Offset and length of a line's text in Collected::bytes; the line end is stored after it but is
// left out of the length.
struct LineSpan {
  std::size_t start;
  std::size_t length;
};

// The message's lines, their ends kept, in one buffer.
struct Collected {
  std::string bytes;
  std::vector<LineSpan> lines;
  std::size_t header_begin = 0;  // the first line after the envelope
  std::size_t body_begin = 0;    // the blank line that ends the header, or the end
  bool header_done = false;
  // Set once any header line is a MIME header line.
  bool mime = false;
  // Set once any header line, the envelope included, contains "=?".
  bool encoded_words = false;

  std::string_view Text(std::size_t i) const {
    return std::string_view(bytes).substr(lines[i].start, lines[i].length);
  }
  // From the first header line to the end of the buffer, line ends included; empty when nothing
  // follows the envelope.
  std::string_view MimeRaw() const {
    return header_begin < lines.size() ? std::string_view(bytes).substr(lines[header_begin].start)
                                       : std::string_view();
  }
  bool Decodable() const { return mime || encoded_words; }

  void Add(const Line& line) {
    const std::size_t i = lines.size();
    lines.push_back({bytes.size(), line.text.size()});
    bytes.append(line.text);
    bytes.append(line.end);
    if (header_done) return;
    if (i == 0 && line.text.starts_with("From ")) {
      header_begin = 1;
    } else if (line.text.find_first_not_of(' ') == std::string_view::npos) {
      header_done = true;
      body_begin = i;
      return;
    }
    mime = mime || mime::IsMimeHeaderLine(line.text);
    encoded_words = encoded_words || line.text.find("=?") != std::string_view::npos;
    // With no blank line, body_begin ends up equal to the line count.
    body_begin = i + 1;
  }
};

bool IsContinuation(std::string_view text) {
  return !text.empty() && (text[0] == ' ' || text[0] == '\t');
}

// Sends lines to an OutFile through FilterLine, with one FilterState shared by every line of the
// message, and ends each line with CR LF.
class ExtractWriter {
 public:
  explicit ExtractWriter(const ExtractOptions& options) : options_(options) {}

  int Create(const std::filesystem::path& path) { return out_.Create(path); }
  int Close() { return out_.Close(false); }

  // One line through the filter, as ExtractMessage writes it.
  void Write(std::string_view text, bool write = true) {
    scratch_.assign(text);
    if (FilterLine(scratch_, write, options_.filter_on, filter_)) Put(scratch_);
  }

  // A header field: its head line and continuation lines.
  void Field(const std::vector<std::string_view>& lines, bool mime) {
    std::vector<std::string> kept;
    std::string joined;
    for (std::string_view text : lines) {
      scratch_.assign(text);
      if (FilterLine(scratch_, true, options_.filter_on, filter_)) kept.push_back(scratch_);
      if (!joined.empty()) joined += '\n';
      joined += text;
    }
    const std::size_t colon = joined.find(':');
    if (kept.size() == lines.size() && colon != std::string::npos &&
        mime::HeaderNeedsDecoding(joined, mime)) {
      std::string text = joined.substr(0, colon) + ": " +
                         mime::ToCp437(mime::DecodeHeaderText(joined.substr(colon + 1)));
      Wrapped(text, " ");
      return;
    }
    for (const std::string& line : kept) Put(line);
  }

  // Decoded text: in the code page, broken to the width, then filtered.
  void Text(std::string_view utf8) {
    // Each wrapped piece is filtered like any plain line, so a decoded line can be dropped by the
    // filter.
    for (const std::string& piece : mime::WrapLine(mime::ToCp437(utf8), kDecodedWidth)) {
      Write(piece);
    }
  }

 private:
  void Wrapped(const std::string& text, std::string_view indent) {
    // The width left after the indent bounds every piece, the first included; at 78 columns with a
    // one-space indent that is 77.
    std::vector<std::string> pieces = mime::WrapLine(text, kDecodedWidth - indent.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      Put(i == 0 ? pieces[i] : std::string(indent) + pieces[i]);
    }
  }
  void Put(std::string_view text) {
    out_.Write(text);
    out_.Write("\r\n");
  }

  const ExtractOptions& options_;
  OutFile out_;
  FilterState filter_;
  std::string scratch_;
};

void WriteHeader(const Collected& message, ExtractWriter& writer) {
  // Fields are grouped by folding: a line that is not a continuation starts a new field, and a
  // continuation line that comes first starts a field of its own.
  std::vector<std::string_view> field;
  for (std::size_t i = message.header_begin; i < message.body_begin; ++i) {
    std::string_view text = message.Text(i);
    if (!field.empty() && !IsContinuation(text)) {
      writer.Field(field, message.mime);
      field.clear();
    }
    field.push_back(text);
  }
  // The last field has no following line to trigger it, so it is written here.
  if (!field.empty()) writer.Field(field, message.mime);
}

std::string CutText(int64_t bytes) {
  return "[the rest of the text, " + mime::SizeText(bytes) + ", is not shown: it is attachment 1]";
}

void WriteDecodedBody(const mime::DecodedMessage& decoded, ExtractWriter& writer) {
  for (const std::string& line : decoded.body) writer.Text(line);
  if (decoded.body_cut > 0) writer.Text(CutText(decoded.body_cut));
  if (decoded.attachments.empty()) return;
  // The empty line before the attachment list appears only when there is body text above it.
  if (!decoded.body.empty()) writer.Write("");
  for (const mime::Attachment& attachment : decoded.attachments) {
    writer.Text(mime::AttachmentLine(attachment));
  }
}

void WriteMessage(const Collected& message, const ExtractOptions& options, ExtractWriter& writer,
                  ShownMessage* shown) {
  if (message.header_begin == 1) {
    std::string_view envelope = message.Text(0);
    // The envelope is always passed to FilterLine, but it is written only when it is kept or
    // carries no address.
    writer.Write(envelope, options.keep_envelope || !IsEnvelopeWithAddress(envelope));
  }
  WriteHeader(message, writer);
  std::optional<mime::DecodedMessage> decoded;
  // Decoding is tried only for MIME; a header that only has encoded words gets the header decoded
  // and its body copied as it is.
  if (message.mime) decoded = mime::DecodeMessage(message.MimeRaw());
  // When DecodeMessage gives nothing, the body lines are copied exactly as they stand.
  if (!decoded) {
    for (std::size_t i = message.body_begin; i < message.lines.size(); ++i) {
      writer.Write(message.Text(i));
    }
    return;
  }
  // The blank line that ends the header is copied before the decoded body.
  if (message.body_begin < message.lines.size()) writer.Write(message.Text(message.body_begin));
  WriteDecodedBody(*decoded, writer);
  // Saving works from the same text that was decoded, which does not include the envelope.
  shown->raw = std::string(message.MimeRaw());
  if (decoded->body_part) shown->parts.push_back(*decoded->body_part);
  shown->parts.insert(shown->parts.end(), decoded->attachments.begin(), decoded->attachments.end());
  shown->listed = decoded->attachments.size();
  shown->text_cut = decoded->body_cut > 0;
}

}  // namespace

// A linear search; returns null when no part has that number.
const mime::Attachment* ShownMessage::Part(int number) const {
  for (const mime::Attachment& part : parts) {
    if (part.number == number) return &part;
  }
  return nullptr;
}

int ExtractForReading(const std::filesystem::path& mailbox, const MessageIndex& index, int entry,
                      const std::filesystem::path& out, const ExtractOptions& options,
                      std::string* reply_address, ShownMessage* shown) {
  *shown = ShownMessage();
  // An entry out of range returns 0 without creating the output file.
  if (index.MessageCount() == 0 || entry < 1 || entry > index.MessageCount()) return 0;
  Collected message;
  bool whole = true;
  int error = ForEachMessageLine(mailbox, index, entry, [&](const Line& line) {
    // A header that asks for no decoding ends the reading here.
    if (message.header_done && !message.Decodable()) return whole = false;
    // A message that would grow past kMaxDecodedMessage is not decoded but copied.
    if (message.bytes.size() + line.text.size() + line.end.size() > kMaxDecodedMessage) {
      return whole = false;
    }
    message.Add(line);
    return true;
  });
  // A read error, a cut-off collection or nothing to decode all read the mailbox again through
  // ExtractMessage, which returns its own result; so mail that is not MIME gets exactly the plain
  // extract.
  if (error != 0 || !whole || !message.Decodable()) {
    return ExtractMessage(mailbox, index, entry, out, options, reply_address);
  }
  ReplyAddressReader reply(index.Entry(entry).from_text, reply_address);
  // The reply address is taken from the raw lines, so encoded words in it stay as written.
  for (std::size_t i = 0; i < message.lines.size(); ++i) reply.See(message.Text(i));
  ExtractWriter writer(options);
  // A failure to create the file is returned before anything is written.
  if (int created = writer.Create(out)) return created;
  WriteMessage(message, options, writer, shown);
  return writer.Close();
}

}  // namespace pelk::mail
