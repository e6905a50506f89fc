// The fixture messages. Header order, boundaries and folding follow what
// common mail clients write; the product names are left out.

#include "mail/mime/test_mime_messages.h"

#include <string_view>

namespace pelk::mime::testing {

namespace {

// Puts a CR before each LF; all other bytes, any CR included, are copied unchanged.
std::string WithCrLf(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// Base64 in LF-ended lines. TextWithPdfAttachment embeds all of it and TruncatedBase64 only its
// first 100 characters. The write test expects its decoded bytes to equal ReportPdfBytes().
constexpr std::string_view kReportPdfBase64 =
    "JVBERi0xLjQKJeLjz9MKMSAwIG9iago8PCAvVHlwZSAvQ2F0YWxvZyA+PgplbmRvYmoKAAECAwQF\n"
    "BgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+\n"
    "P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3\n"
    "eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+w\n"
    "sbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp\n"
    "6uvs7e7v8PHy8/T19vf4+fr7/P3+/wolJUVPRgo=\n";

}  // namespace

// Prepends a mailbox envelope line. DecodeMessage takes messages without it, which is how every
// fixture here comes.
std::string InMailbox(const std::string& message) {
  return "From sender@example.com Mon Jun  3 10:15:02 2024\n" + message;
}

// The "=" at the end of a body line is a quoted-printable soft break, so "ist" and "reserviert"
// join into the single line the test expects.
std::string Utf8QuotedPrintable() {
  return R"(From: =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <juergen@example.de>
To: Ann Lee <ann@example.com>
Subject: =?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=
Date: Mon, 3 Jun 2024 10:15:02 +0200
Message-ID: <5f1c2a8e-3b1d-4c2e-9a77-0d5e1f2a3b4c@example.de>
MIME-Version: 1.0
Content-Language: de-DE
Content-Type: text/plain; charset=UTF-8; format=flowed
Content-Transfer-Encoding: quoted-printable

Hallo Ann,

wir sehen uns n=C3=A4chste Woche in K=C3=B6ln. Das Caf=C3=A9 am Dom ist =
reserviert =E2=80=93 um 15 Uhr.

Gr=C3=BC=C3=9Fe
J=C3=BCrgen
)";
}

// In the HTML part "=3D" stands for "=", and a soft break falls inside an encoded character, which
// decoding must rejoin.
std::string AlternativeTextAndHtml() {
  return R"(MIME-Version: 1.0
Date: Tue, 4 Jun 2024 08:01:44 -0700
Message-ID: <CAB1x2y3z4=abcdefghij@mail.example.com>
Subject: Lunch on Friday?
From: Bob Stone <bob@example.com>
To: ann@example.com
Content-Type: multipart/alternative; boundary="000000000000a1b2c3d4e5f6a7b8"

--000000000000a1b2c3d4e5f6a7b8
Content-Type: text/plain; charset="UTF-8"
Content-Transfer-Encoding: quoted-printable

Hi Ann,

shall we try the new place =E2=80=9CLe Caf=C3=A9=E2=80=9D on Friday?

Bob

--000000000000a1b2c3d4e5f6a7b8
Content-Type: text/html; charset="UTF-8"
Content-Transfer-Encoding: quoted-printable

<div dir=3D"ltr">Hi Ann,<div><br></div><div>shall we try the new place =E2=
=80=9CLe Caf=C3=A9=E2=80=9D on Friday?</div><div><br></div><div>Bob</div></=
div>

--000000000000a1b2c3d4e5f6a7b8--
)";
}

// Holds a title, style sheet, script and comment whose text must not reach the body, along with
// entities and a run of blanks inside the link.
std::string HtmlOnly() {
  return "From: News <news@example.org>\n"
         "To: ann@example.com\n"
         "Subject: June newsletter\n"
         "MIME-Version: 1.0\n"
         "Content-Type: text/html; charset=\"windows-1252\"\n"
         "Content-Transfer-Encoding: quoted-printable\n"
         "\n"
         "<html><head><meta http-equiv=3D\"Content-Type\" content=3D\"text/html\">\n"
         "<style>p { color: red; }</style><title>June</title></head>\n"
         "<body><h1>Summer&nbsp;news</h1><p>Prices from 5 =80 &amp; up &ndash; see\n"
         "<a href=3D\"https://example.org/\">our   site</a>.</p>\n"
         "<ul><li>one</li><li>two&#8230;</li></ul><!-- tracking -->\n"
         "<script>alert(1)</script><p>Bye<br>The team</p></body></html>\n";
}

// Content-Type comes before the other fields, and MIME-Version is written in mixed case with a
// trailing comment. Both must still mark the message as MIME.
std::string Base64Utf8() {
  return R"(Content-Type: text/plain; charset="utf-8"
Content-Transfer-Encoding: base64
From: Carla <carla@example.net>
Mime-Version: 1.0 (1.0)
Date: Wed, 5 Jun 2024 19:20:11 +0200
Subject: Foto
Message-Id: <A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF@example.net>
To: ann@example.com

SGFsbG8gQW5uLAoKZGFzIEZvdG8gdm9tIFNvbW1lcmZlc3Qg4oCTIG1pdCBHcsO8w59lbiBhdXMg
S8O2bG4uIPCfmIAKQmlzIGJhbGQhCg==
)";
}

std::string UnlabelledWindows1252CrLf() {
  // The literals are split after "\x84" and "\xDF" because a hex escape takes every following hex
  // digit, and "C", "a", "f" and "e" would be read into it.
  return WithCrLf(
      "From: Dieter <dieter@example.de>\n"
      "To: ann@example.com\n"
      "Subject: Rechnung\n"
      "MIME-Version: 1.0\n"
      "Content-Type: text/plain\n"
      "Content-Transfer-Encoding: 8bit\n"
      "\n"
      "Die Rechnung \x84" "Caf\xE9\x93 betr\xE4gt 12 \x80.\n"
      "Sch\xF6ne Gr\xFC\xDF" "e\n");
}

// The continuation of X-Latin1 starts with a tab, the others with a blank; both are folding
// whitespace.
std::string FoldedEncodedSubjects() {
  return R"(From: =?ISO-8859-1?Q?Fran=E7ois?= <francois@example.fr>
To: ann@example.com
Subject: =?UTF-8?B?R3LDvMOf?=
 =?UTF-8?B?ZSBhdXMgS8O2bG4=?=
X-Split-Character: =?UTF-8?B?R3LD?=
 =?UTF-8?B?vMOfZQ==?=
X-Latin1: =?ISO-8859-1?Q?Einladung_zum_Sommerfest_=FCber_dem?=
	=?ISO-8859-1?Q?_Rhein_in_K=F6ln?=
MIME-Version: 1.0
Content-Type: text/plain; charset=us-ascii

Folded.
)";
}

// The boundary parameter stands on a folded line, a preamble precedes the first delimiter, and the
// boundary itself begins with dashes, so each delimiter line is "--" followed by it. The name uses
// RFC 2231 percent-encoded UTF-8.
std::string TextWithPdfAttachment() {
  return std::string(R"(From: Ann Lee <ann@example.com>
To: bob@example.com
Subject: Report
MIME-Version: 1.0
Content-Type: multipart/mixed;
 boundary="------------x5Yq8EYQdOxFH0r7yQnLlTbH"

This is a multi-part message in MIME format.
--------------x5Yq8EYQdOxFH0r7yQnLlTbH
Content-Type: text/plain; charset=UTF-8; format=flowed
Content-Transfer-Encoding: 7bit

Here is the report.

--------------x5Yq8EYQdOxFH0r7yQnLlTbH
Content-Type: application/pdf; name*=UTF-8''Bericht%20f%C3%BCr%20K%C3%B6ln.pdf
Content-Disposition: attachment;
 filename*=UTF-8''Bericht%20f%C3%BCr%20K%C3%B6ln.pdf
Content-Transfer-Encoding: base64

)") + std::string(kReportPdfBase64) +
         "\n--------------x5Yq8EYQdOxFH0r7yQnLlTbH--\n";
}

std::string ReportPdfBytes() {
  std::string bytes = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  // Appends every byte value from 0 to 255, NUL included. The loop with push_back is needed
  // because a NUL inside a string literal would end the copy made by the char pointer constructor.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes + "\n%%EOF\n";
}

// The multipart Content-Type carries no boundary parameter, so the "--abc" lines are only text.
std::string MissingBoundary() {
  return R"(From: bob@example.com
Subject: no boundary
MIME-Version: 1.0
Content-Type: multipart/mixed

--abc
Content-Type: text/plain

Can you read this?
--abc--
)";
}

std::string TruncatedBase64() {
  // No closing "--b1--" follows the cut base64.
  return std::string(R"(From: bob@example.com
Subject: cut off
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="b1"

--b1
Content-Type: text/plain; charset=utf-8

The attachment was cut off.
--b1
Content-Type: application/pdf; name="report.pdf"
Content-Disposition: attachment; filename="report.pdf"
Content-Transfer-Encoding: base64

)") + std::string(kReportPdfBase64.substr(0, 100)) + "\n";
}

// The first encoded word names an unknown charset, and the second has no closing "?=". The body
// bytes are valid UTF-8 under an unknown label.
std::string UnknownCharset() {
  return "From: bob@example.com\n"
         "Subject: =?x-klingon?Q?Qapla=27?= and =?UTF-8?B?bad\n"
         "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=x-klingon\n"
         "Content-Transfer-Encoding: 8bit\n"
         "\n"
         "K\xC3\xB6ln in UTF-8, with an unknown label.\n";
}

std::string HugeSingleLineBase64() {
  // 10 << 20 = 10485760 base64 characters, written as 2621440 copies of four, decode to 7864320
  // bytes. The reserve leaves room for all of them and the final LF, so the appends do not
  // reallocate.
  constexpr std::size_t kBase64Bytes = 10u << 20;
  std::string raw =
      "From: bob@example.com\n"
      "Subject: huge\n"
      "MIME-Version: 1.0\n"
      "Content-Type: text/plain; charset=utf-8\n"
      "Content-Transfer-Encoding: base64\n"
      "\n";
  // "QUJD" is "ABC": 7.5 MB of text without a line end.
  raw.reserve(raw.size() + kBase64Bytes + 1);
  for (std::size_t i = 0; i < kBase64Bytes / 4; ++i) raw += "QUJD";
  return raw + "\n";
}

}  // namespace pelk::mime::testing
