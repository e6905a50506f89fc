# Composing, replying, forwarding and printing: commands of the mailer, in
# its library.
target_sources(pelk_mail PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/compose_context.cc
  ${CMAKE_CURRENT_LIST_DIR}/compose_commands.cc
  ${CMAKE_CURRENT_LIST_DIR}/compose_file.cc
  ${CMAKE_CURRENT_LIST_DIR}/compose_confirm.cc
  ${CMAKE_CURRENT_LIST_DIR}/compose_message.cc
  ${CMAKE_CURRENT_LIST_DIR}/reply_message.cc
  ${CMAKE_CURRENT_LIST_DIR}/print_check.cc
  ${CMAKE_CURRENT_LIST_DIR}/print_command.cc)
target_link_libraries(pelk_mail PUBLIC pelk_printer pelk_queue pelk_mailsend)

pelk_test(compose_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/compose_test_fixture.cc
    ${CMAKE_CURRENT_LIST_DIR}/print_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/compose_test.cc
  LIBS pelk_mail)

pelk_test(compose_mailer_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_mailer_fixture.cc
    ${CMAKE_CURRENT_LIST_DIR}/compose_mailer_test.cc
  LIBS pelk_mail pelk_mailbox_testing)
