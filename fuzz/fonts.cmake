# Font file reader and PSF reader. Their sources are compiled into the
# targets so that libFuzzer sees their coverage.
querno_fuzzer(font_file_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/font_file_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/querno/fonts/font.cpp
  ${PROJECT_SOURCE_DIR}/querno/fonts/font_file.cpp
)
target_link_libraries(font_file_fuzz PRIVATE querno_screen querno_terminal querno_dos_files)

querno_fuzzer(psf_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/psf_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/tools/font/psf_reader.cpp
)
target_include_directories(psf_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
