# The installer's reader of program output (UTF-8 from lhasa and cp shown on
# the code page 437 screen).
querno_fuzzer(teletype_fuzz
  ${PROJECT_SOURCE_DIR}/fuzz/teletype_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/install/screen.cpp
  ${PROJECT_SOURCE_DIR}/install/text.cpp
  ${PROJECT_SOURCE_DIR}/host/cp437.cpp
  ${PROJECT_SOURCE_DIR}/host/scripted_console.cpp
)
target_include_directories(teletype_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
querno_warnings(teletype_fuzz)
