/*
 * Carries outgoing text, sealed text and files from the call to the shown and stored copy.
 * sendText and sealAndSend fix an id and a copyAt factory, then share sendKeptToFriend, which
 * keeps and posts the message before showing it. Files go through uploadAndSendFile and
 * sendUploadedFile, which ends in showSent. Account and friend can be removed while a coroutine
 * waits, so friendAlive is asked again after the relay calls and before a conversation is touched.
 * The link helpers make tokens for one friend and save changed link data with a detached flush.
 */
#include <algorithm>

#include "bindings/messaging.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "services/messaging/direct_messaging.h"
#include "runtime/uuid_v7.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"
#include "state/conversations/link_lists.h"

// Sending to a friend: the engine seals and posts first; the local copy
// appears only once the relay took the message, or once it is clear that the
// relay did not answer and the kept text will go later.
namespace velaro::app {

models::Time AppState::timeNow() const { return models::timeFromMilliseconds(clock_.nowMs()); }

// Compares addresses, not sids: a friend removed and added again as a new object does not count as
// the one the send began with. The search runs from masters_ downwards and stops at the first
// level that no longer holds its object.
bool AppState::friendAlive(const models::SubAccount& account, const models::Friend& contact) const {
  const models::MasterAccount& identity = account.master();
  return std::ranges::any_of(masters_, [&](const MasterPtr& held) { return held.get() == &identity; }) &&
         std::ranges::any_of(identity.subs, [&](const AccountPtr& sub) { return sub.get() == &account; }) &&
         std::ranges::any_of(account.friends, [&](const FriendPtr& held) { return held.get() == &contact; });
}

void AppState::pinOnSend(models::Thread& thread, const models::Message& message, std::int64_t tsMs,
                          const QString& by) {
  // A message that cannot be pinned is passed over silently, so callers need not test it first.
  // The mark carries the time and sid handed in, not the time of the local copy.
  if (message.canPin()) thread.applyPin(message.id(), pinMark(message, tsMs, by));
}

QCoro::Task<bool> AppState::showSent(AccountPtr account, ThreadPtr thread, models::Message copy,
                                      std::optional<std::int64_t> pinAtMs, bool tone) {
  // Append, pin and reordering run without a suspension between them, so the listeners notified
  // below find all three done.
  thread->append(copy);
  if (pinAtMs) pinOnSend(*thread, copy, *pinAtMs, account->sid());
  bringToTop(*account, thread);
  notifyListeners();
  // The copy is on disk before the tone, whose start may wait on the sound server.
  co_await persistQuietly(account, thread, std::move(copy));
  if (tone) sentDing(*account);
  // persistQuietly throws nothing for a failed write but marks the thread for a log repair, so
  // that mark is read here as the result. A thread without hk is not written at all, and gives
  // true as well unless it was marked earlier.
  co_return !logRepairs_.needs(*thread);
}

QCoro::Task<void> AppState::sendText(AccountPtr account, FriendPtr contact, QString text,
                                     TextSendOptions options) {
  // One clock reading serves the id, the pin time and the token's expiry, so they agree however
  // long the awaits below take.
  const std::int64_t sentMs = clock_.nowMs();
  // A burning message is not pinned: with pin set and burnTtl 30 this is false, with burnTtl 0 it
  // is true.
  const bool pinWanted = options.pin && options.burnTtl == 0;
  std::optional<LinkAuthInfo> authorisation;
  // A draft in linkAuth makes a token for this friend. A link without a draft goes out with
  // whatever the caller put in options.granted, and a message without a link carries no
  // authorisation.
  if (options.link && options.linkAuth) {
    QCoro::Task<LinkAuthInfo> authorising = linkAuthFor(account, contact, *options.linkAuth, text, sentMs);
    authorisation = co_await std::move(authorising);
  } else if (options.link) {
    authorisation = options.granted;
  }
  const QString id = app::uuidV7(sentMs);
  // sendKeptToFriend calls this for the kept copy and again for the shown one, so both have the
  // same id and content and differ in time alone. The captures are references into this
  // coroutine's frame, which is why the send must be awaited here and not detached.
  const auto copyAt = [&](models::Time at) {
    return models::Message(models::Message::Fields{.id = id,
                                                   .out = true,
                                                   .at = at,
                                                   .text = text,
                                                   .burnTtl = options.burnTtl,
                                                   .notice = options.noticeId,
                                                   .reply = options.replyTo,
                                                   .location = options.location,
                                                   .link = options.link,
                                                   .card = options.card});
  };
  UnsentText unsent{.id = id, .friendSid = contact->sid, .linkAuth = authorisation, .pin = pinWanted, .sentMs = sentMs};
  QCoro::Task<bool> sending = sendKeptToFriend(account, contact, std::move(unsent), copyAt, true);
  // False means that keepAndPost gave no result and nothing was shown, so the root token is not
  // remembered and no demo answer is started.
  if (!co_await std::move(sending)) co_return;
  if (options.link && options.linkAuth)
    saveRootToken(*account, options.linkAuth->root, options.linkAuth->life);
  // sendKeptToFriend also returns true when the friend has gone meanwhile, hence the second test
  // before an answer is set up.
  if (contact->demo && friendAlive(*account, *contact)) answerAsDemo(account, contact, text, options.noticeId);
}

QCoro::Task<bool> AppState::sendKeptToFriend(AccountPtr account, FriendPtr contact, UnsentText unsent,
                                              std::function<models::Message(models::Time)> copyAt, bool tone) {
  // The id and pin time are read out before unsent is moved into keepAndPost, since its fields
  // cannot be relied on afterwards.
  const QString id = unsent.id;
  const std::optional<std::int64_t> pinAtMs = unsent.pin ? std::optional(unsent.sentMs) : std::nullopt;
  // A message that got no answer from the relay is shown and waits to go again.
  bool waiting = false;
  // Nothing is kept or posted for a demo friend: waiting stays false and the copy is shown as one
  // that went out.
  if (!contact->demo) {
    unsent.copy = copyAt(timeNow());
    QCoro::Task<std::optional<bool>> posting = keepAndPost(account, std::move(unsent));
    const std::optional<bool> posted = co_await std::move(posting);
    // Three results come back: no value ends the send with nothing shown, true means posted, and
    // false leaves the message waiting, which showPosted learns as !waiting.
    if (!posted) co_return false;
    waiting = !*posted;
  }
  if (!friendAlive(*account, *contact)) {
    // There is no conversation left to show the message in. One that went out has its kept entry
    // dropped; one still waiting keeps its entry.
    if (!waiting) co_await dropUnsent(account, id);
    co_return true;
  }
  // copyAt runs again, so the shown copy bears the time after the post, not the time at which it
  // was kept.
  QCoro::Task<void> showing =
      showPosted(account, conversationWith(account, contact), copyAt(timeNow()), pinAtMs, !waiting, tone);
  co_await std::move(showing);
  co_return true;
}

void AppState::answerAsDemo(AccountPtr account, FriendPtr contact, QString text, QString noticeId) {
  // Each answer has its own key, so several quick messages can have their timers pending side by
  // side, each firing one second after its message.
  const QString key = app::uuidV7(clock_.nowMs());
  demoAnswers_[key] = clock_.startTimer(1'000, [this, key, account, contact, text, noticeId] {
    models::Message answer(models::Message::Fields{.id = app::uuidV7(clock_.nowMs()),
                                                   .at = timeNow(),
                                                   .text = t("收到：{p0}", {{"p0", text}}),
                                                   .notice = noticeId});
    startDetached(receiveAsDemo(account, contact, std::move(answer)), QStringLiteral("demo answer"));
    // The entry goes last, because erasing it gives up the timer whose callback is still running,
    // along with the captures used above.
    demoAnswers_.erase(key);
  });
}

QCoro::Task<void> AppState::receiveAsDemo(AccountPtr account, FriendPtr contact, models::Message answer) {
  QCoro::Task<void> receiving = receiveMessage(account, contact, std::move(answer), false);
  co_await recorded(std::move(receiving), *this);
}

QCoro::Task<std::optional<models::Message>> AppState::sendUploadedFile(AccountPtr account, FriendPtr contact,
                                                                       MediaInfo media, QString noticeId,
                                                                       MediaSendOptions options) {
  // sendFile makes this test before it uploads; the throw here covers callers that arrive with
  // media already uploaded.
  if (contact->demo) throw StateError(t("离线模式不能发送文件"));
  const std::int64_t sentMs = clock_.nowMs();
  const bool pinWanted = options.pin && options.burnTtl == 0;
  messaging::MediaSend send{.media = media,
                            .tsMs = sentMs,
                            .burnTtl = options.burnTtl,
                            .noticeId = noticeId,
                            .pin = pinWanted,
                            .replyTo = options.replyTo};
  QCoro::Task<QString> sending = direct().send.sendMedia(account, contact, std::move(send));
  const QString id = co_await std::move(sending);
  // The file was sent but its friend or account went away during the wait. An empty result says
  // that there is no local copy, while a failed send throws instead.
  if (!friendAlive(*account, *contact)) co_return std::nullopt;
  const ConversationPtr conversation = conversationWith(account, contact);
  const models::Message copy(models::Message::Fields{.id = id,
                                                     .out = true,
                                                     .at = timeNow(),
                                                     .media = media,
                                                     .burnTtl = options.burnTtl,
                                                     .notice = noticeId,
                                                     .reply = options.replyTo});
  co_await showSent(account, conversation, copy, pinWanted ? std::optional(sentMs) : std::nullopt);
  co_return models::Message(copy);
}

QCoro::Task<void> AppState::sendFile(AccountPtr account, FriendPtr contact, QByteArray bytes, QString mime,
                                     QString name, FileSendOptions options) {
  // Tested before the upload starts, so no bytes are transferred for a demo friend, and told
  // through lastError_ instead of a throw.
  if (contact->demo) {
    lastError_ = t("离线模式不能发送文件");
    notifyListeners();
    co_return;
  }
  QCoro::Task<void> sending =
      uploadAndSendFile(account, contact, std::move(bytes), std::move(mime), std::move(name), options);
  co_await recorded(std::move(sending), *this);
}

QCoro::Task<void> AppState::uploadAndSendFile(AccountPtr account, FriendPtr contact, QByteArray bytes, QString mime,
                                      QString name, FileSendOptions options) {
  // A burning file goes without a thumbnail, which would outlive it.
  UploadOptions upload{.durationMs = options.durationMs, .thumbnail = options.burnTtl == 0};
  QCoro::Task<MediaInfo> uploading =
      uploadBlob(account, std::move(bytes), std::move(mime), std::move(name), std::move(upload));
  MediaInfo media = co_await std::move(uploading);
  // Set between upload and send, so that both the sent media and the local copy carry the mark.
  if (options.sticker) media.sticker = true;
  const MediaSendOptions send{.burnTtl = options.burnTtl, .pin = options.pin, .replyTo = options.replyTo};
  co_await sendUploadedFile(account, contact, std::move(media), options.noticeId, send);
}

QCoro::Task<void> AppState::sendPinText(AccountPtr account, FriendPtr contact, QString text,
                                        std::int64_t burnTtl, QString hint, QString pin, QString replyTo) {
  QCoro::Task<void> sending = sealAndSend(account, contact, std::move(text), burnTtl, std::move(hint),
                                           std::move(pin), std::move(replyTo));
  co_await recorded(std::move(sending), *this);
}

// The pin here is a string that seals the text, unlike the bool pin of sendText, which fastens a
// message in its thread.
QCoro::Task<void> AppState::sealAndSend(AccountPtr account, FriendPtr contact, QString text,
                                         std::int64_t burnTtl, QString hint, QString pin, QString replyTo) {
  // hint is copied because copyAt reads it again below. text is moved away for good: the local
  // copy holds the sealed bytes and the hint, not the plain text.
  const AppArgs<wire::api::SealPin> sealing{
      .text = std::move(text), .media = std::nullopt, .pin = std::move(pin), .hint = hint};
  const QByteArray sealed = co_await sealPin(sealing);
  // The clock is read after the sealing, so the time spent on it does not make the id and send
  // time older than the post.
  const std::int64_t sentMs = clock_.nowMs();
  const QString id = app::uuidV7(sentMs);
  const auto copyAt = [&](models::Time at) {
    return models::Message(models::Message::Fields{.id = id,
                                                   .out = true,
                                                   .at = at,
                                                   .burnTtl = burnTtl,
                                                   .sealed = sealed,
                                                   .pinHint = hint.trimmed(),
                                                   .reply = replyTo});
  };
  // Never pinned, and silent.
  UnsentText unsent{.id = id, .friendSid = contact->sid, .sentMs = sentMs};
  QCoro::Task<bool> sending = sendKeptToFriend(account, contact, std::move(unsent), copyAt, false);
  // The result is dropped because nothing here depends on it; a failure still throws through the
  // await to sendPinText.
  co_await std::move(sending);
}

QCoro::Task<void> AppState::sendMediaBatch(AccountPtr account, media::OutboxTarget target,
                                           QList<media::PickedMedia> picked, bool pin, std::int64_t burnTtl) {
  // enqueue takes burnTtl before pin, the reverse of this method's order. A bool and an integer
  // convert into each other, so a swap would compile.
  co_await outbox().enqueue(std::move(account), std::move(target), std::move(picked), burnTtl, pin);
}

CardInfo AppState::withReferralInvite(const models::SubAccount& account, const models::Friend& recipient,
                                       const CardInfo& card) const {
  // A card that already has an invite keeps it, and a friend who is sent their own card needs
  // none.
  if (!card.invite.isEmpty() || card.sid == recipient.sid) return card;
  // An invite is made only for a contact of this account who is connected, not blocked and not a
  // demo friend. Any other card goes out unchanged.
  const bool referable = std::ranges::any_of(account.friends, [&](const FriendPtr& contact) {
    return contact->sid == card.sid && contact->connected && !account.isBlocked(contact->sid) &&
           !contact->demo;
  });
  if (!referable) return card;
  // The time in the link lies one day ahead: a clock at 1,700,000,000 seconds gives 1,700,086,400.
  invites::InviteLink link{.h = card.sid,
                           .e = models::timeFromSeconds(clock_.nowSeconds() + 86'400),
                           .t = identityService_.inviteCode()};
  if (!card.username.isEmpty()) link.u = card.username;
  CardInfo referred = card;
  referred.invite = link.toUri();
  return referred;
}

QCoro::Task<LinkAuthInfo> AppState::linkAuthFor(AccountPtr account, FriendPtr contact, models::LinkAuthDraft draft,
                                                  QString url, std::int64_t sentMs) {
  // Both values are whole seconds: sentMs 1,700,000,000,900 gives now 1,700,000,000, and a life of
  // one hour gives exp 1,700,003,600. The report and the token share this exp.
  const std::int64_t now = sentMs / 1000;
  const std::int64_t exp = now + std::chrono::duration_cast<std::chrono::seconds>(draft.life).count();
  // Only a draft with a callback is reported, and a demo friend's share is not.
  if (!draft.cb.isEmpty() && !contact->demo) {
    // The link goes out with its own token even when its server did not hear of it.
    QCoro::Task<void> reporting = reportShares(account, draft, now, exp, url, {contact->sid});
    co_await std::move(reporting);
  }
  co_return LinkAuthInfo{.token = linkGenToken(draft.root, contact->sid, exp),
                         .exp = exp,
                         .callback = draft.cb,
                         .ext = draft.ext};
}

void AppState::saveRootToken(models::SubAccount& account, const QString& root, models::Duration life) {
  rememberRootToken(account, root, life);
  // The token is in memory before the save starts, and the caller neither waits for the write nor
  // sees it fail.
  startDetached(flush(), QStringLiteral("save root token"));
}

void AppState::rememberLink(models::SubAccount& account, const models::LinkPreset& preset,
                            const std::optional<models::LinkPreset>& replaced) {
  rememberLinkPreset(account.linkHistory, preset, replaced);
  startDetached(flush(), QStringLiteral("save link history"));
}

void AppState::forgetLink(models::SubAccount& account, const models::LinkPreset& preset) {
  // A save is started only if forgetLinkPreset reports true, so a preset that was not found costs
  // no write.
  if (forgetLinkPreset(account.linkHistory, preset))
    startDetached(flush(), QStringLiteral("save link history"));
}

}  // namespace velaro::app
