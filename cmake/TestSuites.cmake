# velaro_test_suites(<target> [ENVIRONMENT <NAME=value>...])
# Registers a GoogleTest program's suites with CTest, one test per suite,
# named "<target>.<Suite>" and run as `<program> --gtest_filter=<Suite>.*`. A
# process per suite rather than per case: most cases take milliseconds, while
# a program's start (Qt, the core, the Secret Service) takes about 0.1 s, and
# that start paid 2,000 times was a large share of a two-core CI run.
# VELARO_TEST_SUITE_COST, when set where the program is registered, gives its
# suites that CTest cost, so that they start before the cheaper ones.
#
# The registered programs of an area that would link the same way are built
# as one program (velaro_join_test_programs, run once every target is
# declared): a compile parses the Qt, QCoro and app headers once for a batch,
# and most test files' own code is a fraction of what those headers cost, so
# batches across folders and one link for many programs are what the tests'
# build saves. The suites keep their program's name in CTest; the joined
# program tells which file each suite is in. `scripts/build --target <t>`
# builds the joined program that holds <t> (build/test_programs.txt).
set(VELARO_LIST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/list_test_suites.cmake)

function(velaro_test_suites target)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VELARO_TEST_PROGRAMS ${target})
  set_target_properties(${target} PROPERTIES VELARO_TEST_ENVIRONMENT "${ARG_ENVIRONMENT}"
                        VELARO_TEST_COST "${VELARO_TEST_SUITE_COST}")
  # A link step of its own can only be added in the program's folder, once
  # the folder has said all it links.
  # (A deferred call reads its variables when it runs: the name goes in now.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL velaro_list_suites_after_link [[${target}]] [[${target}]])")
endfunction()

# What must be the same for two programs to become one: what they link (the
# app code shared or not, the stand-ins or the real parts, a main, objects
# that register global test environments), where they run from, how they
# compile beyond their include folders. The libraries below may be linked by
# a program that does not use them: nothing in them runs unless called. So
# may the app's static libraries, unless the program links the stand-ins of
# the engine's parts, which take the place of some of those libraries' code.
set(VELARO_TEST_LIBRARIES_IDLE_UNLESS_CALLED
    velaro_build_paths velaro_chat_fixture velaro_group_chat_fixture velaro_identity_fixture
    velaro_app_state_fixture velaro_media_fixture velaro_test_video velaro_fake_web_server
    velaro_fake_blob_http velaro_faulty_file_io velaro_fake_relay_transports velaro_relay_process
    velaro_fake_secret_store Qt6::Test Qt6::Multimedia Qt6::Gui Qt6::Qml Qt6::Quick)
# A program whose own files add a global test environment or a main stays
# alone: joined, every suite of the others would set it up too.
function(velaro_test_program_key program out)
  get_target_property(source_dir ${program} SOURCE_DIR)
  cmake_path(RELATIVE_PATH source_dir BASE_DIRECTORY "${PROJECT_SOURCE_DIR}/tests" OUTPUT_VARIABLE folder)
  # The screens' headers and the engine's cannot share a batch (a tap's name
  # in one is a core call's in the other), so the screens' tests are an area
  # of their own.
  if(folder MATCHES "^app/screens/")
    set(area app/screens)
  else()
    string(REGEX REPLACE "/.*" "" area "${folder}")
  endif()
  set(key "area=${area}")
  foreach(property IN ITEMS LINK_LIBRARIES VELARO_APP_CODE_SHARED RUNTIME_OUTPUT_DIRECTORY
                            COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_OPTIONS)
    get_target_property(value ${program} ${property})
    if(property STREQUAL "LINK_LIBRARIES")
      list(REMOVE_ITEM value ${VELARO_TEST_LIBRARIES_IDLE_UNLESS_CALLED})
      if(NOT "velaro_app_test_stand_ins" IN_LIST value)
        list(FILTER value EXCLUDE REGEX "^velaro_app_.")
      endif()
      list(SORT value)
      list(REMOVE_DUPLICATES value)
    endif()
    string(APPEND key "|${property}=${value}")
  endforeach()
  get_directory_property(definitions DIRECTORY ${source_dir} COMPILE_DEFINITIONS)
  string(APPEND key "|DIRECTORY_DEFINITIONS=${definitions}")
  # Other imported targets are known only in their folder.
  get_target_property(libraries ${program} LINK_LIBRARIES)
  foreach(library IN LISTS libraries)
    if(library MATCHES "::" AND NOT library MATCHES "^(Qt6|GTest|QCoro6)::")
      set(key "alone=${program}")
    endif()
  endforeach()
  get_target_property(sources ${program} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(cpp|cc|cxx)$" AND NOT source MATCHES "\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE)
      if(EXISTS "${source}")
        file(STRINGS "${source}" own_setup REGEX "AddGlobalTestEnvironment|^int main\\(")
        if(own_setup)
          set(key "alone=${program}")
          break()
        endif()
      endif()
    endif()
  endforeach()
  set(${out} "${key}" PARENT_SCOPE)
endfunction()

function(velaro_join_test_programs)
  get_property(programs GLOBAL PROPERTY VELARO_TEST_PROGRAMS)
  set(ids "")
  foreach(program IN LISTS programs)
    velaro_test_program_key(${program} key)
    string(MD5 id "${key}")
    list(APPEND ids ${id})
    set_property(GLOBAL APPEND PROPERTY VELARO_TEST_GROUP_${id} ${program})
  endforeach()
  list(REMOVE_DUPLICATES ids)
  set(map "")
  set(names "")
  foreach(id IN LISTS ids)
    get_property(members GLOBAL PROPERTY VELARO_TEST_GROUP_${id})
    list(LENGTH members count)
    list(GET members 0 first)
    if(count EQUAL 1)
      velaro_add_suites_to_ctest(${first})
      continue()
    endif()
    # Named after the folder the members share.
    set(common "")
    foreach(member IN LISTS members)
      get_target_property(dir ${member} SOURCE_DIR)
      cmake_path(RELATIVE_PATH dir BASE_DIRECTORY "${PROJECT_SOURCE_DIR}/tests" OUTPUT_VARIABLE dir)
      if(common STREQUAL "")
        set(common "${dir}")
      endif()
      while(NOT common STREQUAL "" AND NOT "${dir}/" MATCHES "^${common}/")
        cmake_path(GET common PARENT_PATH common)
      endwhile()
    endforeach()
    string(REPLACE "/" "_" name "${common}_programs")
    set(base "${name}")
    set(n 1)
    while(name IN_LIST names)
      math(EXPR n "${n} + 1")
      set(name "${base}_${n}")
    endwhile()
    list(APPEND names ${name})
    velaro_join_test_group(${name} ${members})
    foreach(member IN LISTS members)
      string(APPEND map "${member} ${name}\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test_programs.txt CONTENT "${map}" @ONLY)
endfunction()

# Builds the members' files and links as one program <name>; the members stay
# declared (their folders configure them as before) but are no longer built.
function(velaro_join_test_group name)
  set(members ${ARGN})
  list(GET members 0 first)
  add_executable(${name})
  # A test file's own code compiles in a second or two; the headers it
  # parses take about 12 s, once a batch.
  set_target_properties(${name} PROPERTIES VELARO_UNITY_BATCH_SIZE 16)
  set(sources "")
  set(includes "")
  set(dependencies "")
  set(libraries "")
  foreach(member IN LISTS members)
    get_target_property(source_dir ${member} SOURCE_DIR)
    get_target_property(member_sources ${member} SOURCES)
    foreach(source IN LISTS member_sources)
      if(NOT source MATCHES "\\$<")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE)
      endif()
      list(APPEND sources "${source}")
    endforeach()
    get_target_property(member_includes ${member} INCLUDE_DIRECTORIES)
    if(member_includes)
      list(APPEND includes ${member_includes})
    endif()
    get_target_property(member_libraries ${member} LINK_LIBRARIES)
    list(APPEND libraries ${member_libraries})
    get_target_property(member_dependencies ${member} MANUALLY_ADDED_DEPENDENCIES)
    if(member_dependencies)
      list(APPEND dependencies ${member_dependencies})
    endif()
    set_target_properties(${member} PROPERTIES EXCLUDE_FROM_ALL ON UNITY_BUILD OFF)
  endforeach()
  list(REMOVE_DUPLICATES sources)
  list(REMOVE_DUPLICATES includes)
  target_sources(${name} PRIVATE ${sources})
  set_property(TARGET ${name} PROPERTY INCLUDE_DIRECTORIES ${includes})
  if(dependencies)
    list(REMOVE_DUPLICATES dependencies)
    add_dependencies(${name} ${dependencies})
  endif()
  list(REMOVE_DUPLICATES libraries)
  # Qt's targets are known only in the folders that looked for them.
  foreach(library IN LISTS libraries)
    if(library MATCHES "^Qt6::(.+)$" AND NOT TARGET ${library})
      find_package(Qt6 6.4 REQUIRED COMPONENTS ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set_property(TARGET ${name} PROPERTY LINK_LIBRARIES ${libraries})
  foreach(property IN ITEMS COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_OPTIONS
                            VELARO_APP_CODE_SHARED RUNTIME_OUTPUT_DIRECTORY)
    get_target_property(value ${first} ${property})
    if(value)
      set_property(TARGET ${name} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  get_target_property(source_dir ${first} SOURCE_DIR)
  get_directory_property(definitions DIRECTORY ${source_dir} COMPILE_DEFINITIONS)
  if(definitions)
    target_compile_definitions(${name} PRIVATE ${definitions})
  endif()
  get_target_property(output ${first} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT output)
    set_property(TARGET ${name} PROPERTY RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/programs)
  endif()
  velaro_list_suites_after_link(${name} ${members})
  velaro_add_suites_to_ctest(${name})
endfunction()

# The suites of <program> are listed after each link, as gtest_discover_tests
# does; each is named after the member whose file holds it.
function(velaro_list_suites_after_link program)
  set(members ${ARGN})
  set(content "")
  foreach(member IN LISTS members)
    get_target_property(source_dir ${member} SOURCE_DIR)
    get_target_property(member_sources ${member} SOURCES)
    get_target_property(environment ${member} VELARO_TEST_ENVIRONMENT)
    get_target_property(cost ${member} VELARO_TEST_COST)
    set(files "")
    foreach(source IN LISTS member_sources)
      if(NOT source MATCHES "\\$<")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE)
        cmake_path(RELATIVE_PATH source BASE_DIRECTORY "${PROJECT_SOURCE_DIR}")
        list(APPEND files "${source}")
      endif()
    endforeach()
    string(APPEND content "list(APPEND MEMBERS [==[${member}]==])\n"
                          "set(FILES_${member} [==[${files}]==])\n"
                          "set(ENVIRONMENT_${member} [==[${environment}]==])\n"
                          "set(COST_${member} [==[${cost}]==])\n")
  endforeach()
  set(members_file "${CMAKE_CURRENT_BINARY_DIR}/${program}_members.cmake")
  file(CONFIGURE OUTPUT ${members_file} CONTENT "${content}" @ONLY)
  get_target_property(binary_dir ${program} BINARY_DIR)
  set(suites_file "${binary_dir}/${program}_suites.cmake")
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DTEST_EXECUTABLE=$<TARGET_FILE:${program}>" "-DMEMBERS_FILE=${members_file}"
            "-DSUITES_FILE=${suites_file}" -P ${VELARO_LIST_SUITES_SCRIPT}
    BYPRODUCTS ${suites_file}
    VERBATIM)
endfunction()

function(velaro_add_suites_to_ctest program)
  get_target_property(binary_dir ${program} BINARY_DIR)
  set(suites_file "${binary_dir}/${program}_suites.cmake")
  set(include_file "${binary_dir}/${program}_include.cmake")
  # Until the program is built, CTest shows one test that says so.
  file(WRITE ${include_file}
       "if(EXISTS \"${suites_file}\")\n"
       "  include(\"${suites_file}\")\n"
       "else()\n"
       "  add_test(${program}_NOT_BUILT ${program}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
