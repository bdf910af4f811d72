# The installer's reader of program output (UTF-8 from lhasa and cp shown on
# the code page 437 screen).
querno_fuzzer(teletype_fuzz
  ${PROJECT_SOURCE_DIR}/fuzz/teletype_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/install/screen.cpp
  ${PROJECT_SOURCE_DIR}/install/text.cpp
  ${PROJECT_SOURCE_DIR}/host/dos_files/cp437.cpp
  ${PROJECT_SOURCE_DIR}/host/terminal/scripted_console.cpp
)
target_include_directories(teletype_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
querno_warnings(teletype_fuzz)

# The installer's reader of LHA archive headers.
querno_fuzzer(archive_listing_fuzz
  ${PROJECT_SOURCE_DIR}/fuzz/archive_listing_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/install/archive_listing.cpp
  ${PROJECT_SOURCE_DIR}/host/dos_files/dos_files.cpp
  ${PROJECT_SOURCE_DIR}/host/dos_files/dos_error.cpp
  ${PROJECT_SOURCE_DIR}/host/dos_files/signal_cleanup.cpp
  ${PROJECT_SOURCE_DIR}/host/dos_files/process.cpp
)
target_include_directories(archive_listing_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
querno_warnings(archive_listing_fuzz)
