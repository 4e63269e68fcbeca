#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "bindings/messaging_records.h"
#include "models/accounts.h"

// The 1:1 and group call services as the application state makes, wires and
// reads them. Owned by AppState for the life of the process, main thread
// only.
namespace velaro::app::calls {

enum class CallPhase { ringing, outgoing, connecting, active, ended };

// What the state reads of a running call.
struct CallStatus {
  QString id;
  CallPhase phase = CallPhase::ringing;
  bool ended = false;
};

// The TURN servers for a sub-account, as the relay lists them.
using TurnFetch = std::function<QCoro::Task<nlohmann::json>(std::shared_ptr<models::SubAccount>)>;
// Asks the platform whether the microphone may be used.
using MicPermission = std::function<QCoro::Task<bool>()>;

class TurnClient {
 public:
  virtual ~TurnClient() = default;
  virtual QCoro::Task<nlohmann::json> fetch(DeviceKeys device, QString sid) = 0;
};

class CallService {
 public:
  virtual ~CallService() = default;
  // The running call; none when idle.
  virtual std::optional<CallStatus> call() const = 0;
  // Set by the state: whether a group call is active.
  virtual void setGroupCallActive(std::function<bool()> query) = 0;
  // Marks the running call as handed over to a room call.
  virtual void handOff() = 0;
};

class GroupCallService {
 public:
  virtual ~GroupCallService() = default;
  virtual std::optional<CallStatus> call() const = 0;
  // Set by the state: whether a 1:1 call is active, and the hand-off of it.
  virtual void setOneToOneActive(std::function<bool()> query) = 0;
  virtual void setHandOff(std::function<void()> handOff) = 0;
};

// Until the calls engine exists: never in a call.
class NoCallService final : public CallService {
 public:
  std::optional<CallStatus> call() const override { return std::nullopt; }
  void setGroupCallActive(std::function<bool()>) override {}
  void handOff() override {}
};

class NoGroupCallService final : public GroupCallService {
 public:
  std::optional<CallStatus> call() const override { return std::nullopt; }
  void setOneToOneActive(std::function<bool()>) override {}
  void setHandOff(std::function<void()>) override {}
};

// Lists no TURN servers.
class NoTurnClient final : public TurnClient {
 public:
  QCoro::Task<nlohmann::json> fetch(DeviceKeys device, QString sid) override;
};

// Answers that the microphone may not be used.
QCoro::Task<bool> noMicPermission();

}  // namespace velaro::app::calls
