/*
 * Gives a preset's authorisation for a new link when it has a root token, and hashes presets
 * consistently with their equality.
 */
#include "models/link_preset.h"

namespace velaro::app::models {

std::optional<LinkAuthDraft> LinkPreset::draft() const {
  if (!hasAuth()) return std::nullopt;
  return LinkAuthDraft{.root = rootToken, .life = lifetime, .cb = callback, .ext = ext};
}

size_t qHash(const LinkPreset& preset, size_t seed) {
  return qHashMulti(seed, preset.url, preset.rootToken, preset.lifetime.count(), preset.callback, preset.ext);
}

}  // namespace velaro::app::models
