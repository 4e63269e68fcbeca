/*
 * Keeps the offered keys in a set and wakes waiting coroutines when one is removed.
 */
#include "services/messaging/accepts_under_way.h"

#include <qcoro/qcorosignal.h>

namespace velaro::app::messaging {

void AcceptsUnderWay::settle(const QString& keyId) {
  if (keyIds_.remove(keyId)) emit settled();
}

// The signal names no key, so each wake checks again; a key not offered returns at once.
QCoro::Task<void> AcceptsUnderWay::untilSettled(QString keyId) {
  while (offered(keyId)) co_await qCoro(this, &AcceptsUnderWay::settled);
}

}  // namespace velaro::app::messaging

#include "moc_accepts_under_way.cpp"
