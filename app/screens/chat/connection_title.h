#pragma once

#include <QObject>
#include <QString>

#include "runtime/clock.h"
#include "state/app_state.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The mark after the title of a sub-account's list column while its relay
// connection is down: at once when the device has no network, else only
// after the connection stayed down for 3 s, so that short reconnects of the
// socket do not flicker the title.
class ConnectionTitle : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString mark READ mark NOTIFY changed)

 public:
  static constexpr qint64 kGraceMs = 3000;

  ConnectionTitle(AppState& state, Clock& clock, AccountPtr account, QObject* parent = nullptr);
  ~ConnectionTitle() override;

  // "（未连接）" while shown, else empty.
  QString mark() const;

 signals:
  void changed();

 private:
  bool disconnected() const;
  void update();

  AppState& state_;
  Clock& clock_;
  AccountPtr account_;
  Timer grace_;
  bool graceOver_ = false;
  bool shown_ = false;
  int networkListener_;
  StateSubscription subscription_;  // last: it goes first
};

}  // namespace velaro::app
