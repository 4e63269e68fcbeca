/*
 * Puts a SID's keys on the relay. A new SID gets fresh device keys, which are stored in the
 * account only after the upload, followed by the subscription and maintenance; an imported account
 * keeps its device key and uploads a new EK. Both paths answer a 409 by reading the registered
 * bundle and signing once more with a created time based on it.
 */
#include "services/messaging/registration.h"

#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/bundle_json.h"
#include "services/messaging/direct_messaging.h"
#include "relay_client/transient.h"
#include "services/messaging/failure_kinds.h"
#include "services/messaging/key_copies.h"

namespace velaro::app::messaging {

namespace {

// After an upload whose answer was lost: whether the relay took these keys.
QCoro::Task<bool> bundleCarries(DirectMessaging& engine, QString sid, const DeviceKeys& keys) {
  // Both public keys must match. A missing bundle or a failed lookup counts as no, and the caller
  // then goes on with the first upload error.
  try {
    const auto bundle = co_await engine.relay.getBundle(sid);
    if (!bundle) co_return false;
    const BundleFields fields = readBundle(*bundle);
    co_return fields.dkPub == keys.dk_pub && fields.ekPub == keys.ek_pub;
  } catch (const std::exception& failure) {
    relayLog(QStringLiteral("register %1: bundle check failed: %2").arg(logSid(sid), logErr(failure)));
    co_return false;
  }
}

}  // namespace

QCoro::Task<void> Registration::registerAccount(AccountPtr account) {
  const QString sid = account->sid();
  if (account->device()) {
    relayLog(QStringLiteral("registered %1: sharing DK with an account of the same SID").arg(logSid(sid)));
    engine_.links.subscribe(*account);
  } else {
    const std::int64_t now = engine_.nowSeconds();
    engine_.bundles.deletedSids.remove(sid);
    std::optional<Json> existing;
    // A failed lookup does not stop the registration: existing stays empty, and the 409 branch
    // below can still adjust the created time.
    try {
      existing = co_await engine_.relay.getBundle(sid);
    } catch (const std::exception& failure) {
      relayLog(QStringLiteral("register %1: bundle check failed: %2").arg(logSid(sid), logErr(failure)));
    }
    DeviceKeys keys = newDeviceKeys(
        {.ik_seed = copySecret(account->keys.ik_seed), .sid = sid, .created = createdFor(now, createdFloor(existing))});
    std::exception_ptr failure;
    try {
      // The upload consumes its keys, so it gets a copy; the original is still needed for
      // bundleCarries and setDevice.
      DeviceKeys uploaded = copyDeviceKeys(keys);
      co_await engine_.bundles.putBundle(account, std::move(uploaded));
    } catch (...) {
      // Carried out of the handler because C++ allows no co_await inside a catch block, and the
      // recovery below has to wait for the relay.
      failure = std::current_exception();
    }
    if (failure && outcomeUnknown(failure) && co_await bundleCarries(engine_, sid, keys)) failure = nullptr;
    if (failure) {
      if (relayStatus(failure) != 409) std::rethrow_exception(failure);
      const auto registered = co_await engine_.relay.getBundle(sid);
      // Takes the later of the two times: with now = 1,000 and a registered floor of 1,200,
      // created is 1,200. If the second upload fails too, the exception leaves with no device set.
      keys = newDeviceKeys(
          {.ik_seed = copySecret(account->keys.ik_seed), .sid = sid, .created = std::max(now, createdFloor(registered))});
      relayLog(QStringLiteral("register %1: 409, signing again with the registered created").arg(logSid(sid)));
      DeviceKeys again = copyDeviceKeys(keys);
      co_await engine_.bundles.putBundle(account, std::move(again));
    }
    // Set only after a successful upload, since an account that already has a device skips the
    // upload on the next call.
    account->setDevice(std::move(keys));
    relayLog(QStringLiteral("registered %1 master=%2").arg(logSid(sid), logSid(account->master().id)));
    engine_.links.subscribe(*account);
    engine_.links.startMaintainTimer();
  }
  startDetached(engine_.maintenance.maintain(account), QStringLiteral("maintain after register"));
}

QCoro::Task<bool> Registration::takeOverImported(AccountPtr account) {
  if (!account->device()) throw StateError(QStringLiteral("no device keys"));
  const QString sid = account->sid();
  const std::int64_t now = engine_.nowSeconds();
  std::exception_ptr failure;
  try {
    DeviceKeys imported = copyDeviceKeys(*account->device());
    const std::int64_t created = createdFor(now, imported.ek_created);
    co_await engine_.bundles.replaceEk(account, std::move(imported), created);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (relayStatus(failure) != 409) std::rethrow_exception(failure);
    const auto bundle = co_await engine_.relay.getBundle(sid);
    if (!bundle) std::rethrow_exception(failure);
    engine_.bundles.verifyBundle(sid, *bundle, now);
    const BundleFields fields = readBundle(*bundle);
    // With another device key registered, signing again with the imported one is not tried.
    if (fields.dkPub != account->device()->dk_pub) co_return false;
    relayLog(QStringLiteral("take over %1: EK upload 409, signing again with the registered created").arg(logSid(sid)));
    DeviceKeys imported = copyDeviceKeys(*account->device());
    // With now = 1,000 and a registered EK created at 1,060, the new one is signed with 1,060.
    co_await engine_.bundles.replaceEk(account, std::move(imported), std::max(now, fields.ekCreated));
  }
  relayLog(QStringLiteral("took over %1 with a new EK").arg(logSid(sid)));
  co_return true;
}

}  // namespace velaro::app::messaging
