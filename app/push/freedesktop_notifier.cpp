/*
 * Shows push notices over D-Bus and closes them again. The service answers each Notify with an id,
 * which is kept in the set of shown notices and, for a call, also as the incoming call.
 * Cancelling, clearing and the service's own closed signal all take ids out of that state.
 */
#include "push/freedesktop_notifier.h"

#include <qcoro/qcorodbuspendingcall.h>

#include <QDBusMessage>
#include <QPointer>
#include <QVariantMap>

#include "runtime/log.h"

namespace velaro::app {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// A uchar travels as a D-Bus byte, the type the urgency hint must have.
constexpr uchar kNormalUrgency = 1;
constexpr uchar kCriticalUrgency = 2;
constexpr int kServerDefaultExpiry = -1;
constexpr int kNeverExpires = 0;

QDBusMessage call(const QString& method, const QVariantList& arguments) {
  QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  message.setArguments(arguments);
  return message;
}

// Reads nothing of the notifier, which may be gone while this waits.
QCoro::Task<void> closeOn(QDBusConnection bus, uint id) {
  const QDBusMessage message = call(QStringLiteral("CloseNotification"), {id});
  const QDBusMessage answer = co_await bus.asyncCall(message);
  if (answer.type() == QDBusMessage::ErrorMessage) {
    relayLog(QStringLiteral("closing a notification failed: ") + answer.errorName());
  }
}

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
  // The slot is matched by its text, so the signature here must follow any change to onClosed().
  bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

QCoro::Task<void> FreedesktopNotifier::show(PushNotice notice) {
  QPointer<FreedesktopNotifier> self(this);
  QVariantMap hints{
      {QStringLiteral("urgency"), QVariant::fromValue(notice.call ? kCriticalUrgency : kNormalUrgency)},
      {QStringLiteral("category"), notice.call ? QStringLiteral("call.incoming") : QStringLiteral("im.received")}};
  // An id of 0 asks for a new notification. A second call notice passes the id of the one on
  // display and takes its place, while messages are added alongside.
  const uint replaces = notice.call ? incomingCall_.value_or(0) : 0;
  const QDBusMessage message =
      call(QStringLiteral("Notify"), {QStringLiteral("Sorvani Chat"), replaces, QString(), notice.title, notice.text,
                                      QStringList(), hints, notice.call ? kNeverExpires : kServerDefaultExpiry});
  const QDBusMessage answer = co_await bus_.asyncCall(message);
  // The notifier may have been destroyed during the wait, so no member is touched before this
  // check.
  if (!self) co_return;
  if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
    relayLog(QStringLiteral("notification failed: ") + answer.errorName());
    co_return;
  }
  // Recorded only once the service has answered; until then cancelIncomingCall() does not know of
  // this call.
  const uint id = answer.arguments().front().toUInt();
  shown_.insert(id);
  if (notice.call) incomingCall_ = id;
}

QCoro::Task<bool> FreedesktopNotifier::cancelIncomingCall() {
  if (!incomingCall_) co_return false;
  // The id is taken out before the wait, so a second cancel meanwhile finds no call and returns
  // false.
  const uint id = *std::exchange(incomingCall_, std::nullopt);
  co_await close(id);
  co_return true;
}

QCoro::Task<void> FreedesktopNotifier::clearAll() {
  // The loop runs over ids moved out of the member, so closed signals arriving during the waits do
  // not change the set being walked.
  const QSet<uint> ids = std::exchange(shown_, {});
  incomingCall_.reset();
  for (const uint id : ids) co_await closeOn(bus_, id);
}

QCoro::Task<void> FreedesktopNotifier::close(uint id) {
  shown_.remove(id);
  co_await closeOn(bus_, id);
}

void FreedesktopNotifier::onClosed(uint id, uint /*reason*/) {
  shown_.remove(id);
  // The service also closes notices by itself, for instance when the user dismisses one; a later
  // cancel then has no call to close.
  if (incomingCall_ == id) incomingCall_.reset();
}

}  // namespace velaro::app

#include "moc_freedesktop_notifier.cpp"
