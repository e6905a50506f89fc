# End-to-end runs of sending: compose files queued by the library, then the
# real pelk-deliver binary delivering them, with a mailer process at work.
pelk_test(send_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/send_e2e_test.cc
  LIBS pelk_queue pelk_mailbox pelk_deliver)
add_dependencies(send_e2e_test pelk-deliver)
