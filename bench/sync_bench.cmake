# Synchronisation: a first run of a large clinic from the stand-in and a run with nothing new.
add_executable(sync_bench ${CMAKE_CURRENT_LIST_DIR}/sync_bench.cpp)
target_link_libraries(sync_bench PRIVATE app_remote)
tovira_target_defaults(sync_bench)
