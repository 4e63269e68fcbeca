/*
 * Media that is already closed: publishing, answering and enabling encryption fail with
 * StateError, while close() just completes.
 */
#include "services/calls/group_call_media.h"

#include "runtime/errors.h"

namespace velaro::app::calls {

QCoro::Task<GroupCallPublished> NoGroupCallMedia::publish(QList<IceServer>, bool) {
  throw StateError(QStringLiteral("group call media closed"));
  // Never reached, but it makes the function a coroutine, so the error is kept in the task and
  // rethrown at co_await, not at the call.
  co_return {};
}

QCoro::Task<void> NoGroupCallMedia::applyAnswer(QString) {
  throw StateError(QStringLiteral("group call media closed"));
  co_return;
}

QCoro::Task<QString> NoGroupCallMedia::answerOffer(QString) {
  throw StateError(QStringLiteral("group call media closed"));
  co_return {};
}

QCoro::Task<void> NoGroupCallMedia::enableEncryption(const SecretBytes&) {
  throw StateError(QStringLiteral("group call media closed"));
  co_return;
}

QCoro::Task<void> NoGroupCallMedia::close() { co_return; }

}  // namespace velaro::app::calls
