// The walk over GMime's tree of parts, the choice of the body and the
// numbering that DecodeMessage and WriteAttachment share, so a number
// the user reads on the screen names the same part when it is saved.

#include "mail/mime/mime_message.h"

#include <cerrno>
#include <cstdio>

#include "mail/mime/charset.h"
#include "mail/mime/gmime_support.h"
#include "mail/mime/html_text.h"

namespace pelk::mime {

namespace {

using internal::GObjectPtr;

// Nesting a reader can follow; deeper parts are not looked at.
constexpr int kMaxDepth = 64;
// More multipart declarations than this and GMime is not asked to nest
// them (its parser recurses once per level).
constexpr std::size_t kMaxMultiparts = 1000;

// Any one of these in the message's header list makes DeclaresMime report the message as MIME.
constexpr std::string_view kMimeHeaderNames[] = {"MIME-Version", "Content-Type",
                                                 "Content-Transfer-Encoding"};

struct Extension {
  std::string_view type;
  std::string_view extension;
};
// Types are lower-case as LowerType makes them, and distinct, so AttachmentFileName appends at
// most one extension.
constexpr Extension kExtensions[] = {
    {"text/plain", ".txt"}, {"text/html", ".html"}, {"message/rfc822", ".eml"},
    {"application/pdf", ".pdf"}, {"image/png", ".png"}, {"image/jpeg", ".jpg"},
    {"image/gif", ".gif"}, {"application/zip", ".zip"},
};

// A part without children, and the multipart/alternative it is one
// rendering in (null when none).
struct Leaf {
  GMimeObject* object;
  // The innermost multipart/alternative above the part; leaves that share it are renderings of the
  // same content.
  GMimeObject* alternative;
};

struct Tree {
  std::vector<Leaf> leaves;
  std::string orphan_text;  // what stands in a multipart whose boundary is missing
};

bool IsType(GMimeObject* object, const char* type, const char* subtype) {
  GMimeContentType* content_type = g_mime_object_get_content_type(object);
  return content_type != nullptr && g_mime_content_type_is_type(content_type, type, subtype);
}

// Depth-first, so leaves keep the message's order; a multipart with no parts adds its prologue to
// orphan_text, and parts deeper than kMaxDepth are left out.
void Collect(GMimeObject* object, GMimeObject* alternative, int depth, Tree* tree) {
  if (object == nullptr || depth > kMaxDepth) return;
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const int count = g_mime_multipart_get_count(multipart);
    if (count == 0) {
      const char* prologue = g_mime_multipart_get_prologue(multipart);
      if (prologue != nullptr) tree->orphan_text += prologue;
    }
    // A multipart/alternative becomes the alternative of everything under it; any other multipart
    // passes on the one it is in.
    GMimeObject* inner = IsType(object, "multipart", "alternative") ? object : alternative;
    for (int i = 0; i < count; ++i) {
      Collect(g_mime_multipart_get_part(multipart, i), inner, depth + 1, tree);
    }
  } else if (GMIME_IS_PART(object) || GMIME_IS_MESSAGE_PART(object)) {
    // An attached message is one leaf; the parts inside it are not walked.
    tree->leaves.push_back({object, alternative});
  }
}

bool IsAttachment(GMimeObject* object) {
  GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
  return disposition != nullptr && g_mime_content_disposition_is_attachment(disposition);
}

bool IsReadable(GMimeObject* object, const char* subtype) {
  return GMIME_IS_PART(object) && IsType(object, "text", subtype) && !IsAttachment(object);
}

// Index of the body leaf, or -1.
int FindBody(const Tree& tree) {
  // Every leaf is tried for text/plain before any for text/html, so a plain part anywhere wins
  // over an earlier HTML one; a part marked as an attachment is never the body.
  for (const char* subtype : {"plain", "html"}) {
    for (std::size_t i = 0; i < tree.leaves.size(); ++i) {
      if (IsReadable(tree.leaves[i].object, subtype)) return static_cast<int>(i);
    }
  }
  return -1;
}

// The parts in the order they are numbered: the body first, then every
// other part except the body's other renderings.
std::vector<GMimeObject*> NumberedParts(const Tree& tree, int body) {
  std::vector<GMimeObject*> parts;
  GMimeObject* body_alternative = nullptr;
  if (body >= 0) {
    parts.push_back(tree.leaves[body].object);
    body_alternative = tree.leaves[body].alternative;
  }
  for (std::size_t i = 0; i < tree.leaves.size(); ++i) {
    const Leaf& leaf = tree.leaves[i];
    if (static_cast<int>(i) == body) continue;
    // For multipart/alternative {text/plain, text/html} followed by a PDF, the leaves are plain,
    // html and pdf; plain is the body, html shares its alternative and is dropped, so the PDF
    // becomes part 2.
    if (body_alternative != nullptr && leaf.alternative == body_alternative) continue;
    parts.push_back(leaf.object);
  }
  return parts;
}

// Writes the decoded content of a leaf; -1 on failure.
ssize_t WritePart(GMimeObject* object, GMimeStream* stream) {
  if (GMIME_IS_MESSAGE_PART(object)) {
    GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    // A missing embedded message or content writes nothing and counts as 0 bytes written, not as
    // failure.
    if (message == nullptr) return 0;
    return g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, stream);
  }
  GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
  if (content == nullptr) return 0;
  return g_mime_data_wrapper_write_to_stream(content, stream);
}

std::string PartBytes(GMimeObject* object) {
  GObjectPtr<GMimeStream> memory(g_mime_stream_mem_new());
  (void)WritePart(object, memory.get());
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// Counted by writing into a null stream that keeps nothing; a write error counts as 0 bytes.
int64_t DecodedSize(GMimeObject* object) {
  GObjectPtr<GMimeStream> null(g_mime_stream_null_new());
  ssize_t written = WritePart(object, null.get());
  return written < 0 ? 0 : written;
}

// Splits at "\n" and drops one "\r" before it: "a\r\n\nb\n" gives "a", "" and "b", with no empty
// line after the last line end; empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The body's text in UTF-8, at most kMaxBodyBytes of its decoded bytes
// (cut at a line end where there is one); `*size` is the part's decoded
// size and `*cut` the size of the rest.
std::string BodyText(GMimeObject* object, int64_t* size, int64_t* cut) {
  std::string bytes = PartBytes(object);
  *size = static_cast<int64_t>(bytes.size());
  *cut = 0;
  // The cut is made on the decoded bytes, before charset conversion: keep ends just after the last
  // "\n" below index kMaxBodyBytes, or at kMaxBodyBytes when that stretch has none, and *cut
  // counts the bytes dropped.
  if (static_cast<int64_t>(bytes.size()) > kMaxBodyBytes) {
    std::size_t keep = static_cast<std::size_t>(kMaxBodyBytes);
    std::size_t line_end = bytes.rfind('\n', keep - 1);
    if (line_end != std::string::npos) keep = line_end + 1;
    *cut = static_cast<int64_t>(bytes.size() - keep);
    bytes.resize(keep);
  }
  const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
  std::string text = ToUtf8(bytes, charset != nullptr ? charset : "");
  // HTML is converted only after ToUtf8, as HtmlToText takes UTF-8.
  return IsType(object, "text", "html") ? HtmlToText(text) : text;
}

std::string LowerType(GMimeObject* object) {
  GMimeContentType* content_type = g_mime_object_get_content_type(object);
  if (content_type == nullptr) return "application/octet-stream";
  std::string type = internal::TakeGString(g_mime_content_type_get_mime_type(content_type));
  // Lower-cased so the kExtensions lookup in AttachmentFileName matches.
  for (char& ch : type) ch = g_ascii_tolower(ch);
  return type;
}

std::string PartName(GMimeObject* object) {
  // For an attached message the name comes from its Content-Disposition filename parameter.
  const char* name = GMIME_IS_PART(object)
                         ? g_mime_part_get_filename(GMIME_PART(object))
                         : g_mime_object_get_content_disposition_parameter(object, "filename");
  return name != nullptr ? ToUtf8(name, "") : std::string();
}

bool DeclaresMime(GMimeMessage* message) {
  GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
  for (std::string_view name : kMimeHeaderNames) {
    if (g_mime_header_list_contains(headers, std::string(name).c_str())) return true;
  }
  return false;
}

// Every header in list order, with the value as GMime holds it; a null name or value becomes
// empty.
std::vector<HeaderField> Headers(GMimeMessage* message) {
  std::vector<HeaderField> fields;
  GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
  const int count = g_mime_header_list_get_count(headers);
  for (int i = 0; i < count; ++i) {
    GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
    const char* name = g_mime_header_get_name(header);
    const char* value = g_mime_header_get_value(header);
    fields.push_back({name != nullptr ? name : "", value != nullptr ? value : ""});
  }
  return fields;
}

// Counts "multipart/" case-insensitively anywhere in the raw text, bodies included, by looking
// back from each "/"; a "/" before index 9 cannot end one. More than kMaxMultiparts and the
// message is not parsed at all.
bool TooDeep(std::string_view raw) {
  constexpr std::string_view kMultipart = "multipart/";
  std::size_t count = 0;
  for (std::size_t at = raw.find('/'); at != std::string_view::npos; at = raw.find('/', at + 1)) {
    if (at + 1 < kMultipart.size()) continue;
    const std::size_t start = at + 1 - kMultipart.size();
    if (g_ascii_strncasecmp(raw.data() + start, kMultipart.data(), kMultipart.size()) == 0 &&
        ++count > kMaxMultiparts) {
      return true;
    }
  }
  return false;
}

// The parsed message with its numbered parts.
struct Parsed {
  GObjectPtr<GMimeMessage> message;
  Tree tree;
  int body = -1;
  // Pointers into message's tree, valid only while message is held.
  std::vector<GMimeObject*> parts;
};

// DecodeMessage and WriteAttachment both run this on the same raw text, so the numbering is worked
// out the same way each time instead of being kept between calls.
std::optional<Parsed> Parse(std::string_view raw) {
  if (TooDeep(raw)) return std::nullopt;
  Parsed parsed;
  parsed.message = internal::ParseMessage(raw);
  if (!parsed.message) return std::nullopt;
  Collect(g_mime_message_get_mime_part(parsed.message.get()), nullptr, 0, &parsed.tree);
  parsed.body = FindBody(parsed.tree);
  parsed.parts = NumberedParts(parsed.tree, parsed.body);
  return parsed;
}

}  // namespace

std::optional<DecodedMessage> DecodeMessage(std::string_view raw) {
  std::optional<Parsed> parsed = Parse(raw);
  if (!parsed) return std::nullopt;
  DecodedMessage decoded;
  decoded.mime = DeclaresMime(parsed->message.get());
  decoded.headers = Headers(parsed->message.get());
  std::size_t first_attachment = 0;
  if (parsed->body >= 0) {
    GMimeObject* part = parsed->parts[0];
    int64_t size = 0;
    decoded.body = SplitLines(BodyText(part, &size, &decoded.body_cut));
    // The body's size is its full decoded size even when body_cut shows part of it was left out.
    decoded.body_part = Attachment{1, PartName(part), LowerType(part), size};
    first_attachment = 1;
  } else if (!parsed->tree.orphan_text.empty()) {
    decoded.body = SplitLines(ToUtf8(parsed->tree.orphan_text, ""));
  }
  for (std::size_t i = first_attachment; i < parsed->parts.size(); ++i) {
    GMimeObject* part = parsed->parts[i];
    decoded.attachments.push_back(
        {static_cast<int>(i + 1), PartName(part), LowerType(part), DecodedSize(part)});
  }
  return decoded;
}

int WriteAttachment(std::string_view raw, int number, int fd) {
  std::optional<Parsed> parsed = Parse(raw);
  // Numbers are 1-based as on the screen; an unparsable message also gives kNoSuchAttachment.
  if (!parsed || number < 1 || number > static_cast<int>(parsed->parts.size())) {
    return kNoSuchAttachment;
  }
  GObjectPtr<GMimeStream> out(g_mime_stream_fs_new(fd));
  // The stream must not close fd when it is released; the descriptor stays the caller's.
  g_mime_stream_fs_set_owner(GMIME_STREAM_FS(out.get()), FALSE);
  // Cleared so a value left over from an earlier call is not reported; a failure that sets no
  // errno gives EIO.
  errno = 0;
  ssize_t written = WritePart(parsed->parts[static_cast<std::size_t>(number - 1)], out.get());
  if (written < 0 || g_mime_stream_flush(out.get()) != 0) return errno != 0 ? errno : EIO;
  return 0;
}

// 1 gives "1 byte", 1023 "1023 bytes"; from 1024 kilobytes rounded half up, so 1535 is "1 KB" and
// 1536 "2 KB"; from 10 MiB megabytes, so 10485759 is "10240 KB" and 10485760 "10 MB".
std::string SizeText(int64_t bytes) {
  constexpr int64_t kKilo = 1024;
  constexpr int64_t kShowMegabytesFrom = 10 * kKilo * kKilo;
  if (bytes < kKilo) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  if (bytes < kShowMegabytesFrom) return std::to_string((bytes + kKilo / 2) / kKilo) + " KB";
  return std::to_string((bytes + kKilo * kKilo / 2) / (kKilo * kKilo)) + " MB";
}

// For example "[attachment 2: report.pdf, application/pdf, 2 KB]"; without a name, the name and
// its comma are left out.
std::string AttachmentLine(const Attachment& attachment) {
  std::string line = "[attachment " + std::to_string(attachment.number) + ": ";
  if (!attachment.name.empty()) line += attachment.name + ", ";
  return line + attachment.type + ", " + SizeText(attachment.size) + "]";
}

std::string AttachmentFileName(const Attachment& attachment) {
  std::string_view name = attachment.name;
  // Only the text after the last "/" or backslash is kept, so "../dir/a.txt" gives "a.txt".
  std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string clean;
  for (char ch : name) {
    // Control bytes and DEL are dropped; bytes from 0x80 up stay, so UTF-8 names survive.
    if (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F) clean.push_back(ch);
  }
  std::size_t first = clean.find_first_not_of(' ');
  std::size_t last = clean.find_last_not_of(' ');
  clean = first == std::string::npos ? std::string() : clean.substr(first, last - first + 1);
  // An empty, "." or ".." name is replaced: attachment 3 of type application/pdf becomes
  // "attachment3.pdf", and one of an unlisted type just "attachment3".
  if (!clean.empty() && clean != "." && clean != "..") return clean;
  std::string made = "attachment" + std::to_string(attachment.number);
  for (const Extension& known : kExtensions) {
    if (known.type == attachment.type) made += known.extension;
  }
  return made;
}

}  // namespace pelk::mime
