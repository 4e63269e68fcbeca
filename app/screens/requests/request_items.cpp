/*
 * Turns an account's received and pending sent requests into one uniform list of items.
 * requestItems() looks up the friend behind each SID, lets received() or sent() settle name, text
 * and expiry, and sorts the result by time. The key made from an item is how a click finds it
 * again later.
 */
#include "screens/requests/request_items.h"

#include <algorithm>

#include "l10n/localisation.h"

namespace velaro::app {
namespace {

// Null when the SID belongs to no friend, which the two factories take as a cue to use the
// request's own name.
const models::Friend* friendOf(const models::SubAccount& account, const QString& sid) {
  for (const auto& contact : account.friends) {
    if (contact->sid == sid) return contact.get();
  }
  return nullptr;
}

}  // namespace

RequestItem RequestItem::received(const models::FriendRequest& request, const models::Friend* contact) {
  const QString unknown = t(QStringLiteral("未知用户"));
  // A contact we know goes by the name we gave it or it gave itself.
  return {.request = request,
          .sid = request.sid,
          .name = contact ? contact->displayName(request.displayName(unknown)) : request.displayName(unknown),
          .text = request.greeting,
          .time = request.at,
          .expired = false};
}

RequestItem RequestItem::sent(const models::PendingRequest& pending, const models::Friend* contact,
                              models::Time now) {
  const QString unknown = t(QStringLiteral("未知用户"));
  // A peer name that is present but empty counts as missing, so the row does not end up blank.
  const bool named = pending.peerName && !pending.peerName->isEmpty();
  const QString username = named ? *pending.peerName : unknown;
  QString name = contact ? contact->displayName(username) : username;
  return {.request = std::nullopt,
          .sid = pending.peerSid,
          .name = std::move(name),
          .text = pending.note.isEmpty() ? pending.greeting : pending.note,
          .time = pending.sentAt,
          .expired = pending.expiredAt(models::unixSeconds(now))};
}

// The prefix keeps both directions apart for one SID: SID "A" gives "sent/A", and a received
// request with id "7" gives "received/A/7". Without an id the received key ends in the slash.
QString RequestItem::key() const {
  if (!request) return QStringLiteral("sent/") + sid;
  return QStringLiteral("received/") + sid + u'/' + request->reqId.value_or(QString());
}

QList<RequestItem> requestItems(const models::SubAccount& account, models::Time now) {
  QList<RequestItem> items;
  for (const models::FriendRequest& request : account.requests) items.append(RequestItem::received(request, friendOf(account, request.sid)));
  for (const auto& [sid, pending] : account.pending) {
    if (!pending.renew) items.append(RequestItem::sent(pending, friendOf(account, sid), now));
  }
  // Stable, so that rows of the same second keep their place between rebuilds.
  std::ranges::stable_sort(items, [](const RequestItem& one, const RequestItem& other) { return one.time > other.time; });
  return items;
}

QString sentRequestNotice(const RequestItem& item) {
  return item.expired ? t(QStringLiteral("好友请求已过期，对方 7 天没有回复"))
                      : t(QStringLiteral("已发送好友请求，等待对方同意"));
}

}  // namespace velaro::app
