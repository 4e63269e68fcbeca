#include "models/link_preset.h"

namespace velaro::app::models {

std::optional<LinkAuthDraft> LinkPreset::draft() const {
  if (!hasAuth()) return std::nullopt;
  return LinkAuthDraft{.root = rootToken, .life = lifetime, .cb = callback, .ext = ext};
}

}  // namespace velaro::app::models
