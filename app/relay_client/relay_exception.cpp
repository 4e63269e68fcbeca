/*
 * Carries the parts of a refused relay answer as an exception and renders them as text.
 */
#include "relay_client/relay_exception.h"

namespace velaro::app {

RelayException::RelayException(qint64 status, QString code, QString message, std::optional<qint64> retryAfter,
                               std::optional<qint64> currentEpoch, std::optional<QString> callId)
    : BindingsFailure("RelayException", message),
      status_(status),
      code_(std::move(code)),
      relayMessage_(std::move(message)),
      retryAfter_(retryAfter),
      currentEpoch_(currentEpoch),
      callId_(std::move(callId)) {}

QString RelayException::textForm() const {
  // One arg call fills in both strings, so a "%3" inside the code is not taken for the message's
  // place.
  return QStringLiteral("RelayException(%1 %2: %3)").arg(status_).arg(code_, relayMessage_);
}

QString RelayException::displayText() const { return relayMessage_.isEmpty() ? code_ : relayMessage_; }

}  // namespace velaro::app
