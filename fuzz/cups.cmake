# The CUPS filter's readers of outside bytes: the job's options string and
# the queue's PPD file, and the settings built from them.
set(cups_dir ${PROJECT_SOURCE_DIR}/cups)

querno_fuzzer(cups_options_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/cups_options_fuzz.cpp
  ${cups_dir}/job_options.cpp
  ${cups_dir}/queue_options.cpp
)
target_compile_definitions(cups_options_fuzz PRIVATE QUERNO_PPD_VERSION="0.0")
target_link_libraries(cups_options_fuzz PRIVATE querno_printing querno_fonts querno_screen querno_terminal querno_dos_files)
