#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QObject>
#include <QSet>
#include <optional>

#include "push/push_key_store.h"
#include "push/push_notifications.h"
#include "push/push_ports.h"
#include "push/push_token_source.h"
#include "relay_client/one_shot.h"
#include "runtime/clock.h"

namespace velaro::app {

// Keeps the relay's push registrations in step with the open sub-accounts:
// each wanted SID is registered once per token with the token's push key, a
// failed registration is retried no sooner than 600 s later, and SIDs no
// longer wanted are unregistered. Owned by AppState, main thread only; it is
// started by the mobile home screen only. The ports, store, notifier and
// clock outlive it; registrations still running when it is destroyed end
// without touching it.
class PushService : public QObject {
  Q_OBJECT

 public:
  PushService(PushAppState& state, PushRelay& relay, PushTokenSource& tokens, SecurePushKeyStore& keys,
              PushNotifier& notifier, Clock& clock, QObject* parent = nullptr);

  // Starts push once; later calls do nothing.
  QCoro::Task<void> start();
  void sync();
  // Unregisters the SIDs of the accounts that no other open account keeps;
  // throws the relay's failure after putting the rest back in step.
  QCoro::Task<void> release(QList<PushAccount> accounts);
  // Completes once the token source has asked the platform for permission.
  QCoro::Task<void> asked();

  QCoro::Task<void> setToken(QString token);

 private:
  QHash<QString, PushAccount> wanted(const QList<PushAccount>& except = {}) const;
  QCoro::Task<void> registerOne(PushAccount account, QString token, QString key);
  QCoro::Task<void> unregister(QString sid, QString token, RequestSigner signer);
  void markAsked();

  PushAppState& state_;
  PushRelay& relay_;
  PushTokenSource& tokens_;
  SecurePushKeyStore& keys_;
  PushNotifier& notifier_;
  Clock& clock_;

  std::optional<QString> token_;
  QString key_;  // base64url of the token's push key
  QHash<QString, RequestSigner> registered_;  // SID -> the signer it was registered with
  QSet<QString> releasing_;
  QHash<QString, qint64> failedAtMs_;
  QSet<QString> inFlight_;
  bool started_ = false;
  OneShot<bool> asked_;
};

}  // namespace velaro::app
