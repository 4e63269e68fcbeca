/*
 * Encrypts messages for a group and posts them to the relay, coping with stale epochs and with
 * posts whose outcome is unknown. send completes and checks the plaintext, then queues _post under
 * the gid in sendTails_. _post encrypts and saves the new state under the group's lock but posts
 * outside it, and when the relay names a newer epoch it catches up and encrypts the same plaintext
 * again. System messages and nudges take the same path, but do not count towards the key update.
 */
#include "l10n/localisation.h"
#include "relay_client/relay_exception.h"
#include "relay_client/transient.h"
#include "runtime/log.h"
#include "services/messaging/group/group_messenger.h"
#include "services/messaging/key_copies.h"
#include "services/messaging/send_path.h"
#include "runtime/uuid_v7.h"

namespace velaro::app::messaging {

namespace {

constexpr std::int64_t selfUpdateAfterSends = 100;
// One repost, so the same ciphertext is posted at most twice per encryption.
constexpr int unknownOutcomeReposts = 1;

}  // namespace

QCoro::Task<QString> GroupMessenger::send(AccountPtr account, GroupPtr group, GroupInnerBuilder build,
                                          GroupSendOptions options) {
  if (!account->device()) throw StateError(t(QStringLiteral("账号还没有连上中继")));
  // A caller that sends a kept message again passes its old id, by which the relay can recognise
  // the first copy.
  const QString id = options.id.value_or(uuidV7(clock_.nowMs()));
  const std::int64_t ts = options.tsMs.value_or(clock_.nowMs());
  QByteArray inner = build(id, ts);
  inner = withGid({.inner = inner, .gid = group->gidHash()});
  inner = withSenderName({.inner = inner, .sender_name = account->username()});
  // Comes after the gid and sender name are added, so the check sees the exact bytes that get
  // encrypted.
  SendPath::checkInner(inner);
  const DeviceKeys keys = copyDeviceKeys(*account->device());
  // Holds copies, because the post may wait behind earlier ones of this group.
  std::function<QCoro::Task<QString>()> post = [this, account, group, id, inner, content = options.content]() {
    return _post(account, group, id, inner, content);
  };
  co_return co_await sendTails_.run(group->gid, std::move(post));
}

// Each round of the outer loop is one encryption; it ends by returning the id or by throwing.
QCoro::Task<QString> GroupMessenger::_post(AccountPtr account, GroupPtr group, QString id, QByteArray inner,
                                           bool content) {
  for (int attempts = 0;; ++attempts) {
    const auto& device = account->device();
    // Asked in every round, as the device may have gone while the message waited or caught up.
    if (!device) throw StateError(t(QStringLiteral("账号还没有连上中继")));
    const SecretBytes seed = copySecret(device->dk_seed);
    // seed and inner can be captured by reference because _post stays suspended until _locked has
    // finished.
    std::function<QCoro::Task<std::pair<QByteArray, std::int64_t>>()> encrypt =
        [this, account, group, &seed, &inner, content, attempts]() -> QCoro::Task<std::pair<QByteArray, std::int64_t>> {
      // Tested under the lock, since the group may have ended while this waited for it.
      if (group->dropped || group->status != models::GroupStatus::active) {
        throw StateError(t(QStringLiteral("这个群已不能发消息")));
      }
      auto encrypting = groupEncrypt({.state = group->mls, .dk_seed = copySecret(seed), .plaintext = inner});
      GroupSent sent = co_await std::move(encrypting);
      // Counts a message once, not again when it is encrypted anew for a later epoch.
      if (attempts == 0 && content) ++group->sentSinceUpdate;
      const GroupRowChange unchanged;
      // Saved before the message leaves. Encrypting moves the sending state on, and a restart from
      // the older state would use the same message key twice.
      co_await state_.saveGroup(account, group, sent.state, group->seq, unchanged);
      group->mls = sent.state;
      // Read under the same lock as the encryption, so message and epoch belong together.
      co_return std::pair{sent.message, group->epoch};
    };
    const auto [message, epoch] = co_await _locked(group, std::move(encrypt));
    relayLog(QStringLiteral("group msg %1 -> %2 id=%3 epoch=%4")
                 .arg(logSid(account->sid()), logSid(group->gid), id)
                 .arg(epoch));
    std::optional<qint64> target;
    std::int64_t status = 0;
    std::exception_ptr failure;
    const std::optional<GroupRef> ref = co_await _refOf(account, message);
    // After a first post with unknown outcome, posts is 1 and one more follows; after the second
    // it is 2 and the loop ends with the failure kept.
    for (int posts = 0; posts == 0 || (failure && outcomeUnknown(failure) && posts <= unknownOutcomeReposts);
         ++posts) {
      // A post that may have reached the relay goes again with the same bytes
      // and id, which the relay stores once.
      failure = nullptr;
      status = 0;
      target.reset();
      try {
        co_await links_.relayClient().postGroupMsg(group->gid, group->token, message, epoch, id, GroupMsgKind::app, ref);
      } catch (const RelayException& refused) {
        // A kept text posted again after the epoch moved on: the relay holds
        // the first copy under this id.
        if (refused.code() == QStringLiteral("duplicate_id")) break;
        status = refused.status();
        // A 401 is taken to mean the next epoch, so a message of epoch 7 waits for 8. For other
        // refusals the epoch comes from the relay's answer.
        target = status == 401 ? std::optional<qint64>(epoch + 1) : refused.currentEpoch();
        // Only a 401, or a 409 in the first round, leads to catching up; a second 409 or a refusal
        // without an epoch is thrown.
        if (!target || (status != 401 && status != 409) || (status == 409 && attempts > 0)) failure = std::current_exception();
      } catch (...) {
        failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
    // Zero means that the relay took the post or already held this id.
    if (status == 0) {
      if (group->sentSinceUpdate >= selfUpdateAfterSends) {
        // Detached, so the sender gets the id without waiting for the update.
        _spawn(QStringLiteral("key update"), [this, account, group]() { return _selfUpdate(account, group); });
      }
      co_return id;
    }
    relayLog(QStringLiteral("  epoch %1 is stale (%2), catching up to %3").arg(epoch).arg(status).arg(*target));
    // The old ciphertext is bound to its epoch, so the next round has to encrypt again.
    co_await _catchUp(group, *target);
  }
}

QCoro::Task<QString> GroupMessenger::_sendSystem(AccountPtr account, GroupPtr group, QString kind,
                                                 QByteArray payload, GroupSendOptions options) {
  if (kind == QStringLiteral("group_welcome_fwd")) {
    auto wrapping = _wrapBig(account, kind, std::make_shared<const QByteArray>(payload));
    // Wrapping replaces both kind and payload, so this must come before the builder captures them.
    std::tie(kind, payload) = co_await std::move(wrapping);
  }
  const QString from = account->sid();
  GroupInnerBuilder build = [from, kind, payload](const QString& id, std::int64_t tsMs) {
    return encodeSystem({.kind = kind, .header = {.id = id, .from = from, .fk_hash = {}, .ts = tsMs}, .payload = payload});
  };
  // Overrides what the caller set, so system messages never add to sentSinceUpdate.
  options.content = false;
  co_return co_await send(account, group, std::move(build), std::move(options));
}

QCoro::Task<QString> GroupMessenger::sendNudge(AccountPtr account, GroupPtr group, QString nudged,
                                               GroupSendOptions options) {
  co_return co_await _sendSystem(account, group, QStringLiteral("nudge"), nudged.toUtf8(), std::move(options));
}

}  // namespace velaro::app::messaging
