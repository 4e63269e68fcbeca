# velaro_test_suites(<target> [ENVIRONMENT <NAME=value>...])
# Registers one CTest test per GoogleTest suite of <target>, named
# "<target>.<Suite>" and run as `<target> --gtest_filter=<Suite>.*`. A process
# per suite rather than per case: most cases take milliseconds, while a
# program's start (Qt, the core, the Secret Service) takes about 0.1 s, and
# that start paid 2,000 times was a large share of a two-core CI run.
# The suites are listed after each link, as gtest_discover_tests does.
# VELARO_TEST_SUITE_COST, when set where the program is registered, gives its
# suites that CTest cost, so that they start before the cheaper ones.
set(VELARO_LIST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/list_test_suites.cmake)

function(velaro_test_suites target)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DTEST_TARGET=${target}" "-DTEST_EXECUTABLE=$<TARGET_FILE:${target}>"
            "-DTEST_ENVIRONMENT=${ARG_ENVIRONMENT}" "-DTEST_COST=${VELARO_TEST_SUITE_COST}"
            "-DSUITES_FILE=${suites_file}"
            -P ${VELARO_LIST_SUITES_SCRIPT}
    BYPRODUCTS ${suites_file}
    VERBATIM)
  # Until the program is built, CTest shows one test that says so.
  file(WRITE ${include_file}
       "if(EXISTS \"${suites_file}\")\n"
       "  include(\"${suites_file}\")\n"
       "else()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
