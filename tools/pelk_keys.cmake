# pelk-keys: the key check tool.
pelk_program(pelk-keys
  SOURCES pelk_keys.cc
  LIBS pelk_console pelk_toolkit)

pelk_test(pelk_keys_test
  SOURCES pelk_keys_test.cc
  LIBS pelk_tmux_harness)
add_dependencies(pelk_keys_test pelk-keys)
