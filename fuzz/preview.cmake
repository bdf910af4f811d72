# The preview's printer model and its picture drawing. The sources are
# compiled into the target so that libFuzzer sees their coverage.
set(preview_dir ${PROJECT_SOURCE_DIR}/preview)
querno_fuzzer(preview_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/preview_fuzz.cpp
  ${preview_dir}/dot_font.cpp
  ${preview_dir}/escp_commands.cpp
  ${preview_dir}/escp_printer.cpp
  ${preview_dir}/sheet_raster.cpp
)
target_include_directories(preview_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
querno_warnings(preview_fuzz)
