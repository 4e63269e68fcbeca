#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/call_log.h"
#include "models/message.h"
#include "services/calls/call_services.h"
#include "services/messaging/envelope.h"

// What the 1:1 call service needs of the rest of the app.
namespace velaro::app::calls {

// The application state.
class CallHost {
 public:
  virtual ~CallHost() = default;
  virtual bool isLocalAccount(const QString& sid) const = 0;
  // The sub-account is still one of its identity's.
  virtual bool holdsAccount(const AccountPtr& account) const = 0;
  // The app is paused: the messaging engine keeps its sockets only for a call.
  virtual bool inBackground() const = 0;
  // A system message carrying the note in the conversation with the friend.
  virtual void addCallNote(const AccountPtr& account, const FriendPtr& contact,
                           const models::CallNote& note) = 0;
  virtual void addCallLog(const AccountPtr& account, const models::CallLog& entry) = 0;
  // A short vibration where the device has one.
  virtual void buzz() = 0;
  virtual int addChangeListener(std::function<void()> listener) = 0;
  virtual void removeChangeListener(int id) = 0;
};

using CallSignalHandler = std::function<void(AccountPtr, FriendPtr, const Inbound&)>;

// The 1:1 messaging engine: call signals ride on its end-to-end system messages.
class CallSignalLink {
 public:
  virtual ~CallSignalLink() = default;
  // The message id; throws what the send path throws.
  virtual QCoro::Task<QString> sendSignal(AccountPtr account, FriendPtr contact, QString kind,
                                          QByteArray payload, std::optional<QString> id,
                                          std::optional<messaging::PushKind> push) = 0;
  // Back to background mode once the call that kept the sockets open ended.
  virtual QCoro::Task<void> suspend() = 0;
  // The handler of every received call signal from a friend who is not blocked.
  virtual void setSignalHandler(CallSignalHandler handler) = 0;
};

}  // namespace velaro::app::calls
