# pelk-deliver, the delivery agent: a library of its parts and a thin main.
pelk_library(pelk_deliver
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/pelk_deliver_volume.cc
    ${CMAKE_CURRENT_LIST_DIR}/pelk_deliver_identity.cc
    ${CMAKE_CURRENT_LIST_DIR}/pelk_deliver_mailbox.cc
    ${CMAKE_CURRENT_LIST_DIR}/pelk_deliver_relay.cc
    ${CMAKE_CURRENT_LIST_DIR}/pelk_deliver_bounce.cc
    ${CMAKE_CURRENT_LIST_DIR}/pelk_deliver_agent.cc
  LIBS pelk_queue pelk_mailbox pelk_netware_emu pelk_config pelk_dos)

pelk_program(pelk-deliver
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pelk_deliver_main.cc
  LIBS pelk_deliver)

pelk_test(deliver_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/pelk_deliver_mailbox_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/pelk_deliver_agent_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/pelk_deliver_relay_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/pelk_deliver_volume_test.cc
  LIBS pelk_deliver)
