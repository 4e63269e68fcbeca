/*
 * Carries out the actions of a broadcast's chat. With a reply target set, a send goes to that one
 * member through a ChatActions that member() makes on demand and keeps; otherwise it goes to the
 * whole broadcast. Most broadcast sends start a detached multi-send job, so their result says
 * nothing about delivery, while picked files go to the state's media batch. A successful reply
 * clears the target through replied(). Coroutines that use this object after a wait check a
 * QPointer first, as the chat may be closed meanwhile.
 */
#include "screens/broadcast/broadcast_chat_actions.h"

#include <QPointer>
#include <algorithm>

#include "chat/message_tests.h"
#include "favorites/favorite_actions.h"
#include "l10n/localisation.h"
#include "media/outbox_target.h"
#include "runtime/detached.h"
#include "screens/chat/broadcast_lines.h"

namespace velaro::app {

BroadcastChatActions::BroadcastChatActions(ChatActions::Services services, media::MediaOutbox& outbox,
                                           AccountPtr account, models::Broadcast broadcast, QObject* parent)
    : QObject(parent),
      services_(services),
      outbox_(outbox),
      account_(std::move(account)),
      broadcast_(std::move(broadcast)) {
  refresh();
}

BroadcastChatActions::~BroadcastChatActions() = default;

// Compared by id, as the held broadcast may have changed in other fields since the copy here was
// made.
bool BroadcastChatActions::exists() const {
  return std::ranges::any_of(account_->broadcasts, [&](const auto& held) { return held.id == broadcast_.id; });
}

// Finished jobs can stay in the list, so the running flag decides, not the mere presence of a job.
bool BroadcastChatActions::sending() const {
  return std::ranges::any_of(account_->multiSends,
                             [&](const auto& job) { return job.broadcast == broadcast_.id && job.running; });
}

// Takes over the account's current version of the broadcast. If it is no longer there, the last
// copy stays, so its id and recipients can still be used.
void BroadcastChatActions::refresh() {
  for (const models::Broadcast& held : account_->broadcasts) {
    if (held.id == broadcast_.id) broadcast_ = held;
  }
}

// Never returns null: a recipient who is not among the friends gets a new Friend that holds just
// the SID. Such an object is not added to the account, and each call makes another.
FriendPtr BroadcastChatActions::recipient(const QString& sid) const {
  const auto known = std::ranges::find(account_->friends, sid, &models::Friend::sid);
  return known != account_->friends.end() ? *known : std::make_shared<models::Friend>(sid);
}

void BroadcastChatActions::replyTo(FriendPtr member) {
  replyTarget_ = std::move(member);
  emit replyChanged();
}

void BroadcastChatActions::cancelReply() {
  // Without a target there is nothing to change, so no signal goes out.
  if (!replyTarget_) return;
  replyTarget_.reset();
  emit replyChanged();
}

// No error means the send succeeded. After a failure the target stays, so the next try goes to the
// same member.
void BroadcastChatActions::replied(const std::optional<QString>& error) {
  if (!error) cancelReply();
}

ChatActions& BroadcastChatActions::member(const FriendPtr& contact) {
  // For a new SID the map inserts an empty slot, which is filled through this reference. Later
  // calls with the same SID get the same object, which keeps the contact it was first made with.
  std::unique_ptr<ChatActions>& held = members_[contact->sid];
  if (!held) {
    held = std::make_unique<ChatActions>(services_, account_, contact, broadcast_.id);
    // Runs once for a member, when its actions are made. It has to be set before that: members
    // made earlier do not get it afterwards.
    if (memberSetUp) memberSetUp(*held);
  }
  return *held;
}

// Borrows the first recipient's actions. value(0) gives a default string for a broadcast without
// recipients, where an index would be out of range.
ChatActions& BroadcastChatActions::general() { return member(recipient(broadcast_.sids.value(0))); }

// Does not wait for the job, so its callers go on at once and get no error from it.
void BroadcastChatActions::startMultiSend(AppState::MultiSendContent content) {
  startDetached(state().sendBroadcast(account_, broadcast_, std::move(content)), QStringLiteral("multi-send"));
}

QCoro::Task<std::optional<QString>> BroadcastChatActions::sendText(QString text, ChatTextOptions options) {
  if (replyTarget_) {
    // The send may outlast this object. The error still reaches the caller then, but the reply
    // state is left alone.
    QPointer<BroadcastChatActions> self(this);
    const std::optional<QString> error = co_await member(replyTarget_).sendText(std::move(text), options);
    if (self) replied(error);
    co_return error;
  }
  // The nullopt that follows means only that the job was started, not that the text arrived.
  startMultiSend({.text = std::move(text), .link = options.link, .linkAuth = options.linkAuth, .pin = options.pin});
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> BroadcastChatActions::sendLink(chat::LinkCompose link, bool pin) {
  // The account and the state are fetched before the wait, so that the link can be remembered even
  // if this object is gone when the send ends.
  const AccountPtr account = account_;
  AppState& held = state();
  const ChatTextOptions options{.pin = pin, .link = true, .linkAuth = link.auth};
  const std::optional<QString> error = co_await sendText(link.url, options);
  // With a reply target this waits for the member's send to succeed; for a broadcast it follows as
  // soon as the job is started.
  if (!error) held.rememberLink(*account, link.entry(link.auth.has_value()), link.replaces);
  co_return error;
}

QCoro::Task<std::optional<QString>> BroadcastChatActions::sendLocation(LocationInfo location, bool pin) {
  if (replyTarget_) {
    QPointer<BroadcastChatActions> self(this);
    const std::optional<QString> error = co_await member(replyTarget_).sendLocation(std::move(location), pin);
    if (self) replied(error);
    co_return error;
  }
  startMultiSend({.location = std::move(location), .pin = pin});
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> BroadcastChatActions::sendMediaToAll(QByteArray bytes, QString mime, QString name,
                                                                        std::int64_t durationMs, bool pin,
                                                                        bool sticker) {
  QPointer<BroadcastChatActions> self(this);
  AppState& held = state();
  // Cleared first, so that an older error is not reported as this upload's.
  held.clearLastError();
  // The bytes are uploaded once, before any job exists; the job then carries only the resulting
  // media info to the recipients.
  std::optional<MediaInfo> media =
      co_await held.uploadForMultiSend(account_, std::move(bytes), std::move(mime), std::move(name), durationMs);
  if (!media) co_return held.lastError().value_or(t(QStringLiteral("发送失败")));
  // Starting the job needs the account and broadcast held here, so nothing is sent once this
  // object is gone, and no error is reported.
  if (!self) co_return std::nullopt;
  // The upload call takes no sticker flag, so the mark is set on its result before the job gets
  // it.
  if (sticker) media->sticker = true;
  startMultiSend({.media = std::move(media), .pin = pin});
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> BroadcastChatActions::sendFile(QByteArray bytes, QString mime, QString name,
                                                                  ChatFileOptions options) {
  // For the broadcast only the duration and the pin choice are used from the options; a member's
  // send gets them whole.
  if (!replyTarget_) {
    co_return co_await sendMediaToAll(std::move(bytes), std::move(mime), std::move(name), options.durationMs,
                                      options.pin, false);
  }
  QPointer<BroadcastChatActions> self(this);
  const std::optional<QString> error =
      co_await member(replyTarget_).sendFile(std::move(bytes), std::move(mime), std::move(name), options);
  if (self) replied(error);
  co_return error;
}

QCoro::Task<std::optional<QString>> BroadcastChatActions::sendSticker(QByteArray bytes, QString mime) {
  if (!replyTarget_) {
    const QString name = ChatActions::stickerFileName(mime);
    // A sticker has no duration and is sent unpinned.
    co_return co_await sendMediaToAll(std::move(bytes), std::move(mime), name, 0, false, true);
  }
  QPointer<BroadcastChatActions> self(this);
  const std::optional<QString> error = co_await member(replyTarget_).sendSticker(std::move(bytes), std::move(mime));
  if (self) replied(error);
  co_return error;
}

QCoro::Task<std::optional<QString>> BroadcastChatActions::shareContacts(bool pin) {
  if (replyTarget_) {
    QPointer<BroadcastChatActions> self(this);
    const std::optional<QString> error = co_await member(replyTarget_).shareContacts(pin);
    if (self) replied(error);
    co_return error;
  }
  QPointer<BroadcastChatActions> self(this);
  const std::optional<QList<CardInfo>> cards = co_await services_.sheets.pickContactCards(account_, QString());
  // Ends quietly when the sheet gives no selection or the chat was closed while it was open.
  if (!cards || !self) co_return std::nullopt;
  // One job for each card, so three cards make three records in the broadcast; an empty selection
  // makes none.
  for (const CardInfo& card : *cards) startMultiSend({.card = card, .pin = pin});
  co_return std::nullopt;
}

bool BroadcastChatActions::isRecordFavorited(const models::MultiSend& job) const {
  // A record is identified by the notice id and the job id together. favoriteRecord() and
  // unfavoriteRecord() use the same pair, and all three have to agree, or a saved record would not
  // be found again.
  return state().favorites().hasMessage(*account_, models::FavChatKind::broadcast, job.noticeId(), job.id);
}

QCoro::Task<void> BroadcastChatActions::favoriteRecord(models::MultiSend job) {
  models::FavSource source{.chatKind = models::FavChatKind::broadcast,
                           .chatId = job.noticeId(),
                           .msgIds = {job.id},
                           .senderName = account_->username(),
                           .chatName = broadcastTitle(*account_, broadcast_),
                           .sentAt = job.at};
  const favorites::FavoriteContext context{.state = state(), .ui = services_.ui, .screen = this};
  // Favorites take messages, so the job is first turned into one.
  QList<models::Message> messages{multiSendMessage(job)};
  QCoro::Task<void> adding = favorites::favoriteMessages(context, account_, std::move(source), std::move(messages));
  co_await std::move(adding);
}

QCoro::Task<void> BroadcastChatActions::unfavoriteRecord(models::MultiSend job) {
  const favorites::FavoriteContext context{.state = state(), .ui = services_.ui, .screen = this};
  QList<QString> ids{job.id};
  QCoro::Task<void> removing =
      favorites::unfavoriteMessages(context, account_, models::FavChatKind::broadcast, job.noticeId(), std::move(ids));
  co_await std::move(removing);
}

QCoro::Task<void> BroadcastChatActions::sendFavorite() {
  if (replyTarget_) {
    co_await member(replyTarget_).sendFavorite();
    co_return;
  }
  const AccountPtr account = account_;
  ChatSheets& sheets = services_.sheets;
  // Captures the sheets and the account instead of this, so that picking does not depend on this
  // object being alive.
  favorites::FavoritePicker pick = [&sheets, account] { return sheets.pickFavorites(account); };
  QPointer<BroadcastChatActions> self(this);
  favorites::FavoriteSend send = [self](QList<models::Message> messages) -> QCoro::Task<std::optional<QString>> {
    for (const models::Message& favorite : messages) {
      // Tested again for each favorite: when the chat goes, the remaining ones are not sent. Two
      // picked favorites otherwise start two jobs.
      if (!self) break;
      self->startMultiSend({.text = favorite.text(),
                            .media = favorite.media(),
                            .location = favorite.location(),
                            .card = favorite.card(),
                            .link = favorite.link()});
    }
    co_return std::nullopt;
  };
  const favorites::FavoriteContext context{.state = state(), .ui = services_.ui, .screen = this};
  co_await favorites::pickAndSendFavorite(context, account, std::move(pick), std::move(send));
}

QCoro::Task<void> BroadcastChatActions::sendFiles(QList<media::PickedMedia> picked, bool pin) {
  if (replyTarget_) {
    // Fetched before cancelReply() clears the target. The reference stays valid after that, as
    // members_ owns the actions.
    ChatActions& actions = member(replyTarget_);
    // The reply ends before the files are sent, unlike in the other sends, because sendFiles()
    // returns no result to judge by.
    cancelReply();
    co_await actions.sendFiles(std::move(picked), pin);
    co_return;
  }
  media::OutboxTarget target = media::BroadcastTarget{broadcast_};
  co_await state().sendMediaBatch(account_, std::move(target), std::move(picked), pin, 0);
}

// Joins the items waiting for the broadcast itself with those waiting in its members' threads.
// With recipients a and b it asks for three keys: the broadcast's, then a's and b's. The rows
// therefore come in that order, not sorted by time across the keys.
QList<chat::OutboxRow> BroadcastChatActions::pendingOutbox() const {
  const media::OutboxTarget own = media::BroadcastTarget{broadcast_};
  QList<chat::OutboxRow> rows = chat::groupOutbox(outbox_.itemsFor(media::convKey(own, *account_)));
  for (const QString& sid : broadcast_.sids) {
    // The notice id ties the target to the member's thread in this broadcast, not just to the
    // friend.
    const media::OutboxTarget thread = media::FriendTarget{.contact = recipient(sid), .noticeId = broadcast_.id};
    rows.append(chat::groupOutbox(outbox_.itemsFor(media::convKey(thread, *account_))));
  }
  return rows;
}

QCoro::Task<void> BroadcastChatActions::openMedia(QString itemId) {
  QList<ViewerEntry> entries;
  // The member each thread message belongs to; records belong to none.
  auto members = std::make_shared<QHash<QString, FriendPtr>>();
  for (const BroadcastItem& item : broadcastTimeline(*account_, broadcast_)) {
    // A timeline item is either a sent job or a thread message. Jobs are turned into messages so
    // that the viewer gets one kind of entry.
    const models::Message message = item.job ? multiSendMessage(*item.job) : *item.message;
    if (!chat::viewableMedia(message)) continue;
    if (item.contact) members->insert(message.id(), item.contact);
    // A received message must come with its contact, which is read here without a test.
    const QString sender =
        message.out() ? t(QStringLiteral("你")) : item.contact->displayName(t(QStringLiteral("未知用户")));
    entries.append({.message = message, .sender = sender});
  }
  QPointer<BroadcastChatActions> self(this);
  ViewerActions actions;
  actions.forward = [self](models::Message message) -> QCoro::Task<void> {
    // The callback is optional; without it, forwarding from the viewer does nothing.
    if (self && self->forward) self->forward(message);
    co_return;
  };
  actions.reply = [self, members](models::Message message) -> QCoro::Task<void> {
    // Only a message received from a member can be replied to; own messages and broadcast records
    // are passed over.
    if (self && !message.out() && members->contains(message.id())) self->replyTo(members->value(message.id()));
    co_return;
  };
  actions.favorite = [self, members](models::Message message) -> QCoro::Task<void> {
    // Records have no entry in members, so the viewer's favorite actions leave them alone.
    if (self && members->contains(message.id()))
      co_await self->member(members->value(message.id())).favoriteInViewer(std::move(message));
  };
  actions.isFavorited = [self, members](const models::Message& message) -> std::optional<bool> {
    // nullopt is neither yes nor no: the question does not apply to a record, or the chat is gone.
    if (!self || !members->contains(message.id())) return std::nullopt;
    return self->member(members->value(message.id())).isFavoritedInViewer(message);
  };
  actions.unfavorite = [self, members](models::Message message) -> QCoro::Task<void> {
    if (self && members->contains(message.id()))
      co_await self->member(members->value(message.id())).unfavoriteInViewer(std::move(message));
  };
  QCoro::Task<void> showing =
      showMediaViewer(viewer, state(), account_, std::move(entries), std::move(itemId), std::move(actions));
  co_await std::move(showing);
}

QCoro::Task<void> BroadcastChatActions::deleteBroadcast() {
  QPointer<BroadcastChatActions> self(this);
  ConfirmRequest request{.title = t(QStringLiteral("删除通知")),
                         .content = t(QStringLiteral("只删除本机的通知会话和发送记录，已经发出的消息不受影响")),
                         .confirmLabel = t(QStringLiteral("删除")),
                         .destructive = true};
  const std::optional<bool> answer = co_await services_.ui.confirm(std::move(request));
  if (!self || answer != true) co_return;
  state().deleteBroadcast(account_, broadcast_.id);
  // Looks again after the call, so the page closes only if the broadcast has really left the
  // account.
  if (!exists() && closeAfterDelete) closeAfterDelete();
}

}  // namespace velaro::app

#include "moc_broadcast_chat_actions.cpp"
