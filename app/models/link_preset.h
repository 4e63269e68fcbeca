#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>

#include "models/times.h"

namespace velaro::app::models {

// The authorisation to attach to a new link: its root token, lifetime,
// callback and extra text.
struct LinkAuthDraft {
  QString root;
  Duration life{};
  QString cb;
  QString ext;
  bool operator==(const LinkAuthDraft&) const = default;
};

// A recently used link with the authorisation it carried.
struct LinkPreset {
  QString url;
  QString rootToken;
  Duration lifetime{};
  QString callback;
  QString ext;

  bool hasAuth() const { return !rootToken.isEmpty(); }
  // The authorisation the preset gives a new link; none without a root token.
  std::optional<LinkAuthDraft> draft() const;
  bool operator==(const LinkPreset&) const = default;
};

// Over the same five fields as the equality.
size_t qHash(const LinkPreset& preset, size_t seed = 0);

}  // namespace velaro::app::models
