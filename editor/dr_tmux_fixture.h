#pragma once
// The fixture of the tests that run dr for real in tmux: skipped where
// tmux or the built program is missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tmux_harness.h"

namespace pelk::editor {

class DrTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pelk::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    if (!std::filesystem::exists(pelk::testing::BinDir() / "dr")) {
      GTEST_SKIP() << "dr not built in " << pelk::testing::BinDir();
    }
  }
  std::string Dr() const { return (pelk::testing::BinDir() / "dr").string(); }
};

}  // namespace pelk::editor
