# The preview: sheets per second through the printer model alone, and
# through the model and the PNG or PDF pictures.
add_executable(preview_bench ${CMAKE_CURRENT_LIST_DIR}/preview_bench.cpp)
target_link_libraries(preview_bench PRIVATE querno_preview benchmark::benchmark)
querno_warnings(preview_bench)

# The whole programs: querno /GO to the preview, and streams per megabyte
# (a real printout against random bytes); bench/preview_speed.py --base
# OLD_BUILD compares with an earlier build side by side.
add_custom_target(bench_preview_speed
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/preview_speed.py ${PROJECT_BINARY_DIR}
  DEPENDS querno querno-preview
  USES_TERMINAL)
