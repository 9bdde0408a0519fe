# Start-up to the first frame of the host program, over several runs.
add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(startup_bench PRIVATE Qt6::Core)
tovira_target_defaults(startup_bench)
