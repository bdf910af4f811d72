# The print run: micro-benchmarks of its inner loops, and the whole-process
# benchmark bench/print_pages.py (pages per second, ESC/P bytes per page and
# peak RSS of `querno FILE NORMAL /GO`, against enscript | gs -sDEVICE=epson),
# run with `cmake --build BUILD --target bench_print_pages`.
add_executable(printing_bench ${CMAKE_CURRENT_LIST_DIR}/printing_bench.cpp)
target_link_libraries(printing_bench PRIVATE querno_printing benchmark::benchmark)
querno_warnings(printing_bench)

add_custom_target(bench_print_pages
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/print_pages.py $<TARGET_FILE:querno>
  DEPENDS querno
  USES_TERMINAL)

# Each kind of printer target (file, /dev/null as a device, a |command pipe,
# standard output into a pipe) against cat of the same bytes to the same
# place, write() calls per page, and /GO with and without a terminal:
# `cmake --build BUILD --target bench_printer_targets`.
add_custom_target(bench_printer_targets
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/printer_targets.py $<TARGET_FILE:querno>
  DEPENDS querno
  USES_TERMINAL)
