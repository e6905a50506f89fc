// The text of HTML mail: tags, references, white space, unclosed markup.

#include "mail/mime/html_text.h"

#include <gtest/gtest.h>

namespace pelk::mime {
namespace {

// In the numeric case "&#0;" and "&#xD800;" each become U+FFFD, while "&#99999999;" passes the
// largest code point at its seventh digit, so it is no reference and stays as written.
TEST(HtmlToTextTest, TagsGoLinesBreakReferencesDecode) {
  struct Case {
    const char* name;
    std::string html;
    std::string text;
  };
  // The unclosed cases check the scans that run to the end of the input: TagEnd, the comment
  // search and SkipContent each stop there and drop the rest, so only the text before survives.
  const Case cases[] = {
      {"white space collapses", "  Hello\n   <b>big</b>\tworld  ", "Hello big world"},
      {"line breaks and paragraphs", "one<br>two<p>three</p><p>four</p>", "one\ntwo\n\nthree\n\nfour"},
      {"list items", "<ul><li>a</li><li>b</li></ul>after", "* a\n* b\nafter"},
      {"table cells and rows", "<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>",
       "1 2\n3"},
      {"hidden elements", "<head><title>T</title><style>p{}</style></head><script>x<y</script>ok",
       "ok"},
      {"closing tag in capitals", "<SCRIPT>a</SCRIPT >b", "b"},
      {"comments", "a<!-- <p>hidden</p> -->b", "ab"},
      {"quoted > inside an attribute", "<a title=\"x > y\" href='>'>link</a>", "link"},
      {"named references", "&lt;tag&gt; &amp; &quot;q&quot; caf&eacute; &euro;5 &mdash;&nbsp;x",
       "<tag> & \"q\" café €5 —\u00A0x"},
      {"numeric references", "&#228;&#x20AC;&#X41;&#0;&#xD800;&#99999999;",
       "ä€A\xEF\xBF\xBD\xEF\xBF\xBD&#99999999;"},
      {"unknown reference and a bare ampersand", "&bogus; R&D", "&bogus; R&D"},
      {"a < in text", "a < b and 1<2", "a < b and 1<2"},
      {"pre keeps its lines", "<pre>a  b\n\n c</pre>d", "a  b\n\n c\nd"},
      {"unclosed tag", "text<div class=\"x", "text"},
      {"unclosed comment", "text<!-- never closed", "text"},
      {"unclosed script", "text<script>var a;", "text"},
  };
  for (const Case& c : cases) {
    // Labels a failure with the case's name, since every case shares the one check below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HtmlToText(c.html), c.text);
  }
}

}  // namespace
}  // namespace pelk::mime
