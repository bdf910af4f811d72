# The terminal backend: bytes written per redraw, and a waiting program for
# bench/idle_cpu.sh.
add_executable(terminal_renderer_bench ${CMAKE_CURRENT_LIST_DIR}/terminal_renderer_bench.cpp)
target_link_libraries(terminal_renderer_bench PRIVATE querno_terminal benchmark::benchmark)
querno_warnings(terminal_renderer_bench)

add_executable(idle_wait ${CMAKE_CURRENT_LIST_DIR}/idle_wait.cpp)
target_link_libraries(idle_wait PRIVATE querno_terminal)
querno_warnings(idle_wait)
