/*
 * Table-driven tests of how a handed-over message is parsed, how an address is taken from a header
 * value, and in which order the envelope sender is chosen. Each case runs under SCOPED_TRACE with
 * its label, so a failure names the case.
 */
#include "tools/deliver/local_message.h"

#include <gtest/gtest.h>

namespace pelk::deliver {
namespace {

// The cases cover LF and CR LF ends, a last line without an end, and bytes that must stay: a lone
// CR and a 0x1a byte. They also cover a leading From line, which is removed while its first word
// is kept as the sender.
TEST(ParseOutsideMessage, SplitsLinesAndLeavesOutTheFromLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    std::string from_line_sender;
  } cases[] = {
      {"LF", "Subject: a\n\nbody\n", {"Subject: a", "", "body"}, ""},
      {"CR LF, last line without its end", "Subject: a\r\n\r\nbody", {"Subject: a", "", "body"}, ""},
      {"a lone CR and a Ctrl-Z stay", "Subject: a\r\n\r\nx\ry\x1az\r\n", {"Subject: a", "", "x\ry\x1az"}, ""},
      {"a From line", "From ann@x.org Sat Dec 12 10:00:00 2026\nSubject: a\n", {"Subject: a"},
       "ann@x.org"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string problem;
    auto message = ParseOutsideMessage(c.bytes, problem);
    // ASSERT ends the case before `message` is dereferenced when parsing failed, and it prints the
    // reason.
    ASSERT_TRUE(message) << problem;
    EXPECT_EQ(message->lines, c.lines);
    EXPECT_EQ(message->from_line_sender, c.from_line_sender);
  }
}

TEST(ParseOutsideMessage, RefusesWhatIsNoMessage) {
  // Each input fails for its own reason. They are: empty input; a From line with nothing after it;
  // text with no colon; an empty first line; a field with an empty name; and a blank inside the
  // name.
  for (const char* bytes : {"", "From ann@x.org Sat Dec 12 10:00:00 2026\n", "hello\nworld\n",
                            "\nSubject: a\n", ": no name\n", "Sub ject: a\n"}) {
    SCOPED_TRACE(bytes);
    std::string problem;
    EXPECT_FALSE(ParseOutsideMessage(bytes, problem));
    // A refusal must always come with a reason.
    EXPECT_FALSE(problem.empty());
  }
}

// The cases check that quoted text and comments hide the angle brackets they contain. They also
// check that control bytes are dropped, that only the first of two bare addresses is taken, and
// that "<>" and an empty value both give "".
TEST(AddressOfField, FindsTheAddress) {
  struct Case {
    const char* value;
    const char* address;
  } cases[] = {
      {" ann@x.org", "ann@x.org"},
      {" \"Lee, Ann <boss>\" <ann@x.org>", "ann@x.org"},
      {" ann@x.org (Ann <Lee>)", "ann@x.org"},
      {" Ann Lee <ann@x.org> (work)", "ann@x.org"},
      {" <>", ""},
      {" <ann\x01@x.org>", "ann@x.org"},
      {" ann@x.org bob@y.org", "ann@x.org"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(AddressOfField(c.value), c.address);
  }
}

// The cases follow the order -f, Return-Path (matched in any case), From: (folded over
// continuation lines) and then the leading From line. A From: line after the empty line belongs to
// the body, so it gives "unknown".
TEST(EnvelopeSenderOf, TakesTheOptionThenReturnPathThenFrom) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> given;
    const char* sender;
  } cases[] = {
      {"-f wins", "Return-Path: <rp@x.org>\nFrom: f@x.org\n", "<opt@x.org>", "opt@x.org"},
      {"-f empty is the null sender", "From: f@x.org\n", "", "MAILER-DAEMON"},
      {"-f with a blank", "From: f@x.org\n", "a b@x.org", "a"},
      {"Return-Path, in any case", "From: f@x.org\nreturn-path: <rp@x.org>\n", std::nullopt,
       "rp@x.org"},
      {"Return-Path <> is the null sender", "Return-Path: <>\nFrom: f@x.org\n", std::nullopt,
       "MAILER-DAEMON"},
      {"From: folded", "Subject: s\nFrom: \"Ann\n Lee\"\n <ann@x.org>\n", std::nullopt,
       "ann@x.org"},
      {"a From: line of the body is not looked at", "Subject: s\n\nFrom: f@x.org\n", std::nullopt,
       "unknown"},
      {"the From line last", "From env@x.org Sat Dec 12 10:00:00 2026\nSubject: s\n", std::nullopt,
       "env@x.org"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string problem;
    auto message = ParseOutsideMessage(c.bytes, problem);
    ASSERT_TRUE(message) << problem;
    EXPECT_EQ(EnvelopeSenderOf(*message, c.given), c.sender);
  }
}

}  // namespace
}  // namespace pelk::deliver
