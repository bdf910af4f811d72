# The host layer's parsers of outside bytes. The sources are compiled into
# the fuzzer itself so that libFuzzer sees their coverage.
querno_fuzzer(key_decoder_fuzz
  ${PROJECT_SOURCE_DIR}/fuzz/key_decoder_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/host/terminal/key_decoder.cpp
  ${PROJECT_SOURCE_DIR}/host/dos_files/cp437.cpp
)
target_include_directories(key_decoder_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
querno_warnings(key_decoder_fuzz)
