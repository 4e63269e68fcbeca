#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "bindings/core_exceptions.h"
#include "network/displayed_failure.h"

namespace velaro::app {

// An answer of the relay outside 200 to 299. Callers test status and code.
class RelayException : public BindingsFailure, public DisplayedFailure {
 public:
  RelayException(qint64 status, QString code, QString message, std::optional<qint64> retryAfter = {},
                 std::optional<qint64> currentEpoch = {}, std::optional<QString> callId = {});

  qint64 status() const { return status_; }
  const QString& code() const { return code_; }
  const QString& relayMessage() const { return relayMessage_; }
  std::optional<qint64> retryAfter() const { return retryAfter_; }
  std::optional<qint64> currentEpoch() const { return currentEpoch_; }
  const std::optional<QString>& callId() const { return callId_; }

  // "RelayException(" + status + " " + code + ": " + message + ")"
  QString textForm() const;
  // The message, or the code when the relay sent none.
  QString displayText() const override;

 private:
  qint64 status_;
  QString code_;
  QString relayMessage_;
  std::optional<qint64> retryAfter_;
  std::optional<qint64> currentEpoch_;
  std::optional<QString> callId_;
};

}  // namespace velaro::app
