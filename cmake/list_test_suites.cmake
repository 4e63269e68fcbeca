# Run by velaro_test_suites after a test program is linked: lists its
# GoogleTest suites and writes the CTest file that runs each suite.
# A listing runs no test: what a sanitized program leaves at its exit does
# not matter here (the test runs report it).
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0 "${TEST_EXECUTABLE}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${errors}")
endif()

# Only the suite lines matter; parameter comments may hold list separators.
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "[" "" listing "${listing}")
string(REPLACE "]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(content "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${TEST_TARGET}.${suite}")
    string(APPEND content "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n")
    if(TEST_COST)
      string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES COST ${TEST_COST})\n")
    endif()
    if(TEST_ENVIRONMENT)
      string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${TEST_ENVIRONMENT}]==])\n")
    endif()
  endif()
endforeach()
if(content STREQUAL "")
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite")
endif()
file(WRITE "${SUITES_FILE}" "${content}")
