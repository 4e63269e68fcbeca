#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "bindings/messaging.h"
#include "services/messaging/messaging_app_state.h"

// Where friend traffic of other subsystems goes: calls, moments, feeds and
// the group system kinds that travel 1:1. The call, moment and feed services
// install their handlers when they are created; an empty slot means the
// service is absent.
namespace velaro::app::messaging {

struct HandlerSlots {
  std::function<void(AccountPtr, FriendPtr, const Inbound&)> callSignal;
  std::function<void(AccountPtr, FriendPtr, const QString& kind, const QByteArray& payload, std::int64_t tsMs)>
      roomSignal;
  std::function<QCoro::Task<bool>(AccountPtr, FriendPtr, Inbound)> moment;
  std::function<QCoro::Task<bool>(AccountPtr, FriendPtr, Inbound)> feedRequest;
  std::function<QCoro::Task<bool>(AccountPtr, FriendPtr, Inbound)> feed;
};

// The group engine's side of 1:1 traffic: group invitations, answers and
// welcomes carried by friends, and its daily maintenance.
class GroupSystemInbox {
 public:
  virtual ~GroupSystemInbox() = default;
  virtual QCoro::Task<bool> onSystem(AccountPtr account, FriendPtr contact, Inbound inner) = 0;
  virtual void maintain(AccountPtr account, std::int64_t now) = 0;
};

}  // namespace velaro::app::messaging
