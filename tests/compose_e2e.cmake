# Two users writing to each other through the real mailer, editor and
# delivery agent in tmux; printing to a file.
pelk_test(compose_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compose_e2e_test.cc
  LIBS pelk_tmux_harness)
foreach(program mail dr pelkadm pelk-deliver)
  if(TARGET ${program})
    add_dependencies(compose_e2e_test ${program})
  endif()
endforeach()
