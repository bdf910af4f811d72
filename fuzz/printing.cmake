# The print run's text reader and page reader (any bytes as a text file) and
# the printer-code expansion of the Setup strings. Their sources are compiled
# into the targets so that libFuzzer sees their coverage.
querno_fuzzer(print_text_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/print_text_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/querno/printing/text_reader.cpp
  ${PROJECT_SOURCE_DIR}/querno/printing/page_reader.cpp
  ${PROJECT_SOURCE_DIR}/querno/printing/pass_line.cpp
  ${PROJECT_SOURCE_DIR}/querno/printing/pass_plan.cpp
  ${PROJECT_SOURCE_DIR}/querno/printing/glyph_pass.cpp
  ${PROJECT_SOURCE_DIR}/querno/printing/printer_commands.cpp
  ${PROJECT_SOURCE_DIR}/querno/printing/printer_codes.cpp
)
target_link_libraries(print_text_fuzz PRIVATE querno_screen querno_terminal querno_dos_files)

querno_fuzzer(printer_codes_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/printer_codes_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/querno/printing/printer_codes.cpp
)
target_link_libraries(printer_codes_fuzz PRIVATE querno_screen querno_terminal querno_dos_files)
