# End-to-end runs of the foundation's real binaries across process starts.
pelk_test(foundation_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/foundation_e2e_test.cc
  LIBS pelk_netware pelk_netware_emu pelk_dos pelk_tmux_harness)
if(TARGET pelkadm)
  add_dependencies(foundation_e2e_test pelkadm)
endif()
