/*
 * Refuses offers, answers and encryption with one shared CallMediaException, while close completes
 * at once, so that ending a call needs no special case.
 */
#include "services/calls/call_media.h"

namespace velaro::app::calls {

namespace {

CallMediaException noCallMediaFailure() { return CallMediaException(QStringLiteral("no call media")); }

}  // namespace

void FrameKeys::wipe() {
  callerKey = SecretBytes();
  calleeKey = SecretBytes();
}

// Without a co_ keyword these are plain functions: the exception leaves at the call itself, not at
// the co_await, so a caller needs both inside its try.
QCoro::Task<QString> NoCallMedia::createOffer(QList<IceServer>, bool) { throw noCallMediaFailure(); }

QCoro::Task<QString> NoCallMedia::acceptOffer(QList<IceServer>, QString, bool) { throw noCallMediaFailure(); }

QCoro::Task<void> NoCallMedia::applyAnswer(QString) { throw noCallMediaFailure(); }

QCoro::Task<void> NoCallMedia::enableEncryption(bool, const FrameKeys&) { throw noCallMediaFailure(); }

QCoro::Task<void> NoCallMedia::close() { co_return; }

}  // namespace velaro::app::calls
