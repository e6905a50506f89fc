#pragma once
// Messages shaped like the mail today's clients send, for the tests of the
// decoding and of the mailer screens that show it. Lines end in LF unless
// a message's name says CR LF; none has the mailbox's envelope line.

#include <string>

namespace pelk::mime::testing {

/// `message` as a mailbox holds it: after an envelope line "From " +
/// sender + date.
std::string InMailbox(const std::string& message);

/// A UTF-8 quoted-printable text with an encoded sender and subject.
std::string Utf8QuotedPrintable();
/// multipart/alternative: a quoted-printable text and its HTML.
std::string AlternativeTextAndHtml();
/// Only an HTML part, in Windows-1252, with a style sheet and references.
std::string HtmlOnly();
/// A base64 UTF-8 text, with an emoji and a dash.
std::string Base64Utf8();
/// 8-bit Windows-1252 text with no charset on the part, CR LF lines.
std::string UnlabelledWindows1252CrLf();
/// Subjects split over folded lines: UTF-8 B words, one cut inside a
/// character, and ISO-8859-1 Q words.
std::string FoldedEncodedSubjects();
/// multipart/mixed: a text and a PDF whose RFC 2231 name is
/// "Bericht für Köln.pdf"; the PDF's bytes are kReportPdf.
std::string TextWithPdfAttachment();
/// The attachment's bytes.
std::string ReportPdfBytes();

// Malformed mail.
/// multipart/mixed whose Content-Type has no boundary.
std::string MissingBoundary();
/// A base64 attachment cut off in the middle, no closing boundary.
std::string TruncatedBase64();
/// A text in a character set nobody knows.
std::string UnknownCharset();
/// A 10 MB base64 text part on a single line.
std::string HugeSingleLineBase64();

}  // namespace pelk::mime::testing
