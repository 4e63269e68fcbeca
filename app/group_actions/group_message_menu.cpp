/*
 * Takes a menu from facts to action: menuFacts gathers the state of a message, the app-level
 * functions turn it into options, the host shows them, and the chosen id comes back as a string
 * for runMessageAction or runAlbumAction. An id that matches no branch does nothing. Most work is
 * passed on to the shared content actions, the favorites or the methods for reactions, pins,
 * recall and deletion. Menus and questions suspend, so this object may be gone when they answer.
 */
#include <QPointer>

#include "chat_actions/content_actions.h"
#include "chat_actions/message_questions.h"
#include "group_actions/group_chat_actions.h"
#include "group_actions/group_helpers.h"
#include "l10n/localisation.h"

// What the message and album menus of a group offer, and what their answers do.
namespace velaro::app {
namespace {

// The value of a "react:" answer; none for any other.
std::optional<QString> reactionIn(const QString& id) {
  // The rest after the prefix is the value, so "react:x" gives "x". An id that is only the prefix
  // gives an empty value, which is still present.
  const QString prefix = QString::fromUtf16(kReactPrefix);
  if (!id.startsWith(prefix)) return std::nullopt;
  return id.mid(prefix.size());
}

// Guards the text of a PIN-sealed message: it may be taken only once unlocked. An empty text is
// refused in either case.
bool copyable(const models::Message& revealed, bool unlocked) {
  return !revealed.text().isEmpty() && (!revealed.sealed() || unlocked);
}

}  // namespace

// Favorited comes from the caller because an album asks about all its messages, while the other
// facts describe the one message given. The result is a snapshot and does not follow later
// changes.
MenuFacts GroupChatActions::menuFacts(const models::Message& message, bool favorited) const {
  AppState& state = services_.state;
  MenuFacts facts;
  facts.chat = MenuFacts::Chat::group;
  // Uses the injected clock instead of the system time, so the menu and the viewer's delete
  // chooser measure the recall window alike.
  facts.now = models::timeFromMilliseconds(services_.clock.nowMs());
  facts.pinned = group_->isPinned(message.id());
  facts.favorited = favorited && !services_.phone;
  facts.downloads = !services_.phone;
  facts.translating = state.translating().contains(message.id());
  facts.transcribing = state.transcribing().contains(message.id());
  facts.mine = myReactions(message);
  facts.admin = isAdmin();
  facts.groupUsable = usable();
  facts.senderBlocked = senderBlocked(message);
  facts.unlocked = state.isUnlocked(message);
  return facts;
}

MessageOptions GroupChatActions::messageOptions(const models::Message& message) const {
  // The app:: prefix is needed, as the member of the same name hides the free function. The
  // options see the revealed message, the facts are looked up with the message as given.
  return app::messageOptions(services_.state.revealed(message), menuFacts(message, isFavorited({message})));
}

QCoro::Task<void> GroupChatActions::messageMenu(models::Message message, QPointF at) {
  if (!menus) co_return;
  QPointer<GroupChatActions> self(this);
  // Options are built before the menu suspends, so the host gets its own finished set and needs
  // nothing from this object while it is open.
  MessageOptions options = messageOptions(message);
  hide();
  const std::optional<QString> chosen = co_await menus->messageMenu(at, std::move(options));
  // Needed before the next call, which is a member function and reads services_ at once.
  if (!self || !chosen) co_return;
  co_await runMessageAction(std::move(message), *chosen);
}

QCoro::Task<void> GroupChatActions::runMessageAction(models::Message message, QString id) {
  AppState& state = services_.state;
  QPointer<GroupChatActions> self(this);
  // Two forms are in use below: revealed supplies the text to translate, copy or report, while the
  // message as given is what the actions receive.
  const models::Message revealed = state.revealed(message);
  if (const std::optional<QString> value = reactionIn(id)) {
    // Toggles: a value already among my reactions is sent with on = false, a new one with true.
    co_await react(message, *value, !myReactions(message).contains(*value));
  } else if (id == QLatin1String("transcribe")) {
    QCoro::Task<void> running =
        transcribeMessage(state, services_.ui, this, account_, group_, std::move(message));
    co_await std::move(running);
  } else if (id == QLatin1String("copyTranscript")) {
    if (copyText) copyText(message.stt());
    snack(t(QStringLiteral("已复制")));
  } else if (id == QLatin1String("translate")) {
    // A voice message has its own text for translation; for others the mentions are first replaced
    // by names, as the reader sees them.
    const QString text = message.isVoice() ? message.translatableText() : plainText(revealed);
    QCoro::Task<void> running = translateMessage(state, services_.ui, this, account_, group_, message, text);
    co_await std::move(running);
  } else if (id == QLatin1String("copyTranslation")) {
    if (copyText) copyText(message.tr());
    snack(t(QStringLiteral("已复制")));
  } else if (id == QLatin1String("reply")) {
    setReplying(message);
  } else if (id == QLatin1String("copy")) {
    if (copyText) copyText(plainText(revealed));
    snack(t(QStringLiteral("已复制")));
  } else if (id == QLatin1String("forward")) {
    if (forward) forward(groupForwardCopy(message, plainText(message)));
  } else if (id == QLatin1String("favorite")) {
    // Taken from the original message, because a text copy from groupForwardCopy has no sender and
    // the source would lose the member's name. That is also why the overload with an explicit
    // source is used.
    models::FavSource source = favoriteSource({message});
    QList<models::Message> one{services_.phone ? groupForwardCopy(message, plainText(message)) : message};
    co_await favorite(std::move(one), std::move(source));
  } else if (id == QLatin1String("unfavorite")) {
    QList<models::Message> one{message};
    co_await unfavorite(std::move(one));
  } else if (id == QLatin1String("sticker")) {
    QCoro::Task<void> running =
        addStickerFromMessage(state, services_.ui, this, account_, std::move(message));
    co_await std::move(running);
  } else if (id == QLatin1String("download")) {
    QCoro::Task<void> running =
        downloadMessageMedia(state, services_.ui, this, account_, std::move(message), saveTarget);
    co_await std::move(running);
  } else if (id == QLatin1String("pin")) {
    // Reads the pin state again instead of relying on the menu's facts, which may be out of date
    // by the time the user chooses.
    co_await pinMessage(message, !group_->isPinned(message.id()));
  } else if (id == QLatin1String("recall")) {
    co_await recallMessage(std::move(message));
  } else if (id == QLatin1String("report")) {
    // A sealed message that is still locked is reported by its summary, as is one without text.
    report(message, copyable(revealed, state.isUnlocked(message)) ? plainText(revealed) : summary(revealed));
  } else if (id == QLatin1String("delete")) {
    const bool confirmed = co_await confirmDeleteMessage(services_.ui);
    QList<models::Message> deleted{std::move(message)};
    // Both are needed: deleteLocal is a member and must not be called once the object went away
    // during the question.
    if (confirmed && self) co_await deleteLocal(std::move(deleted));
  }
}

void GroupChatActions::report(const models::Message& message, const QString& reported) {
  if (reportUser) reportUser(memberName(message.from()), message.from(), reported);
}

MessageOptions GroupChatActions::albumOptions(const QList<models::Message>& album) const {
  // The album must not be empty, since first() requires an element. Its first message stands for
  // the album in the facts, but a favorite on any of its messages marks the whole as favorited.
  return app::albumOptions(album, menuFacts(album.first(), isFavorited(album)));
}

QCoro::Task<void> GroupChatActions::albumMenu(QList<models::Message> album, QPointF at) {
  // The empty test must stay ahead of albumOptions, which reads the first message.
  if (!menus || album.isEmpty()) co_return;
  QPointer<GroupChatActions> self(this);
  MessageOptions options = albumOptions(album);
  hide();
  const std::optional<QString> chosen = co_await menus->messageMenu(at, std::move(options));
  if (!self || !chosen) co_return;
  co_await runAlbumAction(std::move(album), *chosen);
}

QCoro::Task<void> GroupChatActions::runAlbumAction(QList<models::Message> album, QString id) {
  if (album.isEmpty()) co_return;
  QPointer<GroupChatActions> self(this);
  // A copy, so it stays valid when branches below move or trim the album.
  const models::Message first = album.first();
  if (const std::optional<QString> value = reactionIn(id)) {
    // A reaction to an album is kept on its first message alone.
    co_await react(first, *value, !myReactions(first).contains(*value));
    co_return;
  }
  if (id == QLatin1String("delete")) {
    // The count is read while the album is still whole; it is moved away only after the answer.
    const bool confirmed = co_await confirmDeleteItems(services_.ui, album.size());
    if (confirmed && self) co_await deleteLocal(std::move(album));
  } else if (id == QLatin1String("reply")) {
    setReplying(first);
  } else if (id == QLatin1String("forward")) {
    if (forwardAll) forwardAll(album);
  } else if (id == QLatin1String("favorite")) {
    // Messages that cannot be forwarded or come from a blocked sender are dropped first: an album
    // of 4 with one such message is saved as 3. If none is left, nothing is saved.
    album.removeIf([this](const models::Message& m) { return !m.canForward() || senderBlocked(m); });
    if (!album.isEmpty()) co_await favorite(std::move(album));
  } else if (id == QLatin1String("unfavorite")) {
    // Not filtered like the branch above, so the ids of the whole album are looked for.
    co_await unfavorite(std::move(album));
  } else if (id == QLatin1String("report")) {
    report(first, summary(first));
  }
}

}  // namespace velaro::app
