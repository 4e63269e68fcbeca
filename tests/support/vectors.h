#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/bytes.h"

namespace velaro::testing {

// The shared vectors folder, from VELARO_VECTORS_DIR; nothing when it is absent.
std::optional<std::filesystem::path> vectors_dir();

// Reads a JSON file below the vectors folder.
nlohmann::json load_vectors(std::string_view relative_path);

// Hex text of a vector as bytes; fails the test on malformed hex.
Bytes hex(std::string_view text);

}  // namespace velaro::testing

// Skips the current test with a clear message when the vectors are absent.
#define VELARO_REQUIRE_VECTORS()                                                        \
  do {                                                                                  \
    if (!::velaro::testing::vectors_dir())                                              \
      GTEST_SKIP() << "public vectors not found (set VELARO_VECTORS_DIR)";              \
  } while (false)
