# Mailbox indexing and write-back against wc -l and cp.
add_executable(mailbox_bench ${CMAKE_CURRENT_LIST_DIR}/mailbox_bench.cc)
target_link_libraries(mailbox_bench PRIVATE pelk_mailbox benchmark::benchmark)
