# The screens at clinic scale, driven through the router offscreen (see results/screens.md).
# `cmake --build <build> --target screens_bench_run` builds it and runs the full measurement.
add_executable(screens_bench
  ${CMAKE_CURRENT_LIST_DIR}/screens_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens_fill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_probe.cpp)
target_link_libraries(screens_bench PRIVATE app)
target_compile_definitions(screens_bench PRIVATE
  TOVIRA_SCREENS_RESULTS="${CMAKE_CURRENT_LIST_DIR}/results/screens.md")
tovira_target_defaults(screens_bench)
add_custom_target(screens_bench_run
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:screens_bench>
  DEPENDS screens_bench
  USES_TERMINAL
  COMMENT "Screens at clinic scale (fills the databases on the first run)")
