/*
 * Routes an opened item of one friend by its inner kind to the code that applies it. viaFriendFk
 * and viaMk are the entries for the two sorts of key, and they share the kind sets and the deliver
 * methods. The answer is true for an item that counts as handled and false for a refused one, and
 * both entries tell the listeners after a true. A keybook or fk_update from a friend without a
 * device key throws instead of answering false.
 */
#include "services/messaging/friend_dispatch.h"

#include <QSet>
#include <algorithm>

#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/reactions.h"
#include "runtime/uuid_v7.h"

namespace velaro::app::messaging {

namespace {

// A kind that is in none of these sets and is not compared by name in the entries is refused, so a
// new kind needs a place here as well as a branch that delivers it.
const QSet<QString> chatKinds{"text", "media", "sealed", "recall", "edit", "receipt", "pin", "screenshot", "reaction",
                              "nudge"};
const QSet<QString> callKinds{"call_offer", "call_answer", "call_ice", "call_end"};
const QSet<QString> roomCallKinds{"rcall_start", "rcall_join", "rcall_leave", "rcall_end", "rcall_decline",
                                  "rcall_camera"};
const QSet<QString> groupKinds{"group_invite", "group_invite_accept", "group_invite_decline", "group_welcome",
                               "group_ref"};
const QSet<QString> feedKinds{"feed_req", "feed"};
const QSet<QString> profileKinds{"profile", "profile_req", "referral", "contact_copy"};

// Milliseconds that a date-time can hold: years 1 to 9999.
constexpr std::int64_t minTimeMs = -62'135'596'800'000;
constexpr std::int64_t maxTimeMs = 253'402'300'799'999;

// The range is tested before the conversion, and a time outside it leaves deliverChat as an
// exception, not as a refusal.
models::Time receivedTime(std::int64_t ms) {
  if (ms < minTimeMs || ms > maxTimeMs) throw std::out_of_range("message time out of range");
  return models::timeFromMilliseconds(ms);
}

// Ids that become keys of stored marks must be message ids.
bool isMessageId(const QString& id) { return isUuidV7Text(id); }

}  // namespace

bool ignoreItem(const QString& reason) {
  relayLog(QStringLiteral("  ignored: ") + reason);
  return false;
}

QCoro::Task<bool> FriendDispatch::viaFriendFk(AccountPtr account, FriendPtr contact, Inbound inner) {
  // The arguments are taken by value, so this reference points into the coroutine's own frame and
  // stays valid across each co_await.
  const QString& kind = inner.op;
  bool handled = false;
  if (kind == u"keybook") {
    handled = acceptKeybook(*contact, *account, inner);
  } else if (kind == u"keybook_request") {
    co_await engine_.keybooks.sendKeybook(account, contact);
    handled = true;
  } else if (kind == u"fk_update") {
    handled = acceptFkUpdate(*contact, *account, inner);
  } else if (chatKinds.contains(kind)) {
    handled = co_await deliverChat(account, contact, inner);
    // Set only for chat that was accepted under a friend FK; viaMk delivers the same chat without
    // it.
    if (handled) engine_.inbox.setKeyCheck(contact);
  } else if (callKinds.contains(kind) || roomCallKinds.contains(kind)) {
    handled = deliverCall(account, contact, inner);
  } else if (kind == u"moment") {
    handled = co_await deliverMoment(account, contact, inner);
  } else if (feedKinds.contains(kind)) {
    handled = co_await deliverFeed(account, contact, inner);
  } else if (profileKinds.contains(kind)) {
    handled = co_await deliverProfileFamily(account, contact, inner);
  } else if (groupKinds.contains(kind)) {
    handled = co_await engine_.groups.onSystem(account, contact, inner);
  } else {
    handled = ignoreItem(QStringLiteral("unexpected kind via friend FK"));
  }
  if (handled) engine_.state.notifyListeners();
  co_return handled;
}

// Has no branch for keybook, keybook_request or fk_update, so these end in the last else, which
// returns before the listeners are told.
QCoro::Task<bool> FriendDispatch::viaMk(AccountPtr account, FriendPtr contact, Inbound inner) {
  const QString& kind = inner.op;
  bool handled = false;
  if (groupKinds.contains(kind)) {
    handled = co_await engine_.groups.onSystem(account, contact, inner);
  } else if (feedKinds.contains(kind)) {
    handled = co_await deliverFeed(account, contact, inner);
  } else if (kind == u"moment") {
    handled = co_await deliverMoment(account, contact, inner);
  } else if (profileKinds.contains(kind)) {
    handled = co_await deliverProfileFamily(account, contact, inner);
  } else if (callKinds.contains(kind) || roomCallKinds.contains(kind)) {
    handled = deliverCall(account, contact, inner);
  } else if (chatKinds.contains(kind)) {
    handled = co_await deliverChat(account, contact, inner);
  } else {
    co_return ignoreItem(QStringLiteral("not a chat message"));
  }
  // A profile or a feed changes what the screens show as well.
  if (handled) engine_.state.notifyListeners();
  co_return handled;
}

QCoro::Task<bool> FriendDispatch::deliverProfileFamily(AccountPtr account, FriendPtr contact, Inbound inner) {
  const QString& kind = inner.op;
  bool handled = false;
  if (kind == u"profile") {
    handled = co_await engine_.profiles.deliverProfile(account, contact, inner);
  } else if (kind == u"profile_req") {
    handled = engine_.profiles.answerProfileRequest(account, contact);
  } else if (kind == u"referral") {
    handled = engine_.referrals.deliverReferral(*account, inner);
  } else {
    // Both entries test profileKinds before they call this, so what is left here is contact_copy.
    handled = engine_.referrals.deliverContactCopy(account, *contact, inner);
  }
  // The state is flushed before true goes back. If the flush throws, the caller gets the exception
  // and not a handled item.
  if (handled) co_await engine_.state.flush();
  co_return handled;
}

// Verifies the book against the friend's stored device key and the two SIDs, and changes the
// friend only after the checks have passed.
bool FriendDispatch::acceptKeybook(Friend& contact, const SubAccount& account, const Inbound& inner) {
  if (!contact.peerDkPub) throw StateError(QStringLiteral("keybook from a friend without a device key"));
  const PeerKeybook book = verifyKeybook({.keybook = inner.keybook,
                                          .peer_sid = contact.sid,
                                          .peer_dk = *contact.peerDkPub,
                                          .sid = account.sid(),
                                          .now = engine_.nowSeconds()});
  // Sequence numbers must rise but may leave gaps. With 7 held, a book with 7 or 6 is refused,
  // while 9 is taken although 8 never came, and 8 is refused from then on.
  if (book.seq <= contact.peerKeybookSeq) {
    return ignoreItem(QStringLiteral("keybook seq %1 <= %2").arg(book.seq).arg(contact.peerKeybookSeq));
  }
  contact.peerKeybookSeq = book.seq;
  contact.keybookRequestedAt = 0;
  contact.peerBooks.append({.seq = book.seq, .expires = book.expires, .pubs = book.pubs, .next = 0});
  // Keeps the friend's books in ascending order of seq.
  std::ranges::stable_sort(contact.peerBooks, {}, &models::PeerKeybook::seq);
  contact.markChanged();
  relayLog(QStringLiteral("  keybook ok seq=%1 mk=%2 books=%3")
               .arg(book.seq)
               .arg(book.pubs.size())
               .arg(contact.peerBooks.size()));
  return true;
}

// Replaces the friend's FK after verifying it with the stored device key, and keeps the one before
// it.
bool FriendDispatch::acceptFkUpdate(Friend& contact, const SubAccount& account, const Inbound& inner) {
  if (!contact.peerDkPub) throw StateError(QStringLiteral("fk_update from a friend without a device key"));
  const PeerFk fk = verifyFk({.fk = inner.payload,
                              .peer_sid = contact.sid,
                              .peer_dk = *contact.peerDkPub,
                              .sid = account.sid(),
                              .now = engine_.nowSeconds()});
  // With a key created at 1000 in place, one created at 999 is stale, and so is the same public
  // key at whatever time. A different key created at 1000 is still accepted.
  if (fk.created < contact.peerFkCreated || contact.peerFkPub == fk.pub) {
    return ignoreItem(QStringLiteral("stale fk_update"));
  }
  // The current key has to move to the previous slot before it is overwritten. There is one such
  // slot, so the key that was in it is dropped.
  contact.peerFkPrev = contact.peerFkPub;
  contact.peerFkPrevExpires = contact.peerFkExpires;
  contact.peerFkPub = fk.pub;
  contact.peerFkCreated = fk.created;
  contact.peerFkExpires = fk.expires;
  contact.markChanged();
  relayLog(QStringLiteral("  fk_update ok"));
  return true;
}

// Refusals return early with false; the co_return true at the end is reached once the state has
// taken the item.
QCoro::Task<bool> FriendDispatch::deliverChat(AccountPtr account, FriendPtr contact, Inbound inner) {
  const QString& kind = inner.op;
  if (kind == u"media" && !inner.media) co_return ignoreItem(QStringLiteral("media without body"));
  if (account->isBlocked(contact->sid)) co_return ignoreItem(QStringLiteral("message from a blocked contact"));
  const bool targeted = kind == u"recall" || kind == u"edit" || kind == u"pin" || kind == u"reaction";
  // Tested before the state is touched. An empty target passes this line; recall, edit and pin
  // look for that in their own branches.
  if (targeted && !inner.target_id.isEmpty() && !isMessageId(inner.target_id)) {
    co_return ignoreItem(QStringLiteral("target is not a message id"));
  }
  if (kind == u"recall") {
    if (inner.target_id.isEmpty()) co_return ignoreItem(QStringLiteral("recall without target"));
    co_await engine_.state.receiveRecall(account, contact, inner.target_id, inner.ts);
  } else if (kind == u"edit") {
    if (inner.target_id.isEmpty() || inner.text.isEmpty()) {
      co_return ignoreItem(QStringLiteral("edit without target or text"));
    }
    models::EditMark mark{.text = inner.text, .ts = inner.ts, .op = inner.id};
    co_await engine_.state.receiveEdit(account, contact, inner.target_id, std::move(mark));
  } else if (kind == u"receipt") {
    // "burned" is the one receipt kind with an effect here; others are logged by name and refused.
    if (inner.receipt_kind != u"burned") co_return ignoreItem(QStringLiteral("receipt ") + inner.receipt_kind);
    // One bad id refuses the whole receipt, so it is never applied in part. An empty list passes.
    if (!std::ranges::all_of(inner.receipt_ids, isMessageId)) {
      co_return ignoreItem(QStringLiteral("receipt names something that is not a message id"));
    }
    co_await engine_.state.receiveBurned(account, contact, inner.receipt_ids);
  } else if (kind == u"pin") {
    if (inner.target_id.isEmpty()) co_return ignoreItem(QStringLiteral("pin without target"));
    // The pin came from the friend, so the mark names the friend's SID as the one who set it.
    models::PinMark mark{.on = inner.pinned, .ts = inner.ts, .op = inner.id, .by = contact->sid};
    co_await engine_.state.receivePin(account, contact, inner.target_id, std::move(mark));
  } else if (kind == u"reaction") {
    if (!isAcceptedReaction(inner.emoji)) co_return ignoreItem(QStringLiteral("unknown reaction"));
    // The item says whether to remove, the mark says whether it is on, hence the negation.
    models::ReactionMark mark{.on = !inner.remove, .ts = inner.ts, .op = inner.id};
    co_await engine_.state.receiveReaction(account, contact, inner.target_id, inner.emoji, std::move(mark));
  } else if (kind == u"nudge") {
    co_await engine_.state.receiveNudge(account, contact, inner.id);
  } else if (kind == u"screenshot") {
    co_return ignoreItem(QStringLiteral("screenshot notices are no longer shown"));
  } else {
    // Of chatKinds, text, media and sealed are left here, and they become a stored message.
    const bool text = kind == u"text";
    const bool sealed = kind == u"sealed";
    models::Message::Fields fields;
    fields.id = inner.id;
    fields.out = false;
    fields.at = receivedTime(inner.ts);
    // Text, location, link, card and link authorisation are copied for kind text alone; if a media
    // or sealed item carries them, they are dropped.
    if (text) fields.text = inner.text;
    fields.media = inner.media;
    if (text) {
      fields.location = inner.location;
      fields.link = inner.link;
      fields.card = inner.card;
      fields.linkAuth = inner.link_auth;
    }
    fields.burnTtl = inner.burn_ttl;
    if (sealed) {
      fields.sealed = inner.sealed;
      // The hint is cut to 50 code points rather than UTF-16 units, so a surrogate pair is not
      // split.
      fields.pinHint = clipCodePoints(pinHint({.sealed = inner.sealed}), 50);
    }
    fields.notice = inner.notice_id;
    fields.reply = inner.reply_to;
    models::Message message(std::move(fields));
    co_await engine_.state.receiveMessage(account, contact, std::move(message), inner.pinned);
  }
  co_return true;
}

// Runs the handler directly, without a coroutine. The block list is asked first, so a blocked
// contact's signal does not reach a handler.
bool FriendDispatch::deliverCall(AccountPtr account, FriendPtr contact, const Inbound& inner) {
  if (account->isBlocked(contact->sid)) return ignoreItem(QStringLiteral("call signal from a blocked contact"));
  const bool room = roomCallKinds.contains(inner.op);
  // Looks at the handler that the kind needs: a room signal is refused without roomSignal even if
  // callSignal is set, and the other way round.
  if (room ? !engine_.handlers.roomSignal : !engine_.handlers.callSignal) {
    return ignoreItem(QStringLiteral("no call handler"));
  }
  try {
    if (room) {
      engine_.handlers.roomSignal(account, contact, inner.op, inner.payload, inner.ts);
    } else {
      engine_.handlers.callSignal(account, contact, inner);
    }
  } catch (const std::exception& failure) {
    // A handler that throws a std::exception is logged and the signal still counts as handled, so
    // the caller gets true.
    relayLog(QStringLiteral("  call signal handler failed: ") + logErr(failure));
  }
  return true;
}

QCoro::Task<bool> FriendDispatch::deliverMoment(AccountPtr account, FriendPtr contact, Inbound inner) {
  if (account->isBlocked(contact->sid)) co_return ignoreItem(QStringLiteral("moment from a blocked contact"));
  // Without a handler a moment is refused, whereas deliverFeed below answers true in that case.
  // With a handler, its own answer is passed on.
  if (!engine_.handlers.moment) co_return ignoreItem(QStringLiteral("no moment handler"));
  co_return co_await engine_.handlers.moment(account, contact, inner);
}

QCoro::Task<bool> FriendDispatch::deliverFeed(AccountPtr account, FriendPtr contact, Inbound inner) {
  if (account->isBlocked(contact->sid)) co_return ignoreItem(QStringLiteral("feed from blocked"));
  const auto& handler = inner.op == u"feed_req" ? engine_.handlers.feedRequest : engine_.handlers.feed;
  // No handler counts as handled: nothing is logged and the caller gets true.
  if (!handler) co_return true;
  co_return co_await handler(account, contact, inner);
}

}  // namespace velaro::app::messaging
