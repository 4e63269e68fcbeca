#pragma once

#include <string>

#include "base/bytes.h"

namespace velaro::files {

// SHA-256 of a file's content, read in blocks of 64 KiB. Fails with
// "读不了文件" when the file cannot be opened.
Bytes sha256_file(const std::string& path);

}  // namespace velaro::files
