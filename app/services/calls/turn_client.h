#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "bindings/core_exceptions.h"
#include "services/calls/call_services.h"

// The relay's TURN servers and their short-lived credentials, fetched anew
// for every call that is placed, answered or joined.
namespace velaro::app {
class RelayClient;
}

namespace velaro::app::calls {

// A refused or unusable answer of "/v1/turn"; its text is
// "TurnException(<status> <code>)".
class TurnException : public BindingsFailure {
 public:
  TurnException(int status, QString code);
  int status() const { return status_; }
  const QString& code() const { return code_; }

 private:
  int status_;
  QString code_;
};

// The servers of a "/v1/turn" answer; none when the body has another form.
std::optional<QList<IceServer>> parseIceServers(const QByteArray& body);

// Asks the relay through the messaging engine's client, which times the
// exchange out after 15 s.
class RelayTurnClient final : public TurnClient {
 public:
  explicit RelayTurnClient(RelayClient& relay) : relay_(relay) {}
  QCoro::Task<QList<IceServer>> fetch(DeviceKeys device, QString sid) override;

 private:
  RelayClient& relay_;
};

}  // namespace velaro::app::calls
