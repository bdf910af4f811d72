# Long use: bench/soak.sh prints 10 MB and 1 GB of text with /GO to a file
# target and reports throughput and peak RSS, failing when the peak grows
# with the text. Run with `cmake --build BUILD --target bench_soak`
# (SOAK_QUICK=1 for 10 MB and 100 MB).
add_custom_target(bench_soak
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/soak.sh $<TARGET_FILE:querno>
  DEPENDS querno
  USES_TERMINAL)
