#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <optional>

#include "push/push_notifications.h"

namespace velaro::app {

// Push notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). The incoming call is
// critical and stays until it is closed; a missing service is logged and
// shows nothing. Main thread only.
class FreedesktopNotifier final : public QObject, public PushNotifier {
  Q_OBJECT

 public:
  explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

  QCoro::Task<void> show(PushNotice notice) override;
  QCoro::Task<bool> cancelIncomingCall() override;
  QCoro::Task<void> clearAll() override;

 private slots:
  void onClosed(uint id, uint reason);

 private:
  QCoro::Task<void> close(uint id);

  QDBusConnection bus_;
  QSet<uint> shown_;
  std::optional<uint> incomingCall_;
};

}  // namespace velaro::app
