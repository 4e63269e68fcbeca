# Libraries of the native core, found once for every module.
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
pkg_check_modules(sodium REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(argon2 REQUIRED IMPORTED_TARGET libargon2)
pkg_check_modules(icu REQUIRED IMPORTED_TARGET icu-uc)
find_file(VELARO_BIP39_ENGLISH english.txt REQUIRED NO_DEFAULT_PATH
          PATHS /usr/lib/python3/dist-packages/mnemonic/wordlist
          DOC "The BIP-39 English word list (Debian's python3-mnemonic)")
# Image codecs of the thumbnails (libjpeg-turbo through its TurboJPEG API).
pkg_check_modules(turbojpeg REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(libpng REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(libwebp REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
pkg_check_modules(libwebpmux REQUIRED IMPORTED_TARGET libwebpmux)
find_package(GIF 5 REQUIRED)
find_package(Threads REQUIRED)
# SQLCipher 4, built by the project (OpenSSL is its crypto provider).
include(${CMAKE_CURRENT_LIST_DIR}/SQLCipher.cmake)
