# Backend stand-in under load: 50 concurrent clients, and small reads during large uploads.
add_executable(standin_bench ${CMAKE_CURRENT_LIST_DIR}/standin_bench.cpp)
target_link_libraries(standin_bench PRIVATE Qt6::Core Qt6::Network)
tovira_target_defaults(standin_bench)
