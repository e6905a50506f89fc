# The editor's load and save of a large file, against vim in the same run.
add_executable(editor_bench ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cc)
target_link_libraries(editor_bench PRIVATE pelk_editor_text benchmark::benchmark)
