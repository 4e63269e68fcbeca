# Run by velaro_register_test_suites after a test program is linked: lists
# its GoogleTest suites and writes the CTest file that runs each suite, named
# after the member program whose file holds the suite (MEMBERS_FILE: each
# member's files, environment and cost).
# A listing runs no test: what a sanitized program leaves at its exit does
# not matter here (the test runs report it).
include("${MEMBERS_FILE}")
set(listing_file "${SUITES_FILE}.json")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0 "${TEST_EXECUTABLE}"
                        --gtest_list_tests "--gtest_output=json:${listing_file}"
                OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0 OR NOT EXISTS "${listing_file}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${errors}")
endif()
file(READ "${listing_file}" listing)
file(REMOVE "${listing_file}")

list(GET MEMBERS 0 first_member)
set(content "")
string(JSON count LENGTH "${listing}" testsuites)
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite")
endif()
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON suite GET "${listing}" testsuites ${index} name)
  string(JSON file GET "${listing}" testsuites ${index} testsuite 0 file)
  # The file as the compiler named it: from a batch it climbs out of the
  # batch folder first ("…_batches/../../tests/app/x_test.cpp").
  string(REGEX REPLACE "^.*\\.\\./" "" file "${file}")
  set(owner "")
  foreach(member IN LISTS MEMBERS)
    foreach(candidate IN LISTS FILES_${member})
      if(file STREQUAL candidate OR file MATCHES "/${candidate}$")
        set(owner "${member}")
        break()
      endif()
    endforeach()
    if(owner)
      break()
    endif()
  endforeach()
  if(NOT owner)
    # A suite from a shared fixture's file: the first member runs it.
    set(owner "${first_member}")
  endif()
  set(name "${owner}.${suite}")
  string(APPEND content "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n")
  if(COST_${owner})
    string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES COST ${COST_${owner}})\n")
  endif()
  if(ENVIRONMENT_${owner})
    string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${ENVIRONMENT_${owner}}]==])\n")
  endif()
endforeach()
file(WRITE "${SUITES_FILE}" "${content}")
