/*
 * Turns opened inbound items into changes of the account's friend lists. Friend requests and
 * renewals enter through onEkItem, which checks them, builds one FriendRequest and branches by op;
 * acceptances of our own requests enter through onAcceptance. The paths share the account's
 * requests, recoveries, pending and friends, and other work can change these at each co_await, so
 * entries are looked up again after a suspension. Listeners are notified once the lists are
 * consistent.
 */
#include "services/messaging/request_receiver.h"

#include <algorithm>

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/key_copies.h"
#include "services/messaging/request_admission.h"

namespace velaro::app::messaging {

namespace {

// Bounds account->recoveries only. Entries are prepended, so trimming from the tail drops the
// oldest: with 101 entries the last one goes.
constexpr qsizetype maxRecoveries = 100;

// Run before each prepend, so a list holds at most one entry per SID and a repeated request
// replaces the earlier one.
void dropHeldFrom(QList<models::FriendRequest>& requests, const QString& sid) {
  requests.removeIf([&](const auto& held) { return held.sid == sid; });
}

}  // namespace

// Both ops pass the same checks here before they split, so onRenewal and onRequest can rely on
// request.intro being set and on its SID matching request.sid.
QCoro::Task<bool> RequestReceiver::onEkItem(AccountPtr account, Inbound inner, QString envelopeId) {
  // inner.id later becomes reqId, so it has to be the id the envelope arrived under.
  if (inner.id != envelopeId) co_return ignoreItem(QStringLiteral("inner id mismatch"));
  const bool known = inner.op == u"friend_req" || inner.op == u"fk_renew";
  // The intro must speak for the sender itself. Otherwise the request would be filed under one SID
  // with the keys of another.
  if (!known || !inner.intro || inner.intro->sid != inner.from) {
    co_return ignoreItem(QStringLiteral("not a valid friend_req / fk_renew"));
  }
  const Intro intro = *inner.intro;
  velaro::app::verifyIntro({.intro = intro, .sid = account->sid(), .now = engine_.nowSeconds()});
  if (const auto problem = introProblem(*account, intro)) co_return ignoreItem(*problem);

  // The time is our own clock at arrival, not one given by the sender. The greeting and username
  // fields are cut to 100 code points, while the intro inside keeps the full texts.
  models::FriendRequest request{.sid = inner.from,
                                .at = models::timeFromMilliseconds(engine_.nowMs()),
                                .intro = intro,
                                .reqId = inner.id,
                                .greeting = clipCodePoints(intro.greeting, 100),
                                .username = clipCodePoints(intro.username, 100)};
  if (inner.op == u"fk_renew") co_return co_await onRenewal(account, std::move(request));
  co_return co_await onRequest(account, std::move(request));
}

QCoro::Task<bool> RequestReceiver::onRenewal(AccountPtr account, models::FriendRequest request) {
  // Compares account objects, not SIDs: several local accounts can have the same SID, and just the
  // one chosen by renewalOwner may file the renewal.
  if (renewalOwner(*account, request.sid) != account.get()) {
    co_return ignoreItem(QStringLiteral("fk_renew belongs to another account of the same SID"));
  }
  if (const auto problem = co_await engine_.requests.renewProblem(account, *request.intro, engine_.nowSeconds())) {
    co_return ignoreItem(*problem);
  }
  relayLog(QStringLiteral("  fk_renew into recoveries"));
  dropHeldFrom(account->recoveries, request.sid);
  account->recoveries.prepend(std::move(request));
  while (account->recoveries.size() > maxRecoveries) account->recoveries.removeLast();
  engine_.state.notifyListeners();
  co_return true;
}

// Files the request first and then, depending on admission.then, accepts it as well. A crossing
// request takes its own path and is not filed.
QCoro::Task<bool> RequestReceiver::onRequest(AccountPtr account, models::FriendRequest request) {
  const Admission admission = admitFriendRequest(*account, *request.intro, engine_.nowSeconds());
  switch (admission.outcome) {
    case Admission::Outcome::refuse:
      co_return ignoreItem(admission.reason);
    case Admission::Outcome::acceptCrossing:
      co_await acceptCrossing(account, std::move(request));
      co_return true;
    case Admission::Outcome::hold:
      break;
  }
  relayLog(QStringLiteral("  friend_req accepted into requests"));
  // Filed before any accept is tried, so the request is already in the list if acceptRequest
  // throws. It is copied in, not moved, because the accept below still needs it.
  dropHeldFrom(account->requests, request.sid);
  account->requests.prepend(request);
  engine_.state.notifyListeners();

  // Only our own tokens accept by themselves: a contact-copy code we issued,
  // or the user's switch. A token learnt from a referral only admits.
  const QString invite = request.intro->invite;
  if (admission.then == Admission::Then::acceptContactCopy) {
    // Spent before the first suspension, so a second request with the same code no longer finds it
    // in copyInvites while this accept is running. It stays spent if the accept fails.
    account->copyInvites.remove(invite);
    try {
      const FriendPtr contact = co_await engine_.requests.acceptRequest(account, request);
      relayLog(QStringLiteral("  friend_req via contact copy code: accepted, copying contacts"));
      // The new friendship is flushed before the copying of contacts starts, so the copy does not
      // run ahead of the saved state.
      co_await engine_.state.flush();
      // The lambda captures nothing on purpose. Captures of a coroutine lambda live in the
      // closure, which is gone when this block ends, while parameters are kept in the coroutine
      // frame. The engine is still a reference and must outlive the task.
      auto copy = [](DirectMessaging& engine, AccountPtr from, FriendPtr to) -> QCoro::Task<void> {
        // The outer try has been left by the time the detached task fails, so the task needs a
        // handler of its own.
        try {
          co_await engine.referrals.copyContactsTo(from, to);
        } catch (const std::exception& failure) {
          relayLog(QStringLiteral("contact copy failed: ") + logErr(failure));
        }
      };
      startDetached(copy(engine_, account, contact), QStringLiteral("contact copy"));
    } catch (const std::exception& failure) {
      relayLog(QStringLiteral("  contact copy accept failed: ") + logErr(failure));
    }
  } else if (admission.then == Admission::Then::acceptAutomatically) {
    try {
      const FriendPtr contact = co_await engine_.requests.acceptRequest(account, request);
      relayLog(QStringLiteral("  friend_req accepted automatically"));
      co_await engine_.state.addSystemNote(account, contact, t(QStringLiteral("已自动通过好友申请")), QString());
      engine_.state.notifyListeners();
    } catch (const std::exception& failure) {
      relayLog(QStringLiteral("  auto accept failed: ") + logErr(failure));
    }
  }
  co_return true;
}

// Our own request to this SID is still pending, so theirs counts as the answer: the friend is
// created at once and takes over what the user had set on the pending entry.
QCoro::Task<void> RequestReceiver::acceptCrossing(AccountPtr account, models::FriendRequest request) {
  relayLog(QStringLiteral("  both sides requested: accepting automatically"));
  const FriendPtr contact = co_await engine_.requests.acceptRequest(account, request);
  // Looked up after the accept, because the entry may have changed or gone during the wait.
  if (auto* ours = account->pending.find(request.sid)) {
    // Verification is only ever raised here: if either side of the "or" is true, the contact ends
    // up verified.
    contact->verified = contact->verified || ours->verified;
    if (!ours->note.isEmpty()) contact->note = ours->note;
    account->pending.remove(request.sid);
  }
  contact->markChanged();
  // Removes an earlier request from the same SID that was still waiting for the user.
  dropHeldFrom(account->requests, request.sid);
  engine_.state.notifyListeners();
}

// Runs in three stages: match the acceptance to the pending request, send our keybook, then
// replace the pending entry with a friend. A failure in the first two leaves the pending entry in
// place.
QCoro::Task<bool> RequestReceiver::onAcceptance(AccountPtr account, QString pendingSid, Inbound inner,
                                                QString envelopeId) {
  if (inner.id != envelopeId) co_return ignoreItem(QStringLiteral("inner id mismatch"));
  const auto* pending = account->pending.find(pendingSid);
  if (!pending) co_return ignoreItem(QStringLiteral("not a matching friend_accept"));
  if (inner.op != u"friend_accept" || !inner.intro || inner.intro->sid != pending->peerSid ||
      inner.from != pending->peerSid) {
    co_return ignoreItem(QStringLiteral("not a matching friend_accept"));
  }
  const Intro intro = *inner.intro;
  // An acceptance that answers an earlier request to the same peer carries another id and is
  // refused here.
  if (intro.req_id != pending->reqId) {
    co_return ignoreItem(QStringLiteral("reqId %1 != %2").arg(intro.req_id, pending->reqId));
  }
  velaro::app::verifyIntro({.intro = intro, .sid = account->sid(), .now = engine_.nowSeconds()});
  // A renewal must be answered by the DK we already hold for the peer. A first request has no such
  // condition.
  if (pending->renew && intro.dk_pub != pending->peerDkPub) {
    co_return ignoreItem(QStringLiteral("fk_renew answered by another DK"));
  }

  {
    auto* request = account->pending.find(pendingSid);
    co_await engine_.keybooks.sendKeybookTo(account, pendingSid, request->myFk.pub, intro.fk_pub, request->ownMk,
                                            request->ownBooks);
  }
  // Searched again because the pointer from before the wait may be stale. A missing entry means
  // the request was dropped meanwhile, and no friend may come of it.
  auto* held = account->pending.find(pendingSid);
  if (!held) throw StateError(QStringLiteral("the request was dropped while its keybook was sent"));
  models::PendingRequest request = std::move(*held);
  account->pending.remove(pendingSid);
  dropHeldFrom(account->requests, pendingSid);
  // Has to be read before addFriend, after which the SID would be found every time.
  const bool wasFriend = std::ranges::any_of(account->friends, [&](const auto& contact) {
    return contact->sid == pendingSid;
  });

  const FriendPtr contact = engine_.state.addFriend(account, pendingSid, request.verified);
  // Remembered because setPeer may clear the picture; the avatars are saved only when one was
  // there before and is gone after.
  const bool hadPicture = contact->peerAvatarImage().has_value();
  engine_.requests.setPeer(*contact, intro, copyFk(request.myFk));
  if (hadPicture && !contact->peerAvatarImage()) co_await engine_.state.saveAvatars(account);
  for (auto& [keyId, seed] : request.ownMk) contact->ownMk.insertOrAssign(keyId, std::move(seed));
  for (const auto& book : request.ownBooks) contact->ownBooks.append(book);
  if (!request.note.isEmpty()) contact->note = request.note;
  // The name kept with the request only fills a gap and does not replace a username already set.
  if (contact->username.isEmpty() && request.peerName) contact->username = *request.peerName;
  contact->markChanged();

  // A renewal with an existing friend gets the device note, a renewal without one gets no note,
  // and a first request gets the "now friends" note below.
  if (request.renew && wasFriend) {
    co_await engine_.state.addSystemNote(account, contact, t(QStringLiteral("对方换了设备")), QString());
  }
  engine_.profiles.sendAvatarTo(account, contact);
  engine_.profiles.watchAvatar(account, contact);
  if (!request.renew) {
    co_await engine_.state.addSystemNote(account, contact, t(QStringLiteral("你们已经是好友了，现在可以开始聊天了")),
                                         QStringLiteral("friend-added-") + inner.id);
  }
  engine_.state.notifyListeners();
  co_return true;
}

}  // namespace velaro::app::messaging
