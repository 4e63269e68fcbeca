# SQLCipher 4 as the static library velaro_sqlcipher, compiled from the
# amalgamation that scripts/setup fetched and checked against
# cmake/sqlcipher.pin. Only the native core links it; libsqlite3 exports the
# same names and must never be linked beside it.
set(_pin_file "${CMAKE_CURRENT_LIST_DIR}/sqlcipher.pin")
function(_sqlcipher_pin key out)
  file(STRINGS "${_pin_file}" line REGEX "^${key}=")
  string(REGEX REPLACE "^${key}=" "" value "${line}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
_sqlcipher_pin(sqlcipher _sqlcipher_version)
_sqlcipher_pin(sha256 _sqlcipher_sha256)

if(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_cache_home "$ENV{XDG_CACHE_HOME}")
else()
  set(_cache_home "$ENV{HOME}/.cache")
endif()
set(VELARO_SQLCIPHER_DIR "${_cache_home}/sorvani/sqlcipher-${_sqlcipher_version}" CACHE PATH
    "The SQLCipher amalgamation (sqlite3.c, sqlite3.h), as scripts/setup unpacks it")

# VERIFIED is written last by scripts/setup: its first line is the checksum of
# the tarball the files came from.
set(_verified "${VELARO_SQLCIPHER_DIR}/VERIFIED")
set(_verified_sha256 "")
if(EXISTS "${_verified}")
  file(STRINGS "${_verified}" _verified_sha256 LIMIT_COUNT 1)
endif()
if(NOT _verified_sha256 STREQUAL _sqlcipher_sha256 OR NOT EXISTS "${VELARO_SQLCIPHER_DIR}/sqlite3.c")
  message(FATAL_ERROR "SQLCipher ${_sqlcipher_version} is not in ${VELARO_SQLCIPHER_DIR} as "
                      "cmake/sqlcipher.pin names it: run scripts/setup")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_pin_file}" "${_verified}")

# Third-party C with flags of its own: optimised, without the project's
# warnings or sanitizers, and the same in every build type so that ccache
# compiles it once for the normal and the sanitizer build alike. The
# amalgamation is the project's only C source.
set(CMAKE_C_FLAGS_DEBUG "")
set(CMAKE_C_FLAGS_RELEASE "")
add_library(velaro_sqlcipher STATIC "${VELARO_SQLCIPHER_DIR}/sqlite3.c")
set_target_properties(velaro_sqlcipher PROPERTIES
  COMPILE_OPTIONS "-O2;-g0;-w"
  # Hidden: no other SQLite in the process can bind to these symbols.
  C_VISIBILITY_PRESET hidden)
target_compile_definitions(velaro_sqlcipher PRIVATE
  NDEBUG
  SQLITE_HAS_CODEC
  SQLCIPHER_CRYPTO_OPENSSL
  SQLITE_EXTRA_INIT=sqlcipher_extra_init
  SQLITE_EXTRA_SHUTDOWN=sqlcipher_extra_shutdown
  SQLITE_TEMP_STORE=2
  SQLITE_THREADSAFE=1
  HAVE_STDINT_H=1
  HAVE_USLEEP=1
  # The core writes nothing to stderr; SQLCipher would log a wrong key there.
  SQLCIPHER_OMIT_LOG)
# JSON functions are part of SQLite 3.38 and later without a define.
target_include_directories(velaro_sqlcipher SYSTEM PUBLIC "${VELARO_SQLCIPHER_DIR}")
target_link_libraries(velaro_sqlcipher PUBLIC OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS} m)
