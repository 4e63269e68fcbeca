/*
 * Builds a message menu's entries and quick reactions from what the message allows and what the
 * caller knows of its chat. messageOptions picks between two builders, one for groups and one for
 * all other chats, while albumOptions makes a shorter list for both. Each builder appends entries
 * in display order and ends with delete, which has no condition, so a menu is never empty. Nothing
 * is kept between calls: recall, pin and the running states are only as fresh as the facts passed
 * in.
 */
#include "chat_actions/message_options.h"

#include <algorithm>

#include "chat/message_tests.h"
#include "favorites/favorite_actions.h"
#include "l10n/localisation.h"

namespace velaro::app {
namespace {

using models::Message;
using Chat = MenuFacts::Chat;

// The label argument is the source text that t() looks up, so the language is settled when the
// menu is built. The id must be null-terminated, as u"" literals are, because no length is passed.
MessageAction entry(const char16_t* id, const char* icon, const char* label, bool destructive = false) {
  return {QString::fromUtf16(id), QString::fromUtf8(icon), t(QString::fromUtf8(label)), destructive};
}

// Id and label both come from favoriteMenuAction; only the star is chosen here.
MessageAction favoriteEntry(bool favorited) {
  favorites::FavoriteMenuEntry chosen = favorites::favoriteMenuAction(favorited);
  return {std::move(chosen.id), favorited ? QStringLiteral("☆") : QStringLiteral("★"), std::move(chosen.label), false};
}

// Needs a message with media: the result of media() is dereferenced unchecked, and both callers
// test it first.
MessageAction downloadEntry(const Message& message) {
  return entry(u"download", "⬇", message.media()->kind == u"image" ? "下载原图" : "下载");
}

// Both directions share the id "pin", so its handler has to tell from the pinned state which one
// is meant.
MessageAction pinEntry(bool pinned) { return entry(u"pin", "📌", pinned ? "取消置顶" : "置顶"); }

MessageAction deleteEntry() { return entry(u"delete", "🗑", "删除", true); }

// Start a translation, or copy the one stored.
void addTranslateEntry(QList<MessageAction>& actions, const Message& message, bool running) {
  if (!message.canTranslate()) return;
  // A missing translation is offered unless one is running, so the menu cannot start a second. A
  // stored one can be copied only while burnTtl is below 1: at 30 the message gets neither entry.
  if (message.tr().isEmpty()) {
    if (!running) actions.append(entry(u"translate", "文", "翻译"));
  } else if (message.burnTtl() < 1) {
    actions.append(entry(u"copyTranslation", "📋", "复制译文"));
  }
}

void addTranscriptEntry(QList<MessageAction>& actions, const Message& message, bool running) {
  if (!message.canTranscribe()) return;
  if (message.stt().isEmpty()) {
    if (!running) actions.append(entry(u"transcribe", "✍", "转文字"));
  } else if (message.burnTtl() < 1) {
    actions.append(entry(u"copyTranscript", "📋", "复制文字"));
  }
}

bool reactable(const Message& message) {
  return !message.system() && !message.recalled() && !message.burned();
}

MessageOptions singleOptions(const Message& message, const MenuFacts& facts) {
  // Text that comes with media is not copyable here, while groupOptions allows it. A sealed
  // message is refused outright, since the unlocked fact counts in groups only.
  const bool copyable =
      !message.text().isEmpty() && !message.media() && !message.sealed() && message.burnTtl() < 1;
  QList<MessageAction> actions;
  if (facts.chat != Chat::notice && chat::canReplyTo(message)) actions.append(entry(u"reply", "↩", "回复"));
  if (message.canEdit()) actions.append(entry(u"edit", "✏", "编辑"));
  if (copyable) actions.append(entry(u"copy", "📋", "复制"));
  addTranslateEntry(actions, message, facts.translating);
  addTranscriptEntry(actions, message, facts.transcribing);
  if (message.canForward()) actions.append(entry(u"forward", "↪", "转发"));
  if (message.canFavorite()) actions.append(favoriteEntry(facts.favorited));
  if (canAddSticker(message)) actions.append(entry(u"sticker", "😀", "添加到表情"));
  if (facts.downloads && message.canForward() && message.media()) actions.append(downloadEntry(message));
  if (message.canPin()) actions.append(pinEntry(facts.pinned));
  if (message.canRecall(facts.now)) actions.append(entry(u"recall", "↶", "撤回"));
  actions.append(deleteEntry());
  return {actions, reactable(message) ? quickReactions() : QStringList(), facts.mine};
}

// Two facts narrow a group menu. An unusable group loses reply, pin, recall and the reactions; a
// blocked sender loses reply, transcript, translation, forward, favourite, download and the
// reactions. Copy, sticker, report and delete depend on neither.
MessageOptions groupOptions(const Message& message, const MenuFacts& facts) {
  const bool open = facts.groupUsable && !facts.senderBlocked;
  const bool canCopy = !message.text().isEmpty() && (!message.sealed() || facts.unlocked);
  const bool canForward = message.canForward() && !facts.senderBlocked;
  QList<MessageAction> actions;
  if (open && chat::canReplyTo(message)) actions.append(entry(u"reply", "↩", "回复"));
  if (canCopy) actions.append(entry(u"copy", "📋", "复制"));
  if (!facts.senderBlocked) {
    addTranscriptEntry(actions, message, facts.transcribing);
    addTranslateEntry(actions, message, facts.translating);
  }
  if (canForward) actions.append(entry(u"forward", "↪", "转发"));
  if (message.canFavorite() && !facts.senderBlocked) actions.append(favoriteEntry(facts.favorited));
  if (canAddSticker(message)) actions.append(entry(u"sticker", "😀", "添加到表情"));
  if (facts.downloads && canForward && message.media()) actions.append(downloadEntry(message));
  if (facts.admin && message.canPin() && facts.groupUsable) actions.append(pinEntry(facts.pinned));
  if (message.canRecall(facts.now) && facts.groupUsable) actions.append(entry(u"recall", "↶", "撤回"));
  if (!message.out() && !message.from().isEmpty()) actions.append(entry(u"report", "⚠", "举报"));
  actions.append(deleteEntry());
  const bool canReact = open && !message.system() && !message.recalled();
  return {actions, canReact ? quickReactions() : QStringList(), facts.mine};
}

}  // namespace

bool MessageOptions::has(const QString& id) const {
  return std::ranges::any_of(actions, [&](const MessageAction& action) { return action.id == id; });
}

QStringList MessageOptions::ids() const {
  QStringList list;
  for (const MessageAction& action : actions) list.append(action.id);
  return list;
}

QStringList quickReactions() {
  return {QStringLiteral("OK"),   QStringLiteral("👍"), QStringLiteral("GOT IT"),
          QStringLiteral("🤝"), QStringLiteral("😭"), QStringLiteral("😊")};
}

bool isTextReaction(const QString& reaction) {
  // all_of is true for an empty string, hence the separate test. "GOT IT" passes, while "OK1"
  // fails on its digit.
  return !reaction.isEmpty() && std::ranges::all_of(reaction, [](QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u' ';
  });
}

QString reactKey(const QString& reaction) { return QString::fromUtf16(kReactPrefix) + reaction; }

bool canAddSticker(const Message& message) {
  // media() is tested first so that the short circuit guards the dereference after it.
  return message.media() && message.media()->kind == u"image" && message.burnTtl() < 1 && !message.sealed() &&
         !message.recalled() && !message.burned() && !message.system();
}

MessageOptions messageOptions(const Message& message, const MenuFacts& facts) {
  return facts.chat == Chat::group ? groupOptions(message, facts) : singleOptions(message, facts);
}

MessageOptions albumOptions(const QList<Message>& messages, const MenuFacts& facts) {
  const Message& first = messages.first();
  const bool group = facts.chat == Chat::group;
  // One forwardable message is enough: an album of three with a single such picture still offers
  // forward. Favourite builds on the same result instead of asking canFavorite.
  const bool forwardable = std::ranges::any_of(messages, &Message::canForward);
  const bool canReply = group ? facts.groupUsable && chat::canReplyTo(first)
                              : facts.chat != Chat::notice && chat::canReplyTo(first);
  const bool canFavorite = group ? forwardable && !facts.senderBlocked : forwardable;
  QList<MessageAction> actions;
  if (canReply) actions.append(entry(u"reply", "↩", "回复"));
  if (forwardable) actions.append(entry(u"forward", "↪", "转发"));
  if (canFavorite) actions.append(favoriteEntry(facts.favorited));
  if (group && !first.out() && !first.from().isEmpty()) actions.append(entry(u"report", "⚠", "举报"));
  actions.append(deleteEntry());
  const bool reactions = !group || facts.groupUsable;
  return {actions, reactions ? quickReactions() : QStringList(), facts.mine};
}

}  // namespace velaro::app
