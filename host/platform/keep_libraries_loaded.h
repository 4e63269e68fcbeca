#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

// Under AddressSanitizer: every library loaded now stays loaded to the end of
// the process. Closing the display unloads Mesa's GL driver, whose globals
// still point at memory it made; unloaded, that memory counted as a leak with
// no names on its stack. Called where a GL process's event loop has ended,
// before its application closes the display. Does nothing in other builds.
namespace velaro::host {

inline void keepLibrariesLoadedForLeakCheck() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(
      [](dl_phdr_info* library, size_t, void*) {
        // Opening a loaded library again with RTLD_NODELETE marks it never to
        // be unloaded; the handle needs no closing.
        if (library->dlpi_name != nullptr && library->dlpi_name[0] != '\0')
          dlopen(library->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

}  // namespace velaro::host
