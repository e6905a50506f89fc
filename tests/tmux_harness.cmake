# The shared tmux plumbing of the end-to-end tests.
pelk_library(pelk_tmux_harness
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tmux_harness.cc
  LIBS GTest::gtest)
