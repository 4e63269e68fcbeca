# Warnings are errors everywhere in the project's own code.
add_library(velaro_warnings INTERFACE)
target_compile_options(velaro_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough -Werror)
