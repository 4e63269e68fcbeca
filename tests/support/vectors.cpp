/*
 * Finds the shared test vectors through an environment variable, parses their JSON and decodes
 * their hex text.
 */
#include "support/vectors.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "encoding/hex.h"

namespace velaro::testing {

std::optional<std::filesystem::path> vectors_dir() {
  const char* configured = std::getenv("VELARO_VECTORS_DIR");
  // Unset, empty and not a folder all give nullopt, on which VELARO_REQUIRE_VECTORS skips the test
  // while load_vectors throws.
  if (configured == nullptr || *configured == '\0') return std::nullopt;
  std::filesystem::path dir(configured);
  if (!std::filesystem::is_directory(dir)) return std::nullopt;
  return dir;
}

nlohmann::json load_vectors(std::string_view relative_path) {
  const auto dir = vectors_dir();
  if (!dir) throw std::runtime_error("public vectors not found");
  std::ifstream in(*dir / relative_path);
  if (!in) throw std::runtime_error("cannot read " + std::string(relative_path));
  return nlohmann::json::parse(in);
}

Bytes hex(std::string_view text) {
  auto bytes = hex_decode(text);
  // Quotes at most the first 32 characters, so a long vector does not flood the message.
  if (!bytes) throw std::invalid_argument("malformed hex in a vector: " + std::string(text.substr(0, 32)));
  return *bytes;
}

}  // namespace velaro::testing
