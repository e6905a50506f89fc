# The mailer's reading side. pelk_mailbox holds the mailbox file logic
# (index, lock file, extraction, write-back) with no screen, so the delivery
# agent and the benchmarks can use it too; pelk_mail is the mailer around it.
pelk_library(pelk_mailbox
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/line_scanner.cc
    ${CMAKE_CURRENT_LIST_DIR}/mailbox_index.cc
    ${CMAKE_CURRENT_LIST_DIR}/lock_file.cc
    ${CMAKE_CURRENT_LIST_DIR}/out_file.cc
    ${CMAKE_CURRENT_LIST_DIR}/message_extract.cc
    ${CMAKE_CURRENT_LIST_DIR}/mailbox_rewrite.cc
  LIBS pelk_config)

pelk_test(mailbox_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_mailbox_files.cc
    ${CMAKE_CURRENT_LIST_DIR}/line_scanner_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/mailbox_index_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/lock_file_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/message_extract_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/mailbox_rewrite_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/mailbox_reliability_test.cc
  LIBS pelk_mailbox)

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
    ${CMAKE_CURRENT_LIST_DIR}/test_mailbox_files.cc
    ${CMAKE_CURRENT_LIST_DIR}/test_mailer_fixture.cc
    ${CMAKE_CURRENT_LIST_DIR}/mailer_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/mailbox_session_test.cc
  LIBS pelk_mail)
