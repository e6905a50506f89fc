/*
 * Table tests for the job format: envelope lines built from QualifiedEntry then EnvelopeLines, and
 * the compose-to-message rewrite done by MessageLines.
 */
#include "queue/job_format.h"

#include <gtest/gtest.h>

namespace pelk::queue {
namespace {

using Lines = std::vector<std::string>;
const std::string kSeparator(78, '=');
// MessageLines inserts whatever line it is given, so one fixed Message-ID serves every case.
const std::string kId = "Message-ID: <5.me@here>";

TEST(EnvelopeLines, NamesHostSenderAndRecipient) {
  struct Case {
    const char* entry;
    Lines want;
  } cases[] = {
      {"jsmith", {"here", "me@here", "jsmith@here"}},
      {"ann,", {"here", "me@here", "ann@here"}},
      {"bob@far.org,", {"far.org", "me@here", "bob@far.org"}},
      {"a@b.c (Alice Smith)", {"b.c", "me@here", "a@b.c"}},
      {",x@y,", {"y", "me@here", "x@y"}},
      {"a@b,c.org", {"bc.org", "me@here", "a@b,c.org"}},
      {"a@b@c", {"b@c", "me@here", "a@b@c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Entries go through QualifiedEntry first. "ann," loses its comma before gaining @here.
    // "a@b,c.org" keeps its inner comma in the recipient but loses it from the host, bc.org.
    // "a@b@c" takes everything after the first @ as its host.
    EXPECT_EQ(EnvelopeLines(QualifiedEntry(c.entry, "here"), "me", "here"), c.want);
  }
}

TEST(MessageLines, TransformsTheComposeFile) {
  struct Case {
    const char* what;
    Lines compose;
    Lines want;
  } cases[] = {
      {"standard compose file",
       {"Date: Sat, 12 Dec 26 13:05:07 EST", "From: \"Me\" <me@here>", "To: a@b  ",
        "Subject: hi   ", kSeparator, "", "", "Body text  ", "", "", "-- ", "sig"},
       {"Date: Sat, 12 Dec 26 13:05:07 EST", "From: \"Me\" <me@here>", kId, "To: a@b",
        "Subject: hi", "", "", "Body text", "", "", "--", "sig"}},
      {"text right after the separator gets a blank line first",
       {"from: me@here", kSeparator, "Hello  "},
       {"from: me@here", kId, "", "Hello  "}},
      {"a separator run inside the text is sent",
       {"FROM: me", kSeparator, "", "", "x", std::string(20, '='), "y"},
       {"FROM: me", kId, "", "", "x", std::string(20, '='), "y"}},
      {"the text begins after the separator even without a blank line",
       {"FROM: me", kSeparator, "x", std::string(20, '='), "y"},
       {"FROM: me", kId, "", "x", std::string(20, '='), "y"}},
      {"no From: line in the header, none in the body counts",
       {"To: a@b", kSeparator, "", "From: someone", "text"},
       {"To: a@b", "", "From: someone", "text"}},
      {"only the first From: line gets the Message-ID",
       {"From: a", "From: b", "", "x"},
       {"From: a", kId, "From: b", "", "x"}},
      {"a separator as the last line is dropped",
       {"From: a", kSeparator},
       {"From: a", kId}},
      {"a blank-only header line ends the header",
       {"To: a", "   ", kSeparator, "From: late"},
       {"To: a", "", kSeparator, "From: late"}},
  };
  // In the blank-only case, trimming turns "   " into an empty line that ends the header, so the
  // later separator and From: go out as text. The line right after a separator is copied
  // untrimmed, which is why "Hello  " keeps its blanks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MessageLines(c.compose, kId), c.want);
  }
}

TEST(MessageIdLine, NamesNumberUserAndHost) {
  // The lowest number shows the minus sign reaching the Message-ID.
  EXPECT_EQ(MessageIdLine(-32768, "gw", "gate.org"), "Message-ID: <-32768.gw@gate.org>");
}

}  // namespace
}  // namespace pelk::queue
