/*
 * Works in two directions: like, comment, uncomment and remove send first and then change the
 * account, while onAction and onDelete apply what a friend sent. The incoming side and hide change
 * memory first and give the save an undo step built from copies taken beforehand. Other code can
 * run at each co_await, so a Moment pointer is looked up again by id and author afterwards. The
 * reading methods filter by connected friends when called, so notices and comments of a lost
 * friend stay stored but unseen.
 */
#include <algorithm>
#include <exception>
#include <numeric>

#include "l10n/localisation.h"
#include "models/graphemes.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "runtime/uuid_v7.h"
#include "services/moments/limited_pool.h"
#include "services/moments/moment_service.h"
#include "services/moments/save_or_undo.h"

// Likes, comments, deletes and hiding, and the notices they leave. Every
// interaction goes between the author and one viewer; the local state
// changes only after the send went through.
namespace velaro::app::moments {
namespace {

using models::Moment;
using models::MomentComment;
using models::MomentNotice;

constexpr qsizetype kDeleteWidth = 4;

StateError interactionRefusal(const QString& key) { return StateError(t(key)); }

QSet<QString> visibleFriendSids(const models::SubAccount& account) {
  QSet<QString> sids;
  for (const FriendPtr& contact : account.connectedFriends()) sids.insert(contact->sid);
  return sids;
}

// The id alone is not enough: moments of different authors are told apart by the pair.
bool noticeOfMoment(const MomentNotice& notice, const Moment& moment) {
  return notice.momentId == moment.id && notice.momentAuthor == moment.author;
}

void removeMomentNotices(models::SubAccount& account, const Moment& moment) {
  account.notices.removeIf([&moment](const MomentNotice& notice) { return noticeOfMoment(notice, moment); });
}

// Keeps the newest notices, each in its stored place.
void capMomentNotices(models::SubAccount& account) {
  const qsizetype excess = account.notices.size() - MomentService::kMaxNotices;
  if (excess <= 0) return;
  QList<qsizetype> order(account.notices.size());
  std::iota(order.begin(), order.end(), 0);
  // With a limit of 2 and times 5, 1, 9, 3 the order is 1, 3, 0, 2; indexes 1 and 3 are dropped,
  // leaving 5 and 9. Among equal times the earlier stored goes first.
  std::ranges::stable_sort(order, [&account](qsizetype a, qsizetype b) {
    return account.notices[a].at < account.notices[b].at;
  });
  QList<qsizetype> dropped(order.begin(), order.begin() + excess);
  // Highest index first, so that a removal does not shift the ones still to come.
  std::ranges::sort(dropped, std::greater<>());
  for (const qsizetype index : dropped) account.notices.removeAt(index);
}

// The own moment visible to the sender, else the sender's own moment that is not gone.
Moment* actionTarget(models::SubAccount& account, const QString& sender, const QString& id) {
  for (Moment& moment : account.moments) {
    if (moment.id == id && moment.outgoing && moment.visibleTo(sender)) return &moment;
  }
  // A friend reaches only a moment shown to it or one it wrote; a third person's moment with this
  // id gives nullptr. The pointer leads into account.moments and holds only until that list
  // changes.
  for (Moment& moment : account.moments) {
    if (moment.id == id && !moment.outgoing && moment.author == sender && !moment.gone) return &moment;
  }
  return nullptr;
}

}  // namespace

std::optional<QString> MomentService::blocker(const models::Friend& contact) {
  if (!contact.peerFkPub || !contact.myFk) return t(QStringLiteral("对方的密钥还没到"));
  return std::nullopt;
}

void MomentService::checkAlive(const models::SubAccount& account, const Moment& moment) const {
  if (!alive(account, moment)) throw interactionRefusal(QStringLiteral("这条朋友圈已删除"));
}

// Throws before anything is sent if the network or the moment is missing, which lets callers leave
// their local changes until after it. Passing nullopt skips the check on the moment.
QCoro::Task<void> MomentService::send(AccountPtr account, FriendPtr contact, QByteArray payload,
                                      std::optional<Moment> moment) {
  co_await ports_->requireNetwork();
  // It may have gone while the network was asked.
  if (moment) checkAlive(*account, *moment);
  QCoro::Task<void> sending = ports_->sendSystem(account, contact, QStringLiteral("moment"), payload);
  co_await std::move(sending);
}

QCoro::Task<void> MomentService::like(AccountPtr account, Moment moment, bool on) {
  if (moment.outgoing) throw StateError(QStringLiteral("own moment"));
  checkAlive(*account, moment);
  FriendPtr author = currentFriend(*account, moment.author);
  if (!author) throw interactionRefusal(QStringLiteral("对方已不是好友"));
  const Moment* stored = findMoment(*account, moment.id, moment.author);
  const models::MomentLike* own = stored->likes.find(account->sid());
  // No record counts as not liked, so an unlike without an earlier like sends nothing, and neither
  // does a second like.
  if ((own && own->on) == on) co_return;
  // Strictly after the last own action, so the author never takes it for a stale one.
  const std::int64_t ts = std::max<std::int64_t>(clock_.nowMs(), own ? own->ts + 1 : 0);
  const QByteArray payload = models::encodeMomentAction(moment.id, on ? QStringLiteral("like") : QStringLiteral("unlike"), ts);
  co_await send(account, author, payload, moment);
  // The list may have changed during the send. If the moment went meanwhile, the like was sent but
  // is recorded nowhere.
  Moment* liked = findMoment(*account, moment.id, moment.author);
  if (!liked) co_return;
  // The stored ts is the one sent, as the next action is numbered from it: after 1000, with the
  // clock back at 990, that one gets 1001.
  liked->likes.insertOrAssign(account->sid(), models::MomentLike{.on = on, .ts = ts});
  co_await saveQuietly(account);
  ports_->notify();
}

QCoro::Task<MomentComment> MomentService::comment(AccountPtr account, Moment moment, QString text,
                                                  std::optional<QString> peer, std::optional<QString> re) {
  checkAlive(*account, moment);
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) throw interactionRefusal(QStringLiteral("内容不能为空"));
  // Both cuts have the same size only when the text fits. With a limit of 3, "abcd" gives 4
  // against 3 and is refused, "abc" gives 3 twice. Counting graphemes makes an emoji of several
  // code units count once.
  if (models::firstGraphemes(trimmed, kMaxComment + 1).size() != models::firstGraphemes(trimmed, kMaxComment).size())
    throw StateError(t(QStringLiteral("文字不能超过 {p0} 字"), {{QStringLiteral("p0"), QString::number(kMaxComment)}}));
  QString target;
  // On a received moment the thread runs between its author and this account, so peer may be left
  // out or be the own SID. On an own moment the author must name the viewer whose thread it is.
  if (!moment.outgoing) {
    if (peer && *peer != account->sid()) throw StateError(QStringLiteral("only the author picks a peer"));
    peer = account->sid();
    target = moment.author;
  } else {
    if (!peer || !moment.visibleTo(*peer)) throw interactionRefusal(QStringLiteral("对方不在这条朋友圈的可见范围"));
    target = *peer;
  }
  FriendPtr contact = currentFriend(*account, target);
  if (!contact) throw interactionRefusal(QStringLiteral("对方已不是好友"));
  // One instant serves the id, the payload and the stored comment, so both sides start from the
  // same time.
  const models::Time at = now();
  const QString cid = uuidV7(models::unixMilliseconds(at));
  const QByteArray payload = models::encodeMomentAction(moment.id, QStringLiteral("comment"), models::unixMilliseconds(at),
                                                        {.cid = cid, .text = trimmed, .re = re});
  co_await send(account, contact, payload, moment);
  const MomentComment added{.cid = cid, .from = account->sid(), .peer = *peer, .text = trimmed, .at = at, .re = re};
  // The comment is returned even if the moment vanished during the send, since the friend was
  // already sent it.
  if (Moment* commented = findMoment(*account, moment.id, moment.author)) {
    commented->comments.append(added);
    co_await saveQuietly(account);
    ports_->notify();
  }
  co_return added;
}

QCoro::Task<void> MomentService::uncomment(AccountPtr account, Moment moment, MomentComment comment) {
  if (comment.from != account->sid()) throw StateError(QStringLiteral("not own comment"));
  // The withdrawal takes the way the comment took: to the thread's viewer for an own moment,
  // otherwise to the author.
  FriendPtr contact = currentFriend(*account, moment.outgoing ? comment.peer : moment.author);
  if (!contact) throw interactionRefusal(QStringLiteral("对方已不是好友"));
  const QByteArray payload =
      models::encodeMomentAction(moment.id, QStringLiteral("uncomment"), clock_.nowMs(), {.cid = comment.cid});
  // Without the moment: a withdrawal works on a moment hidden or gone.
  co_await send(account, contact, payload, std::nullopt);
  if (Moment* stored = findMoment(*account, moment.id, moment.author)) {
    stored->comments.removeIf([&comment](const MomentComment& listed) { return listed.cid == comment.cid; });
    // The cid is kept because onAction checks this set and will not add a comment listed in it.
    stored->removed.insert(comment.cid);
    co_await saveQuietly(account);
    ports_->notify();
  }
}

QCoro::Task<void> MomentService::remove(AccountPtr account, Moment shown) {
  if (!shown.outgoing) throw StateError(QStringLiteral("not own moment"));
  const Moment* stored = findMoment(*account, shown.id, shown.author);
  if (!stored) co_return;
  // Works from a copy of the stored record: the caller's may be outdated, and the pointer may not
  // survive the awaits below.
  const Moment moment = *stored;
  const QByteArray payload = models::encodeMomentDelete(moment.id);
  QList<FriendPtr> targets;
  for (const QString& sid : moment.viewers) {
    if (moment.unsent.contains(sid)) continue;  // never got the key
    if (FriendPtr contact = currentFriend(*account, sid)) targets.append(contact);
  }
  // If a send fails, the failure leaves this method with the moment still stored, so remove can be
  // called again. Friends already told then get the delete twice, and onDelete ignores one for a
  // moment it no longer has.
  QCoro::Task<void> telling = runLimited(targets.size(), kDeleteWidth, [this, account, targets, payload](qsizetype i) {
    return ports_->sendSystem(account, targets[i], QStringLiteral("moment"), payload);
  });
  co_await std::move(telling);
  // The moment's content is a blob of its own beside those of its media, so both kinds are
  // collected.
  QList<QString> blobs{moment.pointer.url};
  for (const MediaInfo& item : moment.media) blobs.append(item.url);
  for (const QString& url : blobs) {
    QCoro::Task<void> deleting = ports_->deleteBlob(account, url);
    co_await std::move(deleting);
  }
  // The record goes only after the sends and blob deletions, because it holds the viewers and urls
  // a repeated attempt needs.
  account->moments.removeIf([&moment](const Moment& listed) { return listed.id == moment.id && listed.outgoing; });
  removeMomentNotices(*account, moment);
  co_await saveQuietly(account);
  ports_->notify();
  co_await deleteCachedMedia(account, moment.media);
}

// Purely local: nothing is sent, and the author is not told.
QCoro::Task<void> MomentService::hide(AccountPtr account, Moment moment) {
  if (moment.outgoing) throw StateError(QStringLiteral("own moment, delete it instead"));
  Moment* stored = findMoment(*account, moment.id, moment.author);
  if (!stored) co_return;
  // The copy serves the undo and also keeps the media list, which is cleared below but needed for
  // the cache at the end.
  const Moment before = *stored;
  const QList<MomentNotice> notices = account->notices;
  // The record stays, gone, so that its key coming again brings nothing back.
  stored->gone = true;
  stored->text.clear();
  stored->media.clear();
  stored->mediaPending = false;
  stored->likes.clear();
  stored->comments.clear();
  stored->removed.clear();
  removeMomentNotices(*account, before);
  co_await saveOrUndo(save(account), [&account, &before, &notices] {
    // Looked up again because the list may have moved while the save was running.
    if (Moment* restored = findMoment(*account, before.id, before.author)) *restored = before;
    account->notices = notices;
  });
  ports_->notify();
  co_await deleteCachedMedia(account, before.media);
}

// An ignored, stale or repeated action returns true as well; no path returns false.
QCoro::Task<bool> MomentService::onAction(AccountPtr account, FriendPtr contact, models::MomentAction action) {
  if (!currentFriend(*account, contact->sid)) {
    relayLog(QStringLiteral("  ignored: moment action from a disconnected contact"));
    co_return true;
  }
  Moment* moment = actionTarget(*account, contact->sid, action.id);
  if (!moment) {
    relayLog(QStringLiteral("  ignored: moment action for an unknown moment"));
    co_return true;
  }
  // The viewer's side of the thread, whichever end this device is: the sender on an own moment,
  // this account on a received one.
  const QString peer = moment->outgoing ? contact->sid : account->sid();
  const Moment before = *moment;
  const QList<MomentNotice> notices = account->notices;
  // Capped at the local clock, so a sender whose clock runs ahead cannot pin its comment or notice
  // to the future: 2000 sent at local 1500 becomes 1500.
  const models::Time at = models::timeFromMilliseconds(std::min<std::int64_t>(action.ts, clock_.nowMs()));
  // Without a cid it drops all notices of that kind from this sender on this moment, with one only
  // that comment's.
  const auto dropNotices = [&](const QString& kind, const std::optional<QString>& cid) {
    account->notices.removeIf([&](const MomentNotice& notice) {
      return noticeOfMoment(notice, *moment) && notice.from == contact->sid && notice.kind == kind &&
             (!cid || notice.cid == cid);
    });
  };
  const auto addNotice = [&](const QString& kind, const std::optional<QString>& cid, const QString& text) {
    account->notices.append({.momentId = moment->id, .momentAuthor = moment->author, .from = contact->sid,
                             .kind = kind, .cid = cid, .text = text, .at = at, .unread = true});
  };
  if (action.op == u"like" || action.op == u"unlike") {
    // Likes from others are kept on own moments only; on a received one the action changes
    // nothing.
    if (!moment->outgoing) co_return true;
    // Order is decided by the sender's ts, not by arrival: with 1000 stored, 1000 and 999 are
    // dropped and 1001 is applied.
    const models::MomentLike* previous = moment->likes.find(contact->sid);
    if (previous && previous->ts >= action.ts) co_return true;  // stale or repeated
    const bool on = action.op == u"like";
    const bool wasOn = previous && previous->on;
    // The raw ts is stored, not the capped time. A capped 1500 would let a repeat of the same
    // action with 2000 pass as new.
    moment->likes.insertOrAssign(contact->sid, models::MomentLike{.on = on, .ts = action.ts});
    // An unlike takes its notice back, and a like after it leaves a single fresh one. A newer like
    // on top of a like only moves the ts, without a second notice.
    if (!on) {
      dropNotices(QStringLiteral("like"), std::nullopt);
    } else if (!wasOn) {
      dropNotices(QStringLiteral("like"), std::nullopt);
      addNotice(QStringLiteral("like"), std::nullopt, {});
    }
  } else if (action.op == u"comment") {
    // A cid in removed was withdrawn earlier, perhaps before the comment itself arrived; either
    // way a known cid is not added again.
    const bool known = moment->removed.contains(*action.cid) ||
                       std::ranges::any_of(moment->comments, [&action](const MomentComment& listed) {
                         return listed.cid == *action.cid;
                       });
    if (known) co_return true;
    moment->comments.append(
        {.cid = *action.cid, .from = contact->sid, .peer = peer, .text = action.text, .at = at, .re = action.re});
    addNotice(QStringLiteral("comment"), action.cid, action.text);
  } else if (action.op == u"uncomment") {
    const bool wasRemoved = moment->removed.contains(*action.cid);
    // Only a comment the sender wrote itself is taken out.
    const qsizetype comments = moment->comments.removeIf([&](const MomentComment& listed) {
      return listed.cid == *action.cid && listed.from == contact->sid;
    });
    // Recorded even when no such comment is here, so that one arriving after its withdrawal stays
    // out.
    moment->removed.insert(*action.cid);
    const qsizetype noticeCount = account->notices.size();
    dropNotices(QStringLiteral("comment"), action.cid);
    // A repeated withdrawal that changed nothing skips the save and the notification. A first one
    // for an unknown cid still saves, as removed has grown.
    if (wasRemoved && comments == 0 && noticeCount == account->notices.size()) co_return true;
  } else {
    co_return true;
  }
  capMomentNotices(*account);
  // Copied out because the undo may run after the list has changed, when the moment pointer is no
  // longer good.
  const QString momentId = moment->id;
  const QString author = moment->author;
  co_await persistOrUndo(save(account), [&] {
    if (Moment* restored = findMoment(*account, momentId, author)) {
      // Only the fields this method changes are put back, leaving the rest of the record as it is
      // by then.
      restored->likes = before.likes;
      restored->comments = before.comments;
      restored->removed = before.removed;
    }
    account->notices = notices;
  });
  ports_->notify();
  co_return true;
}

QCoro::Task<bool> MomentService::onDelete(AccountPtr account, FriendPtr contact, QString momentId) {
  // Matches only received moments written by the sender, so a friend cannot delete an own moment
  // or another friend's.
  const qsizetype position = [&] {
    for (qsizetype i = 0; i < account->moments.size(); ++i) {
      const Moment& listed = account->moments[i];
      if (listed.id == momentId && !listed.outgoing && listed.author == contact->sid) return i;
    }
    return qsizetype(-1);
  }();
  if (position < 0) co_return true;
  const Moment moment = account->moments[position];
  // The moment is taken as counted in unseen while it is neither fetched nor gone. The check above
  // zero keeps the counter from turning negative, and the flag lets the undo add back exactly what
  // was taken.
  const bool countedUnseen = !moment.fetched && !moment.gone && account->unseen > 0;
  const QList<MomentNotice> notices = account->notices;
  account->moments.removeAt(position);
  if (countedUnseen) --account->unseen;
  removeMomentNotices(*account, moment);
  co_await persistOrUndo(save(account), [&] {
    // The list may have shrunk during the save: position 5 in a list of 3 becomes 3, its end.
    account->moments.insert(std::min(position, account->moments.size()), moment);
    if (countedUnseen) ++account->unseen;
    account->notices = notices;
  });
  ports_->notify();
  co_await deleteCachedMedia(account, moment.media);
  co_return true;
}

QList<MomentComment> MomentService::comments(const models::SubAccount& account, const Moment& moment) {
  const QSet<QString> visible = visibleFriendSids(account);
  QList<MomentComment> shown;
  for (const MomentComment& listed : moment.comments) {
    // A viewer sees its own thread only; the author sees the threads of friends still connected.
    if (listed.peer == account.sid() || (moment.outgoing && visible.contains(listed.peer))) shown.append(listed);
  }
  std::ranges::stable_sort(shown, [](const MomentComment& a, const MomentComment& b) { return a.at < b.at; });
  return shown;
}

QList<QString> MomentService::likers(const models::SubAccount& account, const Moment& moment) {
  const QSet<QString> visible = visibleFriendSids(account);
  QList<std::pair<std::int64_t, QString>> on;
  for (const auto& [sid, entry] : moment.likes) {
    // The own SID is tested separately because the set holds friends only. A withdrawn like stays
    // in the map with on false and is skipped.
    if (entry.on && (sid == account.sid() || visible.contains(sid))) on.append({entry.ts, sid});
  }
  std::ranges::stable_sort(on, [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<QString> sids;
  for (const auto& [ts, sid] : on) sids.append(sid);
  return sids;
}

QList<MomentNotice> MomentService::notices(const models::SubAccount& account) {
  const QSet<QString> visible = visibleFriendSids(account);
  QList<MomentNotice> shown;
  for (const MomentNotice& notice : account.notices) {
    if (!visible.contains(notice.from)) continue;
    // A notice shows only while its moment is stored and not gone.
    const bool present = std::ranges::any_of(account.moments, [&notice](const Moment& moment) {
      return noticeOfMoment(notice, moment) && !moment.gone;
    });
    if (present) shown.prepend(notice);  // later stored first among equal times
  }
  // Stored times 5, 5, 7 were prepended to 7, second 5, first 5, and the stable sort keeps that
  // order within equal times.
  std::ranges::stable_sort(shown, [](const MomentNotice& a, const MomentNotice& b) { return a.at > b.at; });
  return shown;
}

qsizetype MomentService::unreadNotices(const models::SubAccount& account) {
  // Counts the filtered list, so a notice that cannot be shown does not raise the badge.
  return std::ranges::count_if(notices(account), [](const MomentNotice& notice) { return notice.unread; });
}

qsizetype MomentService::badge(const models::SubAccount& account) { return account.unseen + unreadNotices(account); }

void MomentService::markNoticesRead(AccountPtr account) {
  // With nothing unread there is neither a save nor a notification.
  if (std::ranges::none_of(account->notices, [](const MomentNotice& notice) { return notice.unread; })) return;
  // Clears the filtered-out notices too, so a friend who reconnects does not bring old ones back
  // as unread.
  for (MomentNotice& notice : account->notices) notice.unread = false;
  // The method is no coroutine and cannot wait, so the save runs on after it returns.
  startDetached(saveQuietly(account), QStringLiteral("save moments"));
  ports_->notify();
}

std::optional<Moment> MomentService::momentOf(const models::SubAccount& account, const MomentNotice& notice) {
  for (const Moment& moment : account.moments) {
    // A gone moment is returned too; the caller gets a copy, or nullopt if none matches.
    if (noticeOfMoment(notice, moment)) return moment;
  }
  return std::nullopt;
}

}  // namespace velaro::app::moments
