if(VELARO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Its debug information names files relative to the source root, so the
  # compiler cache need not hash the build folder (scripts/build) and a
  # clone elsewhere hits it too.
  add_compile_options("-fdebug-prefix-map=${PROJECT_SOURCE_DIR}/=")
endif()
