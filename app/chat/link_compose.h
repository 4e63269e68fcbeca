#pragma once

#include <QString>
#include <optional>

#include "models/link_preset.h"

namespace velaro::app::chat {

// What the link composer gives back: the normalised address to send, the
// login to send with it, and the history entry it replaces after an edit.
struct LinkCompose {
  QString url;
  std::optional<models::LinkAuthDraft> auth;
  std::optional<models::LinkPreset> replaces;

  // The answer that asks for the history list again.
  static LinkCompose back() { return {}; }
  bool isBack() const { return url.isEmpty(); }

  // The entry the history remembers once the link was sent: with its login
  // only when asked and there is one.
  models::LinkPreset entry(bool withAuth) const;
};

}  // namespace velaro::app::chat
