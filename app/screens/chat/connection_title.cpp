/*
 * Works out whether a title carries the mark from the relay's state, the device's network and a
 * grace timer. The network listener, the state subscription and the timer all lead to update(),
 * which decides afresh and signals only when the result differs from the last one.
 */
#include "screens/chat/connection_title.h"

#include "l10n/localisation.h"
#include "network/network_status.h"

namespace velaro::app {

ConnectionTitle::ConnectionTitle(AppState& state, Clock& clock, AccountPtr account, QObject* parent)
    : QObject(parent),
      state_(state),
      clock_(clock),
      account_(std::move(account)),
      networkListener_(NetworkStatus::instance().addListener([this](bool) { update(); })),
      subscription_(state_, [this] { update(); }) {
  update();
}

// The listener captures this, so it must be gone before the object is.
ConnectionTitle::~ConnectionTitle() { NetworkStatus::instance().removeListener(networkListener_); }

QString ConnectionTitle::mark() const { return shown_ ? t(QStringLiteral("（未连接）")) : QString(); }

bool ConnectionTitle::disconnected() const { return state_.messenger() && state_.relayDisconnected(*account_); }

void ConnectionTitle::update() {
  const bool down = disconnected();
  // A reconnect ends the grace: down 2 s, up, then down 2 s shows nothing while the device is
  // online.
  if (!down) {
    grace_.cancel();
    graceOver_ = false;
  } else if (!graceOver_ && !grace_.isActive()) {
    // Started only when no timer is active, so that frequent state changes do not keep pushing the
    // 3 s back.
    grace_ = clock_.startTimer(kGraceMs, [this] {
      if (!disconnected()) return;
      graceOver_ = true;
      update();
    });
  }
  const bool shown = down && (graceOver_ || !NetworkStatus::instance().online());
  if (shown == shown_) return;
  shown_ = shown;
  emit changed();
}

}  // namespace velaro::app

#include "moc_connection_title.cpp"
