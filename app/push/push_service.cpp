/*
 * Drives push registration from two inputs, the current token and the list of open accounts. Each
 * change of either ends in sync, which compares the wanted SIDs with registered_ and starts
 * detached requests for the difference; a finished registration calls sync again. release is the
 * awaited way out, used before accounts close. Coroutines that go on using the service after a
 * wait check a QPointer first, since it may be destroyed meanwhile.
 */
#include "push/push_service.h"

#include <QPointer>
#include <algorithm>

#include "runtime/detached.h"
#include "runtime/log.h"

namespace velaro::app {
namespace {

// No timer runs for this: the retry happens at the first sync after the delay.
constexpr qint64 kRetryAfterFailureMs = 600'000;
constexpr qsizetype kLoggedTokenLength = 6;
const QString kPlatform = QStringLiteral("android");

QString base64Url(const SecretBytes& key) {
  return QString::fromLatin1(
      QByteArray::fromRawData(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()))
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A free coroutine, so that the pointer and the accounts live in its own frame and not in the
// hook's lambda. Once the service is gone it completes without doing anything.
QCoro::Task<void> releaseIfAlive(QPointer<PushService> service, QList<PushAccount> accounts) {
  if (service) co_await service->release(std::move(accounts));
}

}  // namespace

PushService::PushService(PushAppState& state, PushRelay& relay, PushTokenSource& tokens, SecurePushKeyStore& keys,
                         PushNotifier& notifier, Clock& clock, QObject* parent)
    : QObject(parent), state_(state), relay_(relay), tokens_(tokens), keys_(keys), notifier_(notifier), clock_(clock) {}

QCoro::Task<void> PushService::start() {
  if (started_) co_return;
  // Set before the first wait, so a second call during the token request returns at once.
  started_ = true;
  QPointer<PushService> self(this);
  startDetached(clearPushNotifications(notifier_), QStringLiteral("clear push notifications"));
  state_.addResumeListener([self] {
    if (self) startDetached(clearPushNotifications(self->notifier_), QStringLiteral("clear push notifications"));
  });
  state_.addChangeListener([self] {
    if (self) self->sync();
  });
  state_.setPushReleaseHook([self](QList<PushAccount> accounts) { return releaseIfAlive(self, std::move(accounts)); });
  // Registered before tokens_.start, so a token reported while that is still running is not
  // missed.
  tokens_.onChanged([self](QString token) {
    if (self) startDetached(self->setToken(std::move(token)), QStringLiteral("push token"));
  });
  std::function<void()> onAsked = [self] {
    if (self) self->markAsked();
  };
  std::optional<QString> token;
  std::exception_ptr failure;
  try {
    token = co_await tokens_.start(std::move(onAsked));
  } catch (...) {
    // The failure is held back until markAsked has run; otherwise whoever waits in asked() would
    // wait forever after a failed start.
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Also covers a source that returns without calling onAsked, as FcmTokenSource does.
  markAsked();
  if (failure) std::rethrow_exception(failure);
  if (token) co_await setToken(*token);
}

QCoro::Task<void> PushService::asked() {
  // Waits on a copy in the coroutine's frame, so the member is not touched after the service is
  // destroyed.
  OneShot<bool> asked = asked_;
  co_await asked;
}

void PushService::markAsked() { asked_.set(true); }

QCoro::Task<void> PushService::setToken(QString token) {
  if (token_ == token) co_return;
  QPointer<PushService> self(this);
  const SecretBytes key = co_await keys_.keyFor(token);
  if (!self) co_return;
  // Token and key are set together, after the key has arrived, so sync never pairs a new token
  // with the previous key.
  token_ = token;
  key_ = base64Url(key);
  relayLog(QStringLiteral("push token ") + kPlatform + QStringLiteral(": ") + token.left(kLoggedTokenLength) +
           QStringLiteral("…"));
  // A new token makes every SID due again, without the delay of earlier failures. inFlight_ stays:
  // a registration still running with the old token is not recorded when it ends, and its closing
  // sync starts one with the new token.
  registered_.clear();
  failedAtMs_.clear();
  sync();
}

QHash<QString, PushAccount> PushService::wanted(const QList<PushAccount>& except) const {
  QHash<QString, PushAccount> out;
  for (const PushAccount& account : state_.openAccounts()) {
    if (!account.hasDeviceKeys || account.inUseElsewhere) continue;
    // Compared by uid, not SID: if sub-accounts a and b share SID S, leaving out a still keeps S
    // because of b. The result has one entry per SID.
    const bool excepted =
        std::any_of(except.begin(), except.end(), [&account](const PushAccount& e) { return e.uid == account.uid; });
    if (!excepted) out.insert(account.sid, account);
  }
  return out;
}

void PushService::sync() {
  if (!state_.hasMessenger() || !token_) return;
  QHash<QString, PushAccount> want = wanted();
  // A release mark lasts until the SID is no longer wanted, which means its account has closed.
  // Until then the SID is taken out of want below, so it is not registered again in the middle of
  // a release.
  for (auto it = releasing_.begin(); it != releasing_.end();) {
    it = want.contains(*it) ? std::next(it) : releasing_.erase(it);
  }
  for (const QString& sid : releasing_) want.remove(sid);

  const qint64 now = clock_.nowMs();
  for (const PushAccount& account : want) {
    if (registered_.contains(account.sid) || inFlight_.contains(account.sid)) continue;
    const auto failed = failedAtMs_.constFind(account.sid);
    // After a failure at time 0, a sync at 599999 ms skips the SID and one at 600000 ms tries
    // again.
    if (failed != failedAtMs_.cend() && now - *failed < kRetryAfterFailureMs) continue;
    // Marked before the call, because registerOne runs at once up to its first wait and removes
    // the mark at its end.
    inFlight_.insert(account.sid);
    startDetached(registerOne(account, *token_, key_), QStringLiteral("register push"));
  }
  for (auto it = registered_.begin(); it != registered_.end();) {
    if (want.contains(it.key())) {
      ++it;
      continue;
    }
    // Uses the signer kept from the registration, as the account itself may no longer be open.
    startDetached(unregister(it.key(), *token_, it.value()), QStringLiteral("unregister push"));
    it = registered_.erase(it);
  }
}

QCoro::Task<void> PushService::registerOne(PushAccount account, QString token, QString key) {
  QPointer<PushService> self(this);
  PushRelay& relay = relay_;
  const nlohmann::ordered_json body{
      {"fcmToken", token.toStdString()}, {"platform", kPlatform.toStdString()}, {"key", key.toStdString()}};
  bool made = false;
  std::exception_ptr failure;
  try {
    made = co_await relay.registerPush(account, body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  failedAtMs_.remove(account.sid);
  if (failure) {
    failedAtMs_.insert(account.sid, clock_.nowMs());
    // A failure only sets the time for the retry; it is logged and goes no further.
    relayLog(QStringLiteral("register push ") + logSid(account.sid) + QStringLiteral(" failed: ") + logErr(failure));
  } else if (made && token_ == token) {
    registered_.insert(account.sid, account.signer);
  }
  inFlight_.remove(account.sid);
  // Catches up with changes made while this SID was skipped as in flight: if its account closed
  // meanwhile, the fresh registration is now unregistered.
  sync();
}

// Touches no member after the wait, so it needs no QPointer check.
QCoro::Task<void> PushService::unregister(QString sid, QString token, RequestSigner signer) {
  try {
    co_await relay_.deletePush(sid, token, signer);
  } catch (...) {
    relayLog(QStringLiteral("unregister push ") + logSid(sid) + QStringLiteral(" failed: ") +
             logType(std::current_exception()));
  }
}

QCoro::Task<void> PushService::release(QList<PushAccount> accounts) {
  if (!state_.hasMessenger() || !token_) co_return;
  QPointer<PushService> self(this);
  const QString token = *token_;
  const QHash<QString, PushAccount> rest = wanted(accounts);
  QList<std::pair<QString, RequestSigner>> targets;
  for (const PushAccount& account : accounts) {
    if (!account.hasDeviceKeys || account.inUseElsewhere || rest.contains(account.sid)) continue;
    if (std::any_of(targets.begin(), targets.end(), [&account](const auto& t) { return t.first == account.sid; })) continue;
    // Several accounts of one SID give one target. The signer of the registration is preferred,
    // the account's own is used when none is recorded.
    targets.push_back({account.sid, registered_.value(account.sid, account.signer)});
  }
  // Marked before the first wait, so a sync during the requests does not register these SIDs
  // again.
  for (const auto& target : targets) releasing_.insert(target.first);
  std::exception_ptr failure;
  for (const auto& [sid, signer] : targets) {
    try {
      co_await relay_.deletePush(sid, token, signer);
    } catch (...) {
      failure = std::current_exception();
      break;
    }
    if (!self) co_return;
    registered_.remove(sid);
  }
  if (!failure || !self) co_return;
  // Lifts the marks of all targets, not just the failed one. With A deleted and B failed, A has
  // left registered_ and is registered again by sync, while B is still recorded.
  for (const auto& target : targets) releasing_.remove(target.first);
  sync();
  std::rethrow_exception(failure);
}

}  // namespace velaro::app

#include "moc_push_service.cpp"
