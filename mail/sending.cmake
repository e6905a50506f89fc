# Sending's address resolution and gateway identity: the library the
# compose screens build on.
pelk_library(pelk_mailsend
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/address_aliases.cc
    ${CMAKE_CURRENT_LIST_DIR}/address_resolution.cc
    ${CMAKE_CURRENT_LIST_DIR}/gateway.cc
  LIBS pelk_addressbook pelk_queue pelk_config pelk_toolkit pelk_dos)

pelk_test(mailsend_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/address_resolution_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/gateway_test.cc
  LIBS pelk_mailsend)
