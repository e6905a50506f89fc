// A single pass over the HTML: text is collected with its white space
// collapsed, tags only decide where lines break. No markup is interpreted
// beyond that; a message's HTML is read, never run.

#include "mail/mime/html_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <utility>

#include <glib.h>

#include "platform/console/cp437.h"

namespace pelk::mime {

namespace {

// Latin-1's named references, in code point order from U+00A0.
constexpr std::string_view kLatin1Names[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
// Index 0 of kLatin1Names is U+00A0, so a name's code point is this plus its index: "eacute" sits
// at index 73, giving 0xA0 + 73 = 0xE9.
constexpr char32_t kLatin1First = 0xA0;

// Other references mail writers use.
constexpr std::pair<std::string_view, char32_t> kOtherNames[] = {
    {"amp", '&'},        {"lt", '<'},         {"gt", '>'},         {"quot", '"'},
    {"apos", '\''},      {"OElig", 0x0152},   {"oelig", 0x0153},   {"Scaron", 0x0160},
    {"scaron", 0x0161},  {"Yuml", 0x0178},    {"fnof", 0x0192},    {"circ", 0x02C6},
    {"tilde", 0x02DC},   {"ensp", 0x2002},    {"emsp", 0x2003},    {"thinsp", 0x2009},
    {"zwnj", 0x200C},    {"zwj", 0x200D},     {"lrm", 0x200E},     {"rlm", 0x200F},
    {"ndash", 0x2013},   {"mdash", 0x2014},   {"lsquo", 0x2018},   {"rsquo", 0x2019},
    {"sbquo", 0x201A},   {"ldquo", 0x201C},   {"rdquo", 0x201D},   {"bdquo", 0x201E},
    {"dagger", 0x2020},  {"Dagger", 0x2021},  {"bull", 0x2022},    {"hellip", 0x2026},
    {"permil", 0x2030},  {"prime", 0x2032},   {"lsaquo", 0x2039},  {"rsaquo", 0x203A},
    {"euro", 0x20AC},    {"trade", 0x2122},   {"larr", 0x2190},    {"rarr", 0x2192},
    {"harr", 0x2194},    {"minus", 0x2212},   {"le", 0x2264},      {"ge", 0x2265},
    {"ne", 0x2260},      {"alpha", 0x03B1},   {"beta", 0x03B2},    {"pi", 0x03C0},
    {"mu", 0x03BC},      {"Omega", 0x03A9},   {"infin", 0x221E},
};

// Longest text between "&" and ";" that Reference will look up, so a distant ";" never turns a
// long stretch of text into one reference.
constexpr std::size_t kMaxReference = 32;
// NumericReference gives up as soon as its value passes this, which also keeps the uint32_t from
// overflowing: before each step the value is at most 0x10FFFF, and that times 16 plus 15 fits.
constexpr char32_t kMaxCode = 0x10FFFF;

// Elements whose content is not text to read.
constexpr std::string_view kHiddenElements[] = {"script", "style", "head", "title", "template"};
// Elements that stand on lines of their own.
constexpr std::string_view kLineElements[] = {
    "br",    "div",   "tr",  "table", "ul", "ol", "dl",       "dd",  "dt",      "hr",
    "pre",   "tbody", "li",  "form",  "address", "section", "article", "header", "footer",
    "blockquote"};
// Elements with an empty line before and after.
constexpr std::string_view kParagraphElements[] = {"p", "h1", "h2", "h3", "h4", "h5", "h6"};

template <std::size_t N>
bool OneOf(std::string_view name, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Only these five bytes are HTML white space; the UTF-8 bytes of a no-break space are not among
// them, so it is kept as text and never collapsed.
bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f'; }

std::string Utf8(char32_t code) {
  std::string out;
  console::AppendUtf8(code, &out);
  return out;
}

// An "x" or "X" first makes the digits hex. Empty, non-digit or too-large input gives an empty
// string, which Reference takes as no reference at all.
std::string NumericReference(std::string_view digits) {
  int base = 10;
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return {};
  uint32_t code = 0;
  for (char ch : digits) {
    const int value = base == 16 ? g_ascii_xdigit_value(ch) : g_ascii_digit_value(ch);
    if (value < 0) return {};
    code = code * base + static_cast<uint32_t>(value);
    if (code > kMaxCode) return {};
  }
  // NUL and surrogates are not characters.
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return Utf8(0xFFFD);
  return Utf8(code);
}

// The text collected so far, with the white space rules of HTML.
class TextSink {
 public:
  // A run of blanks becomes one pending space, and only after text on the current line, so leading
  // blanks and blanks at a line's start are dropped. The space is written by the next Char or
  // Word.
  void Space() {
    if (!out_.empty() && out_.back() != '\n') pending_space_ = true;
  }
  void Char(char ch) {
    if (pending_space_) out_.push_back(' ');
    pending_space_ = false;
    out_.push_back(ch);
  }
  // Writes a decoded reference in one go; an empty text drops the pending space rather than
  // writing it.
  void Word(std::string_view text) {
    if (pending_space_ && !text.empty()) out_.push_back(' ');
    pending_space_ = false;
    out_ += text;
  }
  // A line end inside <pre>, kept as written.
  void Newline() {
    pending_space_ = false;
    out_.push_back('\n');
  }
  // Ends the line; `blank_lines` more empty lines follow, never more than
  // one in a row and none at the start.
  void Break(int blank_lines) {
    // Tracing "two<p>three": Break(1) after "two" adds a "\n" and, as the text does not yet end in
    // a blank line, a second one; a further Break(1) right after adds nothing.
    pending_space_ = false;
    if (out_.empty()) return;
    if (out_.back() != '\n') out_.push_back('\n');
    if (blank_lines > 0 && !EndsWithBlankLine()) out_.push_back('\n');
  }
  // Trailing line ends go, so a closing </p> or </li> leaves no empty line at the end of the text.
  std::string Finish() {
    while (!out_.empty() && out_.back() == '\n') out_.pop_back();
    return std::move(out_);
  }

 private:
  bool EndsWithBlankLine() const { return out_.size() >= 2 && out_.ends_with("\n\n"); }

  std::string out_;
  // Set only by Space and cleared by every other call, so a line break swallows blanks before it.
  bool pending_space_ = false;
};

// Walks html_ once from pos_ and hands text to sink_; Tag and Reference each move pos_ past what
// they consumed before Run reads the next character.
class Converter {
 public:
  explicit Converter(std::string_view html) : html_(html) {}

  std::string Run() {
    while (pos_ < html_.size()) {
      char ch = html_[pos_];
      // Carriage returns are dropped everywhere, so a CRLF inside <pre> gives one Newline.
      if (ch == '\r') {
        ++pos_;
      } else if (ch == '<') {
        Tag();
      } else if (ch == '&') {
        Reference();
      } else if (IsSpace(ch) && !pre_) {
        sink_.Space();
        ++pos_;
      } else if (ch == '\n') {
        sink_.Newline();
        ++pos_;
      } else {
        sink_.Char(ch);
        ++pos_;
      }
    }
    return sink_.Finish();
  }

 private:
  void Reference() {
    std::size_t end = html_.find(';', pos_ + 1);
    // "&amp;" has 3 characters between "&" and ";"; a name that DecodeCharacterReference does not
    // know, such as "bogus", falls through like a missing ";".
    if (end != std::string_view::npos && end - pos_ - 1 <= kMaxReference) {
      std::string decoded = DecodeCharacterReference(html_.substr(pos_ + 1, end - pos_ - 1));
      if (!decoded.empty()) {
        sink_.Word(decoded);
        pos_ = end + 1;
        return;
      }
    }
    // Not a reference: only the "&" is consumed, and what follows is read as ordinary text, so
    // "R&D" stays "R&D".
    sink_.Char('&');
    ++pos_;
  }

  void Tag() {
    // A comment ends at the first "-->"; without one, everything to the end of the input is
    // skipped.
    if (html_.substr(pos_, 4) == "<!--") {
      std::size_t end = html_.find("-->", pos_ + 4);
      pos_ = end == std::string_view::npos ? html_.size() : end + 3;
      return;
    }
    std::size_t start = pos_ + 1;
    bool closing = start < html_.size() && html_[start] == '/';
    if (closing) ++start;
    std::size_t name_end = start;
    while (name_end < html_.size() && (std::isalnum(static_cast<unsigned char>(html_[name_end])))) {
      ++name_end;
    }
    // A tag name starts with a letter; "a < b" and "1<2" are text.
    const bool letter = start < html_.size() && std::isalpha(static_cast<unsigned char>(html_[start]));
    // A tag must start with a letter, "/" or "!"; "<!DOCTYPE html>" passes, gets an empty name and
    // is skipped without effect.
    if (!letter && !closing && (start >= html_.size() || html_[start] != '!')) {
      sink_.Char('<');  // a "<" in text, such as "a < b"
      ++pos_;
      return;
    }
    std::string name;
    for (std::size_t i = start; i < name_end; ++i) name.push_back(g_ascii_tolower(html_[i]));
    pos_ = TagEnd(name_end);
    Element(name, closing);
  }

  // The position after the tag's ">", quoted attribute values skipped.
  std::size_t TagEnd(std::size_t from) const {
    // The quote character that opened an attribute value; a ">" inside it does not end the tag.
    char quote = 0;
    for (std::size_t i = from; i < html_.size(); ++i) {
      char ch = html_[i];
      if (quote != 0) {
        if (ch == quote) quote = 0;
      } else if (ch == '"' || ch == '\'') {
        quote = ch;
      } else if (ch == '>') {
        return i + 1;
      }
    }
    // Without a ">" the tag runs to the end of the input, so in "text<div class="x" only "text" is
    // shown.
    return html_.size();
  }

  void Element(const std::string& name, bool closing) {
    // Hidden elements are skipped only at their opening tag; a stray closing tag matches no list
    // and is dropped. Paragraph and line elements break at both their opening and closing tags.
    if (!closing && OneOf(name, kHiddenElements)) {
      SkipContent(name);
    } else if (OneOf(name, kParagraphElements)) {
      sink_.Break(1);
    } else if (OneOf(name, kLineElements)) {
      sink_.Break(0);
      if (name == "pre") pre_ = !closing;
      if (name == "li" && !closing) sink_.Word("* ");
    } else if (name == "td" || name == "th") {
      // Cells are separated by a space and rows by the tr break: two cells, then one, give "1
      // 2\n3".
      sink_.Space();
    }
  }

  // Steps over everything up to the element's closing tag.
  void SkipContent(const std::string& name) {
    // At each "<" the text is compared case-insensitively with "</" plus the lower-cased name; the
    // bound on i keeps html_[i + k] inside the input. Unclosed, everything to the end is skipped.
    const std::string closing = "</" + name;
    for (std::size_t i = pos_; i + closing.size() <= html_.size(); ++i) {
      if (html_[i] != '<') continue;
      std::size_t k = 0;
      while (k < closing.size() && g_ascii_tolower(html_[i + k]) == closing[k]) ++k;
      if (k == closing.size()) {
        pos_ = TagEnd(i + k);
        return;
      }
    }
    pos_ = html_.size();
  }

  // Not owned: the HTML must outlive the Converter, as it does within HtmlToText.
  std::string_view html_;
  std::size_t pos_ = 0;
  bool pre_ = false;
  TextSink sink_;
};

}  // namespace

// Numeric references go to NumericReference; names match case-sensitively, the Latin-1 table first
// and then the others, so "Auml" and "auml" give different letters.
std::string DecodeCharacterReference(std::string_view name) {
  if (name.empty()) return {};
  if (name[0] == '#') return NumericReference(name.substr(1));
  for (std::size_t i = 0; i < std::size(kLatin1Names); ++i) {
    if (kLatin1Names[i] == name) return Utf8(kLatin1First + static_cast<char32_t>(i));
  }
  for (const auto& [known, code] : kOtherNames) {
    if (known == name) return Utf8(code);
  }
  return {};
}

std::string HtmlToText(std::string_view html) { return Converter(html).Run(); }

}  // namespace pelk::mime
