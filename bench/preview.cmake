# The preview: sheets per second through the printer model alone, and
# through the model and the PNG or PDF pictures.
add_executable(preview_bench ${CMAKE_CURRENT_LIST_DIR}/preview_bench.cpp)
target_link_libraries(preview_bench PRIVATE querno_preview benchmark::benchmark)
querno_warnings(preview_bench)
