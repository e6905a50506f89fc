# pelkadm, the volume administration command: a library of its commands and
# a thin main.
pelk_library(pelk_pelkadm
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/pelkadm_commands.cc
    ${CMAKE_CURRENT_LIST_DIR}/pelkadm_users.cc
    ${CMAKE_CURRENT_LIST_DIR}/pelkadm_server.cc
    ${CMAKE_CURRENT_LIST_DIR}/pelkadm_install.cc
  LIBS pelk_netware pelk_netware_emu pelk_dos)

pelk_program(pelkadm
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pelkadm.cc
  LIBS pelk_pelkadm)

pelk_test(pelkadm_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pelkadm_test.cc
  LIBS pelk_pelkadm)
# The test runs the real binary for what only separate processes show.
add_dependencies(pelkadm_test pelkadm)
