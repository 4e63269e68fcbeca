#include "chat_actions/burn_guard.h"

#include <algorithm>

#include "runtime/detached.h"

namespace velaro::app {

bool BurnGuard::guards(const models::Message& message) {
  return !message.out() && message.burnTtl() > 0 && !message.burned() && message.openedAt().has_value();
}

void BurnGuard::update(const QList<models::Message>& messages, const QString& thread) {
  const bool wanted = std::ranges::any_of(messages, [&](const models::Message& message) {
    return message.notice() == thread && guards(message);
  });
  if (wanted && !held_) {
    held_ = true;
    ask(true);
  } else if (!wanted) {
    release();
  }
}

void BurnGuard::release() {
  if (!held_) return;
  held_ = false;
  ask(false);
}

void BurnGuard::ask(bool on) {
  if (screen_) startDetached(screen_->protect(on), QStringLiteral("screen protection"));
}

}  // namespace velaro::app
