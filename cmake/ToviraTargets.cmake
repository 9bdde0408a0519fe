# Shared settings for the project's own targets.
function(tovira_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_USE_QSTRINGBUILDER)
endfunction()

# tovira_area_library(<name> [DIRS <dir>...] [GLOBS <pattern>...] [LIBS <lib>...])
# One static library per area of app/, globbing its sources so that adding a file needs no
# CMake edit. Tests link the area they test; the shared library `app` links all of them whole.
function(tovira_area_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;GLOBS;LIBS" ${ARGN})
  set(sources)
  foreach(pattern IN LISTS ARG_GLOBS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/${pattern})
    list(APPEND sources ${found})
  endforeach()
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/app/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/app/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/app/main/empty_area.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/app)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  tovira_target_defaults(${name})
  set_property(GLOBAL APPEND PROPERTY TOVIRA_AREA_LIBRARIES ${name})
endfunction()

# tovira_add_test(<name> LABEL <label> SOURCES <file>... LIBS <lib>... [FIXTURES <fixture>...])
function(tovira_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;FIXTURES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tovira_test_main ${ARG_LIBS})
  # The test's own moc needs none of the libraries built first, so its sources compile while
  # a changed library does; only the link waits for them.
  set_target_properties(${name} PROPERTIES AUTOGEN_ORIGIN_DEPENDS OFF)
  tovira_target_defaults(${name})
  set(props LABELS ${ARG_LABEL})
  if(ARG_FIXTURES)
    # Tests of one shared stand-in run one at a time: faults, row limits and deadlines of
    # one test must not reach another.
    list(APPEND props FIXTURES_REQUIRED "${ARG_FIXTURES}" RESOURCE_LOCK "${ARG_FIXTURES}")
  endif()
  # gtest_discover_tests flattens list values in PROPERTIES, so each variable goes in a
  # property of its own.
  list(APPEND props ENVIRONMENT "TOVIRA_BUILD_DIR=${CMAKE_BINARY_DIR}"
                    ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
  gtest_discover_tests(${name} PROPERTIES ${props} DISCOVERY_TIMEOUT 60)
endfunction()
