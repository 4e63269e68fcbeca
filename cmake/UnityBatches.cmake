# velaro_unity_batches(<directory>)
# Compiles the sources of every target under <directory> in batches of
# VELARO_UNITY_BATCH_SIZE (or the target's property of that name): the Qt,
# QCoro and JSON headers and their templates are then parsed and
# instantiated once a batch. CMake's own unity build
# writes absolute paths into its batch files, so a clone in another folder
# misses the compiler cache's direct lookup; these batches include their
# files by paths relative to the batch, and name each file by its path from
# the source root.
#
# Inside a batch, VELARO_FILE_SCOPE names a namespace of the file's own (test
# files keep their file-local code in it). Generated sources, sources outside
# the source tree and targets with UNITY_BUILD set to OFF compile alone.
set(VELARO_UNITY_BATCH_SIZE 8)

function(velaro_unity_batches directory)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    velaro_unity_batches(${subdirectory})
  endforeach()
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    velaro_unity_batches_of_target(${target})
  endforeach()
endfunction()

function(velaro_unity_batches_of_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(unity ${target} UNITY_BUILD)
  if(unity STREQUAL "OFF")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batch_dir "${binary_dir}/${target}_batches")

  foreach(language IN ITEMS c cxx)
    set(pattern "\\.(cpp|cc|cxx)$")
    if(language STREQUAL "c")
      set(pattern "\\.c$")
    endif()
    set(members "")
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<" OR NOT source MATCHES "${pattern}")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE path)
      get_source_file_property(generated "${path}" TARGET_DIRECTORY ${target} GENERATED)
      get_source_file_property(skipped "${path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE in_build)
      if(generated OR skipped OR NOT inside OR in_build)
        continue()
      endif()
      list(APPEND members "${path}")
    endforeach()

    list(LENGTH members count)
    if(count LESS 2)
      continue()
    endif()
    get_target_property(size ${target} VELARO_UNITY_BATCH_SIZE)
    if(NOT size)
      set(size ${VELARO_UNITY_BATCH_SIZE})
    endif()
    set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    set(batch_files "")
    math(EXPR last "(${count} - 1) / ${size}")
    foreach(index RANGE ${last})
      math(EXPR first "${index} * ${size}")
      list(SUBLIST members ${first} ${size} batch)
      set(content "/* generated: the sources of ${target}, compiled together */\n")
      foreach(path IN LISTS batch)
        cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE from_root)
        cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${batch_dir}" OUTPUT_VARIABLE from_batch)
        string(MD5 scope "${from_root}")
        string(APPEND content "\n/* ${from_root} */\n#undef VELARO_FILE_SCOPE\n"
                              "#define VELARO_FILE_SCOPE file_${scope}\n#include \"${from_batch}\"\n")
      endforeach()
      set(batch_file "${batch_dir}/batch_${index}.${language}")
      # Rewritten only when it changes, so a configure run rebuilds nothing.
      file(CONFIGURE OUTPUT "${batch_file}" CONTENT "${content}" @ONLY)
      list(APPEND batch_files "${batch_file}")
    endforeach()
    target_sources(${target} PRIVATE ${batch_files})
  endforeach()
endfunction()
