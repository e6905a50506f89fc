/*
 * Table-driven check that the word after -f, --volume or --log is taken as that option's value. A
 * sender "--help" or a volume "--version" asks for nothing, and "--local" given as a log file does
 * not mean local delivery.
 */
#include "tools/deliver/command_line.h"

#include <gtest/gtest.h>

namespace pelk::deliver {
namespace {

TEST(CommandLine, AnOptionsValueIsNeverTakenForAnOption) {
  struct Case {
    std::vector<std::string> args;
    InfoRequest info;
    bool local;
  } cases[] = {
      {{"--help"}, InfoRequest::kHelp, false},
      {{"--once", "--version"}, InfoRequest::kVersion, false},
      {{"--local", "BOB", "-f", "--help"}, InfoRequest::kNone, true},
      {{"--local", "BOB", "--volume", "--version"}, InfoRequest::kNone, true},
      {{"--watch", "--log", "--local"}, InfoRequest::kNone, false},
      {{"--local", "BOB", "--help"}, InfoRequest::kHelp, true},
  };
  for (const Case& c : cases) {
    // The last argument marks which case failed.
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(FindInfoRequest(c.args), c.info);
    EXPECT_EQ(AsksForLocalDelivery(c.args), c.local);
  }
}

}  // namespace
}  // namespace pelk::deliver
