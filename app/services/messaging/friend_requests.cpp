/*
 * Sends friend requests, accepts those received and ends pending ones whose key has expired. A
 * request is put in account->pending and saved before it is posted, while an acceptance is posted
 * first and makes the friend afterwards. unconfirmed_ marks requests whose post may or may not
 * have arrived, and prepared_ holds the key and id of an acceptance that has not gone through, so
 * a second try repeats the same ones. Both are keyed with the account's uid, which keeps accounts
 * apart. The last two methods check a renewal and an invite against the peer's bundle on the
 * relay.
 */
#include "services/messaging/friend_requests.h"

#include <algorithm>

#include "l10n/localisation.h"
#include "runtime/log.h"
#include "services/messaging/bundle_json.h"
#include "services/messaging/direct_messaging.h"
#include "relay_client/transient.h"
#include "services/messaging/failure_kinds.h"
#include "services/messaging/key_copies.h"
#include "services/messaging/key_search.h"
#include "runtime/uuid_v7.h"

namespace velaro::app::messaging {

namespace {

// In seconds. It is the window of the request limit and also the age at which expirePending lets a
// friend be applied to again.
constexpr std::int64_t week = 604'800;
constexpr qsizetype requestsPerWeek = 3;

bool hasFriendOrPending(const SubAccount& account, const QString& sid) {
  return account.pending.contains(sid) ||
         std::ranges::any_of(account.friends, [&](const auto& contact) { return contact->sid == sid; });
}

// Key of unconfirmed_, built from the peer's SID; requestKey below has the same shape but takes a
// request id and serves prepared_.
QString renewalKey(const SubAccount& account, const QString& sid) { return account.keys.uid + u'/' + sid; }

void removeRequest(QList<models::FriendRequest>& list, const models::FriendRequest& request) {
  // SID and request id must both match, so another request from the same peer stays in the list.
  list.removeIf([&](const auto& held) { return held.sid == request.sid && held.reqId == request.reqId; });
}

}  // namespace

QString FriendRequests::requestKey(const SubAccount& account, const QString& id) {
  return account.keys.uid + u'/' + id;
}

QCoro::Task<void> FriendRequests::sendFriendRequest(AccountPtr account, invites::InviteLink link, QString greeting,
                                                    QString peerName, bool verified) {
  RequestOptions options{.invite = link.t, .peerName = peerName};
  co_await sendRequest(account, link.h, greeting, verified, std::move(options));
}

QCoro::Task<void> FriendRequests::requestGroupMember(AccountPtr account, QString sid, QString peerName,
                                                     QString greeting) {
  // A group member is asked without an invite code, and the request is stored as not verified.
  RequestOptions options{.peerName = peerName};
  co_await sendRequest(account, sid, greeting, false, std::move(options));
}

QCoro::Task<void> FriendRequests::sendRequest(AccountPtr account, QString sid, QString greeting, bool verified,
                                              RequestOptions options) {
  if (!account->device()) throw StateError(t(QStringLiteral("账号还没有连上中继")));
  // The siblings are checked before the relay is asked for anything, so a refusal here leaves no
  // trace in the state.
  for (const auto& sibling : account->siblings()) {
    if (hasFriendOrPending(*sibling, sid)) throw StateError(t(QStringLiteral("对方已经是你同名账号的好友")));
  }
  checkRequestLimit(*account, sid, engine_.nowSeconds());
  relayLog(QStringLiteral("friend_req %1 -> %2 invite=%3")
               .arg(logSid(account->sid()), logSid(sid),
                    options.invite.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")));

  const auto bundle = co_await engine_.relay.getBundle(sid);
  if (!bundle) throw StateError(QStringLiteral("对方与你不在同一个中继，无法添加"));
  // The clock is read again because fetching the bundle may have taken a while. This value also
  // dates the new FK, the pending entry and the log.
  const std::int64_t now = engine_.nowSeconds();
  // A key that expires in this very second already counts as expired.
  if (now >= readBundle(*bundle).ekExpires) throw StateError(t(QStringLiteral("对方很久没有上线，等对方上线后再申请")));
  const PeerBundle verifiedBundle = engine_.bundles.verifyBundle(sid, *bundle, now);

  // A request whose post may have arrived is repeated with its FK and id, so
  // that the peer's answer still finds it and the relay stores it once.
  const QString key = renewalKey(*account, sid);
  // Points into account->pending. It is used up before the entry is moved out below, and there is
  // no co_await in between.
  const auto* unconfirmed = account->pending.find(sid);
  const bool repeat = unconfirmed && !unconfirmed->renew && unconfirmed_.contains(key);
  // A copy even on a repeat, because the held entry must keep its own key in case it has to be put
  // back.
  FkKeys fk = repeat ? copyFk(unconfirmed->myFk)
                     : newFk({.dk_seed = copySecret(account->device()->dk_seed),
                              .sid = account->sid(),
                              .peer_sid = sid,
                              .now = now});
  const QString reqId = repeat ? unconfirmed->reqId : uuidV7(engine_.nowMs());
  const QByteArray body =
      encodeIntro({.kind = QStringLiteral("friend_req"),
                   .id = reqId,
                   .from = account->sid(),
                   .ts = engine_.nowMs(),
                   .intro = intro(*account, fk, greeting, options.invite)});

  // Set aside so that a post that surely failed can restore the earlier request.
  std::optional<models::PendingRequest> earlier;
  if (auto* held = account->pending.find(sid)) earlier = std::move(*held);
  models::PendingRequest request{.peerSid = sid,
                                 .myFk = std::move(fk),
                                 .reqId = reqId,
                                 .peerIk = verifiedBundle.ik_pub,
                                 .peerDkPub = verifiedBundle.dk_pub,
                                 .verified = verified,
                                 .note = {},
                                 .greeting = greeting,
                                 .peerName = options.peerName,
                                 .renew = false,
                                 .sentAt = models::timeFromSeconds(now),
                                 .ownMk = {},
                                 .ownBooks = {}};
  // Entered before the post: the answer to it can only be opened with this FK, so the key must be
  // held and saved by the time the peer can reply. A failed flush is treated like a failed post.
  account->pending.insertOrAssign(sid, std::move(request));

  std::exception_ptr failure;
  try {
    co_await engine_.state.flush();
    co_await engine_.send.post(QStringLiteral("ek"), verifiedBundle.ek_pub, sid, reqId, body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // With an unknown outcome the peer may already hold the request, so the new entry stays and is
    // marked for a repeat. Otherwise the earlier entry comes back, or none if there was none.
    if (outcomeUnknown(failure)) {
      unconfirmed_.insert(key);
      engine_.state.markDirty();
    } else {
      restorePending(*account, sid, std::move(earlier));
    }
    std::rethrow_exception(failure);
  }
  unconfirmed_.remove(key);
  // Logged only after a post that went through, so failed tries do not use up the weekly limit.
  account->requestLog[sid].append(now);
  relayLog(QStringLiteral("friend_req sent id=") + reqId);
}

// Drops times that are a week old or more, then refuses when three are left. With requests on days
// 0, 2 and 5, a fourth try on day 6 is told to wait 0 + 7 - 6 = 1 day.
void FriendRequests::checkRequestLimit(SubAccount& account, const QString& sid, std::int64_t now) {
  auto* times = account.requestLog.find(sid);
  if (!times) return;
  times->removeIf([&](std::int64_t at) { return now - at >= week; });
  if (times->isEmpty()) {
    // Removes the emptied list from the log; the pointer must not be used after this.
    account.requestLog.remove(sid);
    return;
  }
  if (times->size() < requestsPerWeek) return;
  // At least 1, since times a full week old are gone by now. The wait is rounded up: 3,601 seconds
  // give 2 hours and 86,401 seconds give 2 days, so the user is not told to come back too early.
  const std::int64_t remaining = *std::ranges::min_element(*times) + week - now;
  const QString wait = remaining < 86'400
                           ? t(QStringLiteral("{p0} 小时"), {{"p0", QString::number((remaining + 3'599) / 3'600)}})
                           : t(QStringLiteral("{p0} 天"), {{"p0", QString::number((remaining + 86'399) / 86'400)}});
  throw StateError(t(QStringLiteral("7 天内最多向同一个人发 {p0} 次好友申请，{p1}后可以再发"),
                     {{"p0", QString::number(requestsPerWeek)}, {"p1", wait}}));
}

// Builds our introduction for both directions: a request fills the greeting and perhaps the
// invite, an acceptance leaves these empty and names the request it answers.
Intro FriendRequests::intro(const SubAccount& account, const FkKeys& fk, QString greeting, QString invite,
                            QString reqId) const {
  const auto& device = account.device();
  if (!device) throw StateError(QStringLiteral("no device keys"));
  return {.ns = QStringLiteral("default"),
          .sid = account.sid(),
          .ik = account.ikPub(),
          .dk_pub = device->dk_pub,
          .dk_created = device->dk_created,
          .dk_sig = device->dk_sig,
          .fk_pub = fk.pub,
          .fk_created = fk.created,
          .fk_expires = fk.expires,
          .fk_sig = fk.sig,
          .invite = invite,
          .req_id = reqId,
          .greeting = greeting,
          .username = account.username(),
          .avatar = account.avatar,
          .avatar_ver = account.avatarVer()};
}

void FriendRequests::restorePending(SubAccount& account, const QString& sid,
                                    std::optional<models::PendingRequest> earlier) {
  // The new entry has to go even when there was no earlier one, or a request that was never
  // delivered would stay pending.
  account.pending.remove(sid);
  if (earlier) account.pending.insertOrAssign(sid, std::move(*earlier));
  engine_.state.markDirty();
}

// Two passes: the first drops requests whose FK has expired, the second clears the reapplied flag
// of friends whose request is a week old.
void FriendRequests::expirePending(SubAccount& account, std::int64_t now) {
  // Collected first, because removing entries while looping over the same map would upset the
  // loop.
  QList<QString> ended;
  for (const auto& [sid, request] : account.pending) {
    if (now >= request.myFk.expires) ended.append(sid);
  }
  for (const QString& sid : ended) {
    relayLog(QStringLiteral("  pending request to %1 dropped: FK expired").arg(logSid(sid)));
    account.pending.remove(sid);
    // The mark goes with its request, so that it cannot make a later request to the same SID look
    // like a repeat.
    unconfirmed_.remove(renewalKey(account, sid));
  }
  for (const auto& [sid, request] : account.pending) {
    if (request.renew || now - models::unixSeconds(request.sentAt) < week) continue;
    for (const auto& contact : account.friends) {
      // Tests the flag too, so that friends with nothing to clear are not marked as changed.
      if (contact->sid == sid && contact->reapplied) {
        contact->reapplied = false;
        contact->markChanged();
      }
    }
  }
}

// Posts the acceptance, then moves the request to the friend list, then sends the keybook and the
// avatar. If the post fails, the request and the prepared key stay, and the call can be made
// again.
QCoro::Task<FriendPtr> FriendRequests::acceptRequest(AccountPtr account, models::FriendRequest request) {
  if (!request.intro) throw StateError(QStringLiteral("the request has no introduction"));
  const Intro intro = *request.intro;
  const QString reqId = request.reqId.value_or(QString());
  // Has to be read before removeRequest takes the entry out of recoveries; it decides about the
  // note at the end.
  const bool wasRecovery = std::ranges::any_of(account->recoveries, [&](const auto& held) {
    return held.sid == request.sid && held.reqId == request.reqId;
  });
  const QString key = requestKey(*account, reqId);
  // Made once per request. A retry finds the entry and sends the same FK and id, so an earlier
  // post that did arrive still matches the key we keep.
  if (!prepared_.contains(key)) {
    prepared_.emplace(key, PreparedAccept{.fk = newFk({.dk_seed = copySecret(account->device()->dk_seed),
                                                      .sid = account->sid(),
                                                      .peer_sid = request.sid,
                                                      .now = engine_.nowSeconds()}),
                                         .id = uuidV7(engine_.nowMs())});
  }
  const PreparedAccept& prepared = prepared_.at(key);
  // Key and id are copied out before the first co_await, as forgetPrepared may erase the entry
  // during the wait. One copy goes into the post, the other to the friend.
  FkKeys fk = copyFk(prepared.fk);
  FkKeys offered = copyFk(fk);
  const QString acceptId = prepared.id;
  const QString offeredId = keyIdText(fk.pub);
  // The offered key counts as under way from before the post until the friend holds it: on success
  // it is settled after setPeer, on a failed post in the catch.
  underWay_.add(offeredId);
  try {
    co_await sendAccept(account, request.sid, std::move(offered), intro.fk_pub, reqId, acceptId);
  } catch (...) {
    underWay_.settle(offeredId);
    throw;
  }

  removeRequest(account->requests, request);
  removeRequest(account->recoveries, request);
  prepared_.erase(key);
  FriendPtr contact = engine_.state.addFriend(account, request.sid, false);
  // Read before setPeer, which clears the picture when the introduction has no avatar version. The
  // avatars are saved only if one was really lost.
  const bool hadPicture = contact->peerAvatarImage().has_value();
  setPeer(*contact, intro, std::move(fk));
  underWay_.settle(offeredId);
  if (hadPicture && !contact->peerAvatarImage()) co_await engine_.state.saveAvatars(account);
  // The friendship stands by now, so a keybook that cannot be sent is logged and does not fail the
  // acceptance.
  try {
    co_await engine_.keybooks.sendKeybook(account, contact);
  } catch (const std::exception& failure) {
    relayLog(QStringLiteral("keybook after accept failed: ") + logErr(failure));
    engine_.state.markDirty();
  }
  engine_.profiles.sendAvatarTo(account, contact);
  engine_.profiles.watchAvatar(account, contact);
  if (!wasRecovery) {
    co_await engine_.state.addSystemNote(account, contact, t(QStringLiteral("你们已经是好友了，现在可以开始聊天了")),
                                         QStringLiteral("friend-added-") + reqId);
  }
  co_return contact;
}

// A missing request id becomes an empty one, just as in acceptRequest, so both build the same key.
void FriendRequests::forgetPrepared(const SubAccount& account, const models::FriendRequest& request) {
  prepared_.erase(requestKey(account, request.reqId.value_or(QString())));
}

// Posts to the FK from the peer's introduction, while a first request goes to the bundle's ek. The
// post has its own id; the id of the answered request travels inside the introduction.
QCoro::Task<void> FriendRequests::sendAccept(AccountPtr account, QString sid, FkKeys fk, QByteArray peerFkPub,
                                             QString reqId, QString id) {
  const QByteArray body = encodeIntro({.kind = QStringLiteral("friend_accept"),
                                       .id = id,
                                       .from = account->sid(),
                                       .ts = engine_.nowMs(),
                                       .intro = intro(*account, fk, {}, {}, reqId)});
  relayLog(QStringLiteral("friend_accept %1 -> %2 id=%3").arg(logSid(account->sid()), logSid(sid), id));
  co_await engine_.send.post(QStringLiteral("fk"), peerFkPub, sid, id, body);
}

// Takes over the peer's identity, device key and FK together with our own FK. An empty username
// keeps the name already held, but an empty avatar version removes the picture.
void FriendRequests::setPeer(Friend& contact, const Intro& intro, FkKeys myFk) {
  if (!intro.username.isEmpty()) contact.username = clipCodePoints(intro.username, 100);
  contact.peerAvatar = intro.avatar;
  contact.peerAvatarVer = intro.avatar_ver;
  if (intro.avatar_ver.isEmpty()) contact.setPeerAvatarImage(std::nullopt);
  contact.resetBooks();
  contact.peerIk = intro.ik;
  contact.peerDkPub = intro.dk_pub;
  contact.peerDkCreated = intro.dk_created;
  contact.peerFkPub = intro.fk_pub;
  contact.peerFkCreated = intro.fk_created;
  contact.peerFkExpires = intro.fk_expires;
  contact.myFk = std::move(myFk);
  contact.relayMissing = false;
  contact.markChanged();
}

// Answers with the reason to refuse a renewal, or none. A sender who is not a friend, or is a demo
// contact, also gives none, without a question to the relay.
QCoro::Task<std::optional<QString>> FriendRequests::renewProblem(AccountPtr account, Intro intro,
                                                                 std::int64_t now) {
  const auto found = std::ranges::find_if(
      account->friends, [&](const auto& contact) { return contact->sid == intro.sid && !contact->demo; });
  if (found == account->friends.end()) co_return std::nullopt;
  // Holds the friend itself, because the iterator may no longer be valid after the wait for the
  // relay.
  const FriendPtr contact = *found;
  const auto bundle = co_await engine_.relay.getBundle(intro.sid);
  if (!bundle) co_return QStringLiteral("fk_renew sender has no bundle");
  const PeerBundle verified = engine_.bundles.verifyBundle(intro.sid, *bundle, now);
  // The device key must match the relay's current bundle in both key and creation time, and must
  // not be older than the one we know: with 500 known, 500 passes and 499 is refused.
  if (intro.dk_pub == verified.dk_pub && intro.dk_created == readBundle(*bundle).dkCreated) {
    if (intro.dk_created < contact->peerDkCreated) co_return QStringLiteral("fk_renew DK older than the known one");
    co_return std::nullopt;
  }
  co_return QStringLiteral("fk_renew DK is not the current one");
}

// Gives the uid of the link's maker once the signature check has returned. None means there was
// nothing to check with: no uid, no signature or no bundle.
QCoro::Task<std::optional<QString>> FriendRequests::verifyInvite(invites::InviteLink link) {
  if (!link.u || !link.us || link.us->isEmpty()) co_return std::nullopt;
  const auto bundle = co_await engine_.relay.getBundle(link.h);
  if (!bundle) co_return std::nullopt;
  const PeerBundle verified = engine_.bundles.verifyBundle(link.h, *bundle, engine_.nowSeconds());
  // Qualified in full, since the plain name would find this member function instead of the free
  // one.
  velaro::app::verifyInvite({.dk_pub = verified.dk_pub,
                             .sid = link.h,
                             .uid = *link.u,
                             .expires = models::unixSeconds(link.e),
                             .code = link.t,
                             .sig = *link.us});
  co_return QString(*link.u);
}

}  // namespace velaro::app::messaging
