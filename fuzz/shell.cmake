# The settings file reader and the command line. The sources are compiled
# into the targets so that libFuzzer's coverage reaches them.
set(shell_dir ${PROJECT_SOURCE_DIR}/querno/shell)

querno_fuzzer(settings_file_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/settings_file_fuzz.cpp
  ${shell_dir}/settings_file.cpp
)
target_link_libraries(settings_file_fuzz PRIVATE querno_screen querno_terminal querno_dos_files)

querno_fuzzer(command_line_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/command_line_fuzz.cpp
  ${shell_dir}/command_line.cpp
  ${shell_dir}/settings_file.cpp
)
target_link_libraries(command_line_fuzz PRIVATE querno_fonts querno_screen querno_terminal querno_dos_files)
