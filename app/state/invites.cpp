/*
 * Makes invite links and keeps track of which are still open. createInvite is the base: the
 * contact copy code and the card both go through it, so each of them leaves a fresh token in
 * account->invites. Tokens handed out as copy codes are also kept in account->copyInvites, as Unix
 * seconds, and contactCopyPending answers from that map alone.
 */
#include "bindings/messaging.h"
#include "invites/contact_copy_code.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/key_copies.h"
#include "state/app_state.h"
#include "state/my_card.h"

// Our invite links, our card and the codes that hand our contacts over.
namespace velaro::app {
invites::InviteLink AppState::createInvite(const AccountPtr& account, models::Duration validity) {
  // The link's text keeps whole seconds; so does the token's registered expiry.
  const models::Time expires = std::chrono::floor<std::chrono::seconds>(
      models::timeFromMilliseconds(clock_.nowMs()) + validity);
  invites::InviteLink link{.h = account->sid(), .e = expires, .t = identityService_.inviteCode()};
  // Only an account with device keys signs. The signature takes the floored expiry and the token
  // already in the link, so neither may change afterwards. Without keys the link has no username
  // and no signature.
  if (const std::optional<DeviceKeys>& device = account->device()) {
    link.u = account->username();
    link.us = signInvite({.dk_seed = messaging::copySecret(device->dk_seed),
                          .sid = account->sid(),
                          .uid = account->username(),
                          .expires = models::unixSeconds(expires),
                          .code = link.t});
  }
  if (!account->nickname.isEmpty()) link.n = account->nickname;
  registerInvite(account, link.t, link.e);
  return link;
}

void AppState::registerInvite(const AccountPtr& account, const QString& token, models::Time expires) {
  // In memory first, so that the save started next finds the token. The save is not awaited, and
  // its failure is only logged.
  account->invites.insertOrAssign(token, expires);
  logTypeOnFailure(flush(), QStringLiteral("save invite failed: "));
}

QCoro::Task<std::optional<QString>> AppState::verifyInvite(invites::InviteLink link) {
  std::optional<QString> username;
  try {
    QCoro::Task<std::optional<QString>> verifying = direct().requests.verifyInvite(std::move(link));
    username = co_await std::move(verifying);
  } catch (...) {
    // A failure ends as an empty result, so the caller cannot tell it from a link that yielded no
    // username.
    relayLog(QStringLiteral("verify invite failed: ") + logType(std::current_exception()));
  }
  co_return username;
}

QString AppState::createContactCopyCode(const AccountPtr& account) {
  const std::int64_t now = clock_.nowSeconds();
  QList<QString> ended;
  // Ended tokens are gathered first, since removing them here would upset the iteration. An expiry
  // of 100 has ended at second 100, as in contactCopyPending.
  for (const auto& [token, expires] : account->copyInvites) {
    if (expires <= now) ended.append(token);
  }
  for (const QString& token : ended) account->copyInvites.remove(token);
  const invites::InviteLink link =
      createInvite(account, std::chrono::seconds(invites::contactCopyValiditySeconds));
  account->copyInvites.insertOrAssign(link.t, models::unixSeconds(link.e));
  markDirty();
  return invites::contactCopyCode(link);
}

bool AppState::contactCopyPending(const models::SubAccount& account, const QString& code) const {
  const auto link = invites::parseContactCopyCode(code);
  if (!link) return false;
  const std::int64_t* expires = account.copyInvites.find(link->t);
  return expires && *expires > clock_.nowSeconds();
}

CardInfo myCard(AppState& state, const AccountPtr& account) {
  // Not a plain read: each call registers another token.
  const invites::InviteLink invite = state.createInvite(account, std::chrono::seconds(myCardValiditySeconds));
  return {.sid = account->sid(),
          .username = account->username(),
          .invite = invite.toUri(),
          .avatar = account->avatar,
          .nickname = account->nickname};
}

}  // namespace velaro::app
