#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QVariantMap>
#include <optional>

#include "push/push_payload.h"
#include "runtime/clock.h"

// The local notifications shown for incoming pushes.
namespace velaro::app {

struct PushNotice {
  QString title;
  QString text;
  bool call = false;  // the incoming-call notification: urgent, and the one a call's end replaces
};

// The platform's notification facility, as pushes use it.
class PushNotifier {
 public:
  virtual ~PushNotifier() = default;
  virtual QCoro::Task<void> show(PushNotice notice) = 0;
  // Removes the incoming-call notification; whether one was showing.
  virtual QCoro::Task<bool> cancelIncomingCall() = 0;
  // Removes every notification shown for pushes.
  virtual QCoro::Task<void> clearAll() = 0;
};

QCoro::Task<void> showPushNotification(PushNotifier& notifier, std::optional<PushPayload> payload, const Clock& clock);
// A missed-call notification in place of a showing incoming call.
QCoro::Task<void> showCallEnded(PushNotifier& notifier);
QCoro::Task<void> clearPushNotifications(PushNotifier& notifier);

// A data push from the delivery service: "end" ends the incoming call, the
// others are shown. A push with a notification part of its own is left to
// the platform.
QCoro::Task<void> onBackgroundPush(PushNotifier& notifier, QVariantMap data, bool hasNotificationPart,
                                   const Clock& clock);

}  // namespace velaro::app
