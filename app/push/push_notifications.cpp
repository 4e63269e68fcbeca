/*
 * Turns pushes into local notifications. onBackgroundPush chooses by the push's kind, and the
 * functions it calls build a PushNotice and wait for the notifier to show it.
 */
#include "push/push_notifications.h"

#include "l10n/localisation.h"

namespace velaro::app {

QCoro::Task<void> showPushNotification(PushNotifier& notifier, std::optional<PushPayload> payload, const Clock& clock) {
  const PushNotificationText shown = pushNotificationText(payload, clock.nowMs());
  // Title and urgency both follow isCall, so a call push that has grown too old appears as an
  // ordinary message.
  PushNotice notice{shown.isCall ? t(QStringLiteral("来电")) : t(QStringLiteral("新消息")), shown.text, shown.isCall};
  co_await notifier.show(notice);
}

QCoro::Task<void> showCallEnded(PushNotifier& notifier) {
  // Without an incoming call on show there is nothing to replace, and no missed call is announced.
  if (!co_await notifier.cancelIncomingCall()) co_return;
  PushNotice missed{t(QStringLiteral("新消息")), t(QStringLiteral("未接来电")), false};
  co_await notifier.show(missed);
}

QCoro::Task<void> clearPushNotifications(PushNotifier& notifier) { co_await notifier.clearAll(); }

QCoro::Task<void> onBackgroundPush(PushNotifier& notifier, QVariantMap data, bool hasNotificationPart,
                                   const Clock& clock) {
  if (hasNotificationPart) co_return;
  // Only the kind is read here, so an end needs no valid time. Data that pushFromData refuses
  // takes the other branch and is shown with the general text.
  if (data.value(QStringLiteral("kind")).toString() == QLatin1String("end")) {
    co_await showCallEnded(notifier);
  } else {
    co_await showPushNotification(notifier, pushFromData(data), clock);
  }
}

}  // namespace velaro::app
