# The mailer's end-to-end runs: the real binaries in tmux.
pelk_test(mail_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mail_e2e_test.cc
  LIBS pelk_tmux_harness)
if(TARGET mail AND TARGET pelk-start AND TARGET pelkadm)
  add_dependencies(mail_e2e_test mail pelk-start pelkadm)
endif()
