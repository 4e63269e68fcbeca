/*
 * sendBroadcast has newMultiSend turn its content into a stored job with one target per recipient.
 * runMultiSend then marks the job running and appends it to multiSendChain_, and deliverPending
 * walks the targets, handing each to multiSendOne. Progress is kept in each target's status, so a
 * later run takes up what is still pending, and a retry first reopens failed targets.
 * multiSendRunning_ tells a new run whether others are ahead of it. deleteMultiSend and
 * deleteBroadcast refuse while a job concerned is running; the copies in the conversations are
 * found by the notice id they carry.
 */
#include <algorithm>

#include "invites/contact_card.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "places/location_links.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/messenger.h"
#include "runtime/uuid_v7.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"
#include "state/conversations/message_lookup.h"

// Broadcasts and multi-sends: one ordinary 1:1 message to each recipient in
// turn, all tagged with the broadcast's id. Jobs run one at a time across
// all sub-accounts and are found again by id after every wait, since the
// list that holds them may change meanwhile.
namespace velaro::app {
namespace {

using models::MultiSendStatus;

// Looks among connectedFriends() only, whereas sendBroadcast looks through all of friends. A sid
// found there but not here still ends as a failed target.
FriendPtr broadcastFriend(const models::SubAccount& account, const QString& sid) {
  for (const FriendPtr& contact : account.connectedFriends()) {
    if (contact->sid == sid) return contact;
  }
  return nullptr;
}

// Writes all three result fields at once, so an omitted error or msg wipes the stored one; a
// caller that wants the chosen id to survive has to pass it again. A job or index that no longer
// exists is ignored, which lets callers use this straight after a wait.
void setTarget(models::SubAccount& account, const QString& jobId, qsizetype index, MultiSendStatus status,
               QString error = {}, QString msg = {}) {
  models::MultiSend* job = findMultiSend(account, jobId);
  if (!job || index >= job->targets.size()) return;
  models::MultiSendTarget& target = job->targets[index];
  target.status = status;
  target.error = std::move(error);
  target.msg = std::move(msg);
}

// The job's message to one friend, under the id given (none: a new one); the engine's id.
QCoro::Task<QString> sendCopy(messaging::SendPath& path, AccountPtr account, FriendPtr contact,
                              models::MultiSend content, std::optional<LinkAuthInfo> authorisation, QString noticeId,
                              std::int64_t sentMs, QString id) {
  // Media takes a path of its own: the text, card, link, location and given id are not passed on,
  // so the id to log is the one the engine returns.
  if (content.media) {
    messaging::MediaSend send{.media = *content.media, .tsMs = sentMs, .noticeId = noticeId, .pin = content.pin};
    QCoro::Task<QString> sending = path.sendMedia(std::move(account), std::move(contact), std::move(send));
    co_return co_await std::move(sending);
  }
  messaging::TextSend send{.id = id.isEmpty() ? std::nullopt : std::optional(id),
                           .text = content.text,
                           .card = content.card,
                           .link = content.link,
                           .linkAuth = std::move(authorisation),
                           .location = content.loc,
                           .noticeId = noticeId,
                           .pin = content.pin,
                           .tsMs = sentMs};
  QCoro::Task<QString> sending = path.sendText(std::move(account), std::move(contact), std::move(send));
  co_return co_await std::move(sending);
}

}  // namespace

// Builds the record without storing it; sendBroadcast puts it into the account. QList::first(n)
// needs n to be within the list, hence the min, which also caps the recipients: 3 friends under a
// larger cap are all taken, and friends beyond the cap are left out.
models::Broadcast AppState::newBroadcast(const QList<FriendPtr>& friends) const {
  models::Broadcast broadcast{.id = app::uuidV7(clock_.nowMs()), .at = timeNow(), .sids = {}, .readAt = timeNow()};
  for (const FriendPtr& contact : friends.first(std::min(friends.size(), kMultiSendRecipients)))
    broadcast.sids.append(contact->sid);
  return broadcast;
}

QCoro::Task<void> AppState::sendBroadcast(AccountPtr account, models::Broadcast broadcast, MultiSendContent content) {
  // A broadcast can be sent to again, so it is added only when its id is not held yet; a second
  // send just adds another job under the same id.
  if (!std::ranges::any_of(account->broadcasts, [&](const auto& held) { return held.id == broadcast.id; }))
    account->broadcasts.prepend(broadcast);
  QList<FriendPtr> recipients;
  for (const QString& sid : broadcast.sids) {
    const auto known = std::ranges::find(account->friends, sid, &models::Friend::sid);
    // One who is no longer a friend fails as such when the run reaches them.
    recipients.append(known != account->friends.end() ? *known : std::make_shared<models::Friend>(sid));
  }
  const models::MultiSend job = newMultiSend(account, recipients, broadcast.id, std::move(content));
  // The read mark moves up to the new job's time. It has to be written to the stored entry, since
  // the parameter is a separate copy.
  for (models::Broadcast& held : account->broadcasts) {
    if (held.id == broadcast.id) held.readAt = job.at;
  }
  co_await runMultiSend(account, job.id);
}

// Settles which content wins before the job is stored. A location or media switches the link off,
// and the link's authorisation is then not taken over. The text is the card's fallback, else the
// location's URL, else the caller's own. With both a card and a location, for example, both are
// kept but the text comes from the card. The caller gets a copy, so later changes must go to the
// stored job, found by its id.
models::MultiSend AppState::newMultiSend(const AccountPtr& account, const QList<FriendPtr>& recipients,
                                         const QString& broadcastId, MultiSendContent content) {
  models::MultiSend job;
  if (content.location) job.loc = clipLocation(*content.location);
  job.media = std::move(content.media);
  job.card = std::move(content.card);
  job.link = content.link && !job.loc && !job.media;
  if (job.link) job.linkAuth = std::move(content.linkAuth);
  if (job.card) {
    job.text = invites::cardFallbackText(*job.card);
  } else if (job.loc) {
    job.text = locationFallbackUrl(*job.loc, periphery_->locationSettings());
  } else {
    job.text = std::move(content.text);
  }
  job.pin = content.pin;
  // A text's id for each friend is chosen now and saved with the job, so that
  // a post cut off by a crash goes again under the same id.
  for (const FriendPtr& contact : recipients.first(std::min(recipients.size(), kMultiSendRecipients)))
    job.targets.append(models::MultiSendTarget{.sid = contact->sid,
                                               .msg = job.media ? QString() : app::uuidV7(clock_.nowMs())});
  job.id = app::uuidV7(clock_.nowMs());
  job.broadcast = broadcastId;
  job.at = timeNow();
  account->multiSends.prepend(job);
  capMultiSends(account->multiSends, broadcastId);
  notifyListeners();
  return job;
}

QCoro::Task<void> AppState::runMultiSend(AccountPtr account, QString multiSendId) {
  models::MultiSend* job = findMultiSend(*account, multiSendId);
  // The running flag is set before the first wait, so a second call for the same job, such as a
  // retry pressed twice, returns here instead of sending everything again.
  if (!job || job->running) co_return;
  job->running = true;
  notifyListeners();
  // On disk before its first request: a crash leaves it shown as failed, with its retry.
  co_await logTypeOnFailure(flush(), QStringLiteral("save multi-send failed: "));
  // This method has no co_await between reading the old tail and storing the new one, so two jobs
  // started together line up one behind the other instead of both following the same one. queued
  // is taken before the count goes up: the first job sees 0 and gets false, a second one started
  // meanwhile sees 1 and gets true.
  const Pending<> previous = multiSendChain_;
  const bool queued = multiSendRunning_ > 0;
  ++multiSendRunning_;
  QCoro::Task<void> run = runMultiSendAfter(previous, account, multiSendId, queued);
  const Pending<> mine = Pending<>::of(std::move(run));
  multiSendChain_ = mine;
  co_await mine.result();
}

// Waits for the run ahead, then delivers. A failure is held back until the running flag is cleared
// and the count lowered, and only then thrown on to whoever awaits the run. Without that, the job
// could be neither retried nor deleted, and every later job would count as queued.
QCoro::Task<void> AppState::runMultiSendAfter(Pending<> previous, AccountPtr account, QString multiSendId,
                                               bool queued) {
  co_await previous.settled();
  QCoro::Task<void> delivering = deliverPending(account, multiSendId, queued);
  std::exception_ptr failure;
  try {
    co_await std::move(delivering);
  } catch (...) {
    failure = std::current_exception();
  }
  if (models::MultiSend* job = findMultiSend(*account, multiSendId)) job->running = false;
  --multiSendRunning_;
  notifyListeners();
  if (failure) std::rethrow_exception(failure);
}

// Sends the pending targets in order with a gap between them; a queued run also waits before its
// first, which keeps the gap from one job to the next. With targets sent, pending, pending and
// nothing ahead, index 0 is skipped, 1 goes at once and 2 goes after the gap. The loop ends when
// the job is gone or its targets are used up.
QCoro::Task<void> AppState::deliverPending(AccountPtr account, QString multiSendId, bool queued) {
  bool first = !queued;
  bool toned = false;
  for (qsizetype index = 0;; ++index) {
    const models::MultiSend* job = findMultiSend(*account, multiSendId);
    if (!job || index >= job->targets.size()) co_return;
    if (job->targets[index].status != MultiSendStatus::pending) continue;
    if (!first) co_await clock_.sleep(multiSendGap_());
    first = false;
    co_await multiSendOne(account, multiSendId, index);
    job = findMultiSend(*account, multiSendId);
    // One sound per run, at the first target that went out; a run in which all targets fail stays
    // silent.
    if (!toned && job && index < job->targets.size() && job->targets[index].status == MultiSendStatus::sent) {
      toned = true;
      sentDing(*account);
    }
    notifyListeners();
    // Saving after each target lets a restart know who has been served. A failed save is logged
    // and the run goes on.
    co_await logTypeOnFailure(flush(), QStringLiteral("save multi-send failed: "));
  }
}

// Takes one target through to sent or failed. The whole job is copied first because the pointer
// may not survive the waits below; results go back through setTarget, by job id and index.
QCoro::Task<void> AppState::multiSendOne(AccountPtr account, QString multiSendId, qsizetype index) {
  const models::MultiSend* job = findMultiSend(*account, multiSendId);
  if (!job || index >= job->targets.size()) co_return;
  const models::MultiSend content = *job;
  const QString notGone = QStringLiteral("对方已不是好友");
  const FriendPtr contact = broadcastFriend(*account, content.targets[index].sid);
  if (!contact) {
    setTarget(*account, multiSendId, index, MultiSendStatus::failed, notGone);
    co_return;
  }
  // Expiry is measured on the relay's clock, while clock_ stamps the messages. An expired
  // attachment fails here before any request is made.
  if (attachmentExpired(content.media, messenger_->relayClock().now())) {
    setTarget(*account, multiSendId, index, MultiSendStatus::failed, QStringLiteral("文件已过期，请重新发送"));
    co_return;
  }
  // Every copy of a job carries this notice id. For a broadcast it is the broadcast's own id, by
  // which deleteBroadcast later finds the messages; a plain multi-send uses its job id.
  const QString noticeId = content.broadcast.isEmpty() ? content.id : content.broadcast;
  // Only a rate limit leads to another round. Say attempt 1 is refused with a wait of 2000 ms: the
  // code sleeps, checks that the friend is still there, and makes attempt 2 with a new sentMs and,
  // where a link needs it, a new authorisation, but with the same chosen id. If the friend goes
  // during the sleep, the loop ends and the target fails below.
  for (int attempt = 1; friendAlive(*account, *contact); ++attempt) {
    const std::int64_t sentMs = clock_.nowMs();
    const QString chosen = content.targets[index].msg;
    // Media has no chosen id. The one made here then serves a demo contact, for whom nothing is
    // sent; for others the engine's returned id replaces it.
    QString id = chosen.isEmpty() ? app::uuidV7(sentMs) : chosen;
    std::optional<LinkAuthInfo> authorisation;
    if (content.link && content.linkAuth) {
      QCoro::Task<LinkAuthInfo> authorising = linkAuthFor(account, contact, *content.linkAuth, content.text, sentMs);
      authorisation = co_await std::move(authorising);
    }
    if (!contact->demo) {
      QCoro::Task<QString> sending =
          sendCopy(direct().send, account, contact, content, authorisation, noticeId, sentMs, chosen);
      Attempt<QString> sent = co_await attempted(std::move(sending));
      if (sent.failure) {
        if (const std::optional<std::int64_t> waitMs = rateLimitRetryMs(sent.failure, attempt)) {
          co_await clock_.sleep(*waitMs);
          continue;
        }
        // The id stays: a post that got no answer may have reached the relay.
        setTarget(*account, multiSendId, index, MultiSendStatus::failed, errorKey(sent.failure), chosen);
        co_return;
      }
      id = *sent.value;
    }
    // Reached once the message has gone out, or for a demo contact; a failed send leaves the
    // method earlier and stores no token.
    if (authorisation) saveRootToken(*account, content.linkAuth->root, content.linkAuth->life);
    // The friend may have been removed while the request was under way. The target still counts as
    // sent, but no conversation is opened for it and no message id is kept.
    if (!friendAlive(*account, *contact)) {
      setTarget(*account, multiSendId, index, MultiSendStatus::sent);
      co_return;
    }
    const ConversationPtr conversation = conversationWith(account, contact);
    if (findMessage(*conversation, id)) {
      // Delivered and logged before a crash cut the run short.
      setTarget(*account, multiSendId, index, MultiSendStatus::sent, {}, id);
      co_return;
    }
    const models::Message copy(models::Message::Fields{.id = id,
                                                       .out = true,
                                                       .at = timeNow(),
                                                       .text = content.text,
                                                       .media = content.media,
                                                       .notice = noticeId,
                                                       .location = content.loc,
                                                       .link = content.link,
                                                       .card = content.card});
    conversation->append(copy);
    if (content.pin) pinOnSend(*conversation, copy, sentMs, account->sid());
    bringToTop(*account, conversation);
    // Marked as sent before the log is written, since delivery does not depend on the local log.
    setTarget(*account, multiSendId, index, MultiSendStatus::sent, {}, id);
    co_await persistQuietly(account, conversation, copy);
    if (logRepairs_.needs(*conversation)) {
      // Kept until the log holds it, so that a kill before the log's repair
      // leaves it for the next start to show.
      UnsentText unlogged{.id = id, .friendSid = contact->sid, .copy = copy, .pin = content.pin, .sentMs = sentMs,
                          .delivered = true};
      QCoro::Task<void> keeping = keepUnsent(account, std::move(unlogged));
      co_await std::move(keeping);
    }
    co_return;
  }
  setTarget(*account, multiSendId, index, MultiSendStatus::failed, notGone);
}

// Uploads ahead of the job and returns the MediaInfo. A job holds one such value and multiSendOne
// reuses it for each target, so the bytes are not uploaded again per recipient here.
QCoro::Task<std::optional<MediaInfo>> AppState::uploadForMultiSend(AccountPtr account, QByteArray bytes, QString mime,
                                                                   QString name, std::int64_t durationMs) {
  UploadOptions upload{.durationMs = durationMs, .thumbnail = true};
  QCoro::Task<MediaInfo> uploading =
      uploadBlob(account, std::move(bytes), std::move(mime), std::move(name), std::move(upload));
  co_return co_await recorded(std::move(uploading), *this);
}

// A running or recalled job is left alone. The run takes every pending target, so even when a
// single sid is given, targets left pending by an interrupted run go out as well.
QCoro::Task<void> AppState::retryMultiSend(AccountPtr account, QString multiSendId, std::optional<QString> sid) {
  models::MultiSend* job = findMultiSend(*account, multiSendId);
  if (!job || job->running || job->recalled) co_return;
  reopenFailedTargets(*job, sid);
  co_await runMultiSend(account, multiSendId);
}

// Removes the job's record; the messages it already put into conversations stay. A running job is
// kept because its run still writes results to it.
void AppState::deleteMultiSend(const AccountPtr& account, const QString& multiSendId) {
  const models::MultiSend* job = findMultiSend(*account, multiSendId);
  if (!job || job->running) return;
  account->multiSends.removeIf([&](const models::MultiSend& held) { return held.id == multiSendId; });
  notifyListeners();
}

// nullopt means that nothing stands in the way. A demo contact needs no keys, since multiSendOne
// sends it nothing; any other needs both peerFkPub and myFk, and until then the caller gets a text
// to show.
std::optional<QString> AppState::multiSendBlocker(const models::Friend& contact) {
  if (contact.demo || (contact.peerFkPub && contact.myFk)) return std::nullopt;
  return t(QStringLiteral("正在和对方交换密钥"));
}

QList<BroadcastItem> AppState::broadcastItems(const models::SubAccount& account, const models::Broadcast& broadcast) {
  return broadcastTimeline(account, broadcast);
}

// One running job of the broadcast blocks the whole deletion, as its run would go on adding
// messages. Otherwise the record and its jobs go at once, while each conversation's messages are
// removed in a detached task of its own.
void AppState::deleteBroadcast(const AccountPtr& account, const QString& broadcastId) {
  const auto ofBroadcast = [&](const models::MultiSend& job) { return job.broadcast == broadcastId; };
  if (std::ranges::any_of(account->multiSends, [&](const auto& job) { return ofBroadcast(job) && job.running; }))
    return;
  account->broadcasts.removeIf([&](const models::Broadcast& held) { return held.id == broadcastId; });
  account->multiSends.removeIf(ofBroadcast);
  for (const ConversationPtr& conversation : account->conversations) {
    if (!conversation->noticeMessages(broadcastId).empty())
      startDetached(deleteNoticeThread(account, conversation, broadcastId), QStringLiteral("delete notice thread"));
  }
  notifyListeners();
}

// The messages are copied before removal because their ids and media are still needed for the pins
// and cached files. The log is rewritten last, from the conversation as it then stands; with
// nothing to remove it is not touched.
QCoro::Task<void> AppState::deleteNoticeThread(AccountPtr account, ConversationPtr conversation, QString noticeId) {
  QList<models::Message> removed;
  for (const models::Message& message : conversation->noticeMessages(noticeId)) removed.append(message);
  if (removed.isEmpty()) co_return;
  conversation->messages().removeIf([&](const models::Message& message) { return message.notice() == noticeId; });
  for (const models::Message& message : removed) {
    conversation->pins.remove(message.id());
    startDetached(deleteCachedBlob(account, message.media()), QStringLiteral("delete cached blob"));
  }
  conversation->noticeUnread.remove(noticeId);
  notifyListeners();
  co_await rewriteLog(account, conversation);
}

// With nothing unread it returns early, so the read time stays as it was and listeners are not
// woken. Otherwise the unread marks go from all conversations of the account, as each recipient's
// replies are counted in their own.
void AppState::markBroadcastRead(models::SubAccount& account, const QString& broadcastId) {
  if (broadcastUnread(account, broadcastId) == 0) return;
  for (const ConversationPtr& conversation : account.conversations) conversation->noticeUnread.remove(broadcastId);
  for (models::Broadcast& broadcast : account.broadcasts) {
    if (broadcast.id == broadcastId) broadcast.readAt = timeNow();
  }
  notifyListeners();
}

std::int64_t AppState::broadcastUnread(const models::SubAccount& account, const QString& broadcastId) {
  return unreadNotices(account, broadcastId);
}

}  // namespace velaro::app
