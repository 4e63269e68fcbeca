#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

#include "relay_client/request_signer.h"

// What the push service needs of the application state and the messaging
// engine; AppState and Messenger provide it, tests play it.
namespace velaro::app {

// One open sub-account as push registration sees it.
struct PushAccount {
  QString uid;  // tells sub-accounts of one SID apart
  QString sid;
  bool hasDeviceKeys = false;
  bool inUseElsewhere = false;
  RequestSigner signer;  // signs with the SID's current device key; empty without one
};

using PushReleaseHook = std::function<QCoro::Task<void>(QList<PushAccount>)>;

class PushAppState {
 public:
  virtual ~PushAppState() = default;
  virtual bool hasMessenger() const = 0;
  // The open sub-accounts of the current master account, in order (none
  // without a current master).
  virtual QList<PushAccount> openAccounts() const = 0;
  // Called after every change of the state.
  virtual void addChangeListener(std::function<void()> listener) = 0;
  // Called when the app comes back to the foreground.
  virtual void addResumeListener(std::function<void()> listener) = 0;
  // Run before a sub-account is closed or deleted or an identity deleted.
  virtual void setPushReleaseHook(PushReleaseHook hook) = 0;
};

class PushRelay {
 public:
  virtual ~PushRelay() = default;
  // Messenger::registerPush: the PUT when the SID has device keys, is not in
  // use elsewhere and not deleted; whether it was made.
  virtual QCoro::Task<bool> registerPush(PushAccount account, nlohmann::ordered_json body) = 0;
  // RelayClient::deletePush: a 404 counts as done.
  virtual QCoro::Task<void> deletePush(QString sid, QString token, RequestSigner signer) = 0;
};

}  // namespace velaro::app
