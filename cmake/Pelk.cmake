# pelk_library(NAME SOURCES ... LIBS ...): one static library per folder.
function(pelk_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# pelk_program(NAME SOURCES ... LIBS ...): a thin main over a library.
function(pelk_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # The root CMakeLists.txt checks that each one is in PELK_PROGRAMS.
  set_property(GLOBAL APPEND PROPERTY PELK_DEFINED_PROGRAMS ${name})
endfunction()

# pelk_helper(NAME SOURCES ... LIBS ...): a binary that tests or benchmarks
# start (a writer to kill, a launcher that measures), never a program of
# the volume, so not one of PELK_PROGRAMS.
function(pelk_helper name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# pelk_test(NAME SOURCES ... LIBS ...): one GoogleTest binary, one CTest entry.
function(pelk_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "PELK_BIN=${CMAKE_BINARY_DIR}/bin;PELK_SOURCE=${PROJECT_SOURCE_DIR}"
    TIMEOUT 300)
endfunction()

# pelk_benchmark(NAME SOURCES ... LIBS ...): one Google Benchmark binary,
# never a test.
function(pelk_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
