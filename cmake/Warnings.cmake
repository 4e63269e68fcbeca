# Warnings are errors everywhere in the project's own code. GCC 12 also warns
# about members left out of designated initialisers, which are how records
# are built here; their defaults are the point.
add_library(velaro_warnings INTERFACE)
target_compile_options(velaro_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough -Wno-missing-field-initializers -Werror)
# In a batch every source but the first is an included file, so GCC takes
# the types of anonymous namespaces and coroutine frames in it for header
# types that could break the one-definition rule.
if(VELARO_UNITY_BUILD)
  target_compile_options(velaro_warnings INTERFACE -Wno-subobject-linkage)
endif()
