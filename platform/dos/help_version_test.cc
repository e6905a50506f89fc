/*
 * Checks that only an exact --help or --version in first place is answered, and that the build
 * supplies a version with a dot in it.
 */
#include "platform/dos/help_version.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace pelk::dos {
namespace {

constexpr ProgramHelp kHelp{"mail", "usage: mail [/W]\n"};

TEST(HelpVersion, AnswersOnlyAFirstArgumentOfExactlyHelpOrVersion) {
  struct Case {
    std::vector<const char*> argv;
    bool answered;
    std::string out;
  } cases[] = {
      {{"mail", "--help"}, true, "usage: mail [/W]\n"},
      {{"mail", "--version", "/W"}, true, std::string("mail (Pelk) ") + std::string(PelkVersion()) + "\n"},
      {{"mail"}, false, ""},
      {{"mail", "/W"}, false, ""},
      {{"mail", "/?"}, false, ""},
      {{"dr", "/tmp/--help"}, false, ""},
      {{"dr", "notes.txt", "--help"}, false, ""},
      {{"mail", "--HELP"}, false, ""},
      {{"mail", "-h"}, false, ""},
  };
  for (const Case& c : cases) {
    // Labels a failure with the first argument, or with (none) for a bare program name, so the
    // failing row of the table can be found.
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(none)");
    std::ostringstream out;
    EXPECT_EQ(AnswerHelpOrVersion(static_cast<int>(c.argv.size()), c.argv.data(), kHelp, out),
              c.answered);
    EXPECT_EQ(out.str(), c.out);
  }
}

TEST(HelpVersion, VersionIsTheBuildsNumber) {
  const std::string_view version = PelkVersion();
  ASSERT_FALSE(version.empty());
  // A dot is the least a version such as 0.1.0 shows. The number itself is not pinned, so the test
  // holds for whatever the build names.
  EXPECT_NE(version.find('.'), std::string_view::npos) << version;
}

}  // namespace
}  // namespace pelk::dos
