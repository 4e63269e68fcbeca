/*
 * Runs the sends of a group conversation as coroutines that return an error text, or nothing when
 * the send went through. The message sends copy account, group and content into a GroupSend;
 * deliver() checks the group, runs the send through afterSend() and then hands the result to
 * replied(). shareContacts() loops over afterSend() itself, so one reply spans several cards,
 * while sendFiles() and sendFavorites() go straight to the state. The object may be destroyed
 * during an await, so members are touched afterwards only behind a QPointer check.
 */
#include <QPointer>

#include "chat_actions/chat_actions.h"
#include "chat_actions/favorite_picking.h"
#include "favorites/favorite_actions.h"
#include "group_actions/group_chat_actions.h"
#include "group_actions/mention_tokens.h"
#include "invites/contact_card.h"
#include "l10n/localisation.h"
#include "media/outbox_target.h"
#include "places/location_links.h"

// The sends of a group conversation. Each clears the state's last error,
// waits for the state's send and answers with what the state recorded.
namespace velaro::app {
namespace {

// The sends of the state refuse such a group too, but only after they
// reached the group engine.
std::optional<QString> refusedGroup(const GroupChatActions& actions) {
  if (actions.usable()) return std::nullopt;
  return t(QStringLiteral("这个群已不能发消息"));
}

}  // namespace

// The send is taken by value and stays in this frame until the await ends, so the values it
// captured live as long as the work that uses them. The state is bound to a local because
// services_ cannot be read once the object is gone.
QCoro::Task<std::optional<QString>> GroupChatActions::afterSend(GroupSend send, bool pin) {
  AppState& state = services_.state;
  QPointer<GroupChatActions> self(this);
  // Cleared before the send starts: it may record its failure at once.
  state.clearLastError();
  QCoro::Task<void> sending = send();
  co_await std::move(sending);
  // Read before self is tested, so a failure still reaches the caller when the object has gone.
  if (state.lastError()) co_return std::optional<QString>(state.lastError());
  // self has to be tested before isAdmin(), which is called on this object.
  if (!pin || !self || !isAdmin()) co_return std::nullopt;
  std::optional<models::Message> mine;
  // The message just sent, which is read.
  for (const models::Message& message : group_->loaded()) {
    // There is no break, so the last outgoing entry wins: with outgoing messages at positions 2
    // and 5, the one at 5 is pinned. This relies on loaded() listing the newest message last.
    if (message.out()) mine = message;
  }
  // The message went out: a pin that fails shows on its own, so that the
  // composer does not keep the text for a second send.
  if (mine) co_await pinMessage(std::move(*mine), true);
  co_return std::nullopt;
}

// A refused group returns before replied() is called, so the reply in progress is left as it was.
QCoro::Task<std::optional<QString>> GroupChatActions::deliver(GroupSend send, bool pin) {
  if (std::optional<QString> refused = refusedGroup(*this)) co_return refused;
  QPointer<GroupChatActions> self(this);
  const std::optional<QString> error = co_await afterSend(std::move(send), pin);
  if (self) replied(error);
  co_return error;
}

QCoro::Task<std::optional<QString>> GroupChatActions::sendText(QString text, bool pin) {
  QPointer<GroupChatActions> self(this);
  // Names must become tokens first, because mentionsIn() looks for tokens and would find no one in
  // the text as typed.
  const QString sent = withMentionTokens(std::move(text), mentionPicks_);
  QList<QString> others;
  for (const GroupMember& member : group_->members) {
    // The sender is left out of the candidates, so typing one's own token mentions nobody.
    if (member.sid != account_->sid()) others.append(member.sid);
  }
  GroupTextOptions options{.mentions = mentionsIn(sent, others), .replyTo = replyId()};
  // Account, group, text and options are copied into the closure, which therefore does not depend
  // on this object during the send.
  GroupSend sending = [&state = services_.state, account = account_, group = group_, sent, options] {
    return state.groupState().sendGroupText(account, group, sent, options);
  };
  const std::optional<QString> error = co_await deliver(std::move(sending), pin);
  // The picks survive a failed send: the composer still has the names as typed, and a second try
  // needs the picks to turn them into tokens again.
  if (self && !error) mentionPicks_.clear();
  co_return error;
}

QCoro::Task<std::optional<QString>> GroupChatActions::sendLink(chat::LinkCompose link, bool pin) {
  QPointer<GroupChatActions> self(this);
  AppState& state = services_.state;
  const AccountPtr account = account_;
  GroupTextOptions options{.link = true, .linkAuth = link.auth, .replyTo = replyId()};
  GroupSend sending = [&state, account, group = group_, url = link.url, options] {
    return state.groupState().sendGroupText(account, group, url, options);
  };
  const std::optional<QString> error = co_await deliver(std::move(sending), pin);
  // The link is remembered only after it was sent. The flag given to entry() tells whether the
  // link carried an auth value.
  if (self && !error) state.rememberLink(*account, link.entry(link.auth.has_value()), link.replaces);
  co_return error;
}

QCoro::Task<std::optional<QString>> GroupChatActions::sendLocation(LocationInfo location, bool pin) {
  AppState& state = services_.state;
  // The fallback text and the options are both built from the clipped location, so the two
  // describe the same place.
  const LocationInfo clipped = clipLocation(location);
  const QString text = locationFallbackUrl(clipped, state.periphery().locationSettings());
  GroupTextOptions options{.location = clipped, .replyTo = replyId()};
  GroupSend sending = [&state, account = account_, group = group_, text, options] {
    return state.groupState().sendGroupText(account, group, text, options);
  };
  co_return co_await deliver(std::move(sending), pin);
}

QCoro::Task<std::optional<QString>> GroupChatActions::sendGroupFile(QByteArray bytes, QString name,
                                                                    QString mime, GroupFileOptions options,
                                                                    bool pin) {
  // Overwrites whatever replyTo the caller had set.
  options.replyTo = replyId();
  GroupSend sending = [&state = services_.state, account = account_, group = group_, bytes, mime, name,
                       options] { return state.groupState().sendGroupFile(account, group, bytes, mime, name, options); };
  co_return co_await deliver(std::move(sending), pin);
}

QCoro::Task<std::optional<QString>> GroupChatActions::sendFile(QByteArray bytes, QString name, QString mime,
                                                               std::int64_t durationMs, bool pin) {
  const GroupFileOptions options{.durationMs = durationMs};
  return sendGroupFile(std::move(bytes), std::move(name), std::move(mime), options, pin);
}

QCoro::Task<std::optional<QString>> GroupChatActions::sendSticker(QByteArray bytes, QString mime) {
  const GroupFileOptions options{.sticker = true};
  // The name must be derived before mime is moved away in the call below.
  QString name = ChatActions::stickerFileName(mime);
  return sendGroupFile(std::move(bytes), std::move(name), std::move(mime), options, false);
}

// Here pin is a string handed to sendGroupPinText(), not the flag of the other sends; deliver()
// gets false, so the message is not pinned in the group.
QCoro::Task<std::optional<QString>> GroupChatActions::sendPin(QString text, QString pin, QString hint) {
  GroupSend sending = [&state = services_.state, account = account_, group = group_, text, hint, pin,
                       reply = replyId()] {
    return state.groupState().sendGroupPinText(account, group, text, hint, pin, reply);
  };
  return deliver(std::move(sending), false);
}

QCoro::Task<std::optional<QString>> GroupChatActions::shareContacts(bool pin) {
  // Checked here because this path skips deliver(), and before the picker opens, so nobody picks
  // cards for a group that cannot take them.
  if (std::optional<QString> refused = refusedGroup(*this)) co_return refused;
  QPointer<GroupChatActions> self(this);
  AppState& state = services_.state;
  const AccountPtr account = account_;
  const GroupPtr group = group_;
  const std::optional<QList<CardInfo>> cards = co_await services_.sheets.pickContactCards(account, QString());
  // A cancelled pick returns no error, just like a successful send, but leaves the reply open.
  if (!cards || !self) co_return std::nullopt;
  // Read once after the picker closes, so the cards of one share answer the same message.
  const QString reply = replyId();
  std::optional<QString> error;
  for (const CardInfo& card : *cards) {
    GroupTextOptions options{.card = card, .replyTo = reply};
    GroupSend sending = [&state, account, group, card, options] {
      return state.groupState().sendGroupText(account, group, invites::cardFallbackText(card), options);
    };
    error = co_await afterSend(std::move(sending), pin);
    // Stops at the first failure. If the second of three cards fails, the first stays sent, the
    // third is not tried and the error is returned.
    if (error || !self) break;
  }
  if (self) replied(error);
  co_return error;
}

QCoro::Task<void> GroupChatActions::sendFiles(QList<media::PickedMedia> picked, bool pin) {
  // The reply id must be taken before replied() below ends the reply.
  media::GroupTarget target{.group = group_, .replyId = replyId()};
  const bool pinned = pin && isAdmin();
  // The reply ends at once: the outbox reports its failures on its own rows.
  replied(std::nullopt);
  co_await services_.state.sendMediaBatch(account_, std::move(target), std::move(picked), pinned);
}

QCoro::Task<void> GroupChatActions::sendFavorite() {
  const favorites::FavoriteContext context = favoriteContext();
  co_await pickAndSendFavorites(*this, services_.sheets, context);
}

QCoro::Task<std::optional<QString>> GroupChatActions::sendFavorites(QList<models::Message> favorites) {
  AppState& state = services_.state;
  state.clearLastError();
  const QList<GroupPtr> here{group_};
  QCoro::Task<AppState::ForwardResult> forwarding =
      state.forwardMessages(account_, std::move(favorites), here);
  const AppState::ForwardResult result = co_await std::move(forwarding);
  // One failed forward is enough for an error, even if the others went out; the general text is
  // used when the state recorded no reason.
  if (result.failed == 0) co_return std::nullopt;
  co_return state.lastError().value_or(t(QStringLiteral("发送失败")));
}

QList<chat::OutboxRow> GroupChatActions::pendingOutbox() const {
  // The rows are looked up by the key of this group and account, with no reply id set.
  const media::OutboxTarget target = media::GroupTarget{.group = group_, .replyId = {}};
  return chat::groupOutbox(services_.state.outbox().itemsFor(media::convKey(target, *account_)));
}

}  // namespace velaro::app
