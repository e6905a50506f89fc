# The mailer's reading side, around the mailbox file library (mailbox/).
pelk_library(pelk_mail
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/mailer.cc
    ${CMAKE_CURRENT_LIST_DIR}/main_loop.cc
    ${CMAKE_CURRENT_LIST_DIR}/message_list.cc
    ${CMAKE_CURRENT_LIST_DIR}/mailbox_session.cc
    ${CMAKE_CURRENT_LIST_DIR}/show_message.cc
    ${CMAKE_CURRENT_LIST_DIR}/netware_shell.cc
    ${CMAKE_CURRENT_LIST_DIR}/mail_program.cc
  LIBS pelk_mailbox pelk_config pelk_screen pelk_toolkit pelk_netware pelk_dos)

pelk_program(mail
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cc
  LIBS pelk_mail)

pelk_test(mailer_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_mailer_fixture.cc
    ${CMAKE_CURRENT_LIST_DIR}/mailer_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/mailbox_session_test.cc
  LIBS pelk_mail pelk_mailbox_testing)
