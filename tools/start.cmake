# pelk-start: the README's first command sets up the default volume and
# runs the mailer.
pelk_library(pelk_start_setup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pelk_start_setup.cc
  LIBS pelk_pelkadm)

pelk_program(pelk-start
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pelk_start.cc
  LIBS pelk_start_setup pelk_netware_emu)

pelk_test(pelk_start_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pelk_start_test.cc
  LIBS pelk_start_setup)
