# Warnings are errors everywhere in the project's own code. GCC 12 also warns
# about members left out of designated initialisers, which are how records
# are built here; their defaults are the point.
add_library(velaro_warnings INTERFACE)
target_compile_options(velaro_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough -Wno-missing-field-initializers -Werror)
