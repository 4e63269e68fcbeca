# velaro_module(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per module folder; the folder's parent is the include root,
# so headers are included as "<module>/<header>.h".
function(velaro_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/core)
  target_link_libraries(${name} PUBLIC velaro_wire ${ARG_DEPS} PRIVATE velaro_warnings ${ARG_PRIVATE_DEPS})
endfunction()

# velaro_test(<name>)
# The one GoogleTest program of an area of the core's or the relay's tests,
# registered with CTest suite by suite. The area's folders add their files
# (target_sources) and the libraries those test (target_link_libraries): one
# link for the area, and files of several folders share a batch. Tests find
# the shared vectors through VELARO_VECTORS_DIR.
function(velaro_test name)
  add_executable(${name})
  target_link_libraries(${name} PRIVATE velaro_test_support GTest::gtest_main velaro_warnings)
  velaro_test_suites(${name} ENVIRONMENT "VELARO_VECTORS_DIR=${VELARO_VECTORS_DIR}")
endfunction()

# velaro_bench(<name> SOURCES ... [DEPS ...])
# A Google Benchmark program; run by hand, never by CTest.
function(velaro_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main velaro_warnings)
endfunction()
