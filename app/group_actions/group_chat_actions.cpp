/*
 * Turns what a group stores into what its view shows: member SIDs become names, blocked senders'
 * messages become a notice, and blocked members drop out of the reactions. It also keeps the reply
 * target, whose changes setReplying and cancelReply announce through replyingChanged. Picking a
 * member suspends on the host's chooser and records the pick by name for a later send. Display
 * rules work on copies, so the group itself is not altered here.
 */
#include "group_actions/group_chat_actions.h"

#include "chat/message_summaries.h"
#include "chat/message_tests.h"
#include "group_actions/group_helpers.h"
#include "group_actions/mention_tokens.h"
#include "l10n/localisation.h"
#include "ui/feedback.h"

// Names, quotes, reactions and the reply target of a group conversation,
// and picking a member to mention.
namespace velaro::app {

// Services holds references, so the state, UI, sheets, call pages and clock must outlive this
// object.
GroupChatActions::GroupChatActions(Services services, AccountPtr account, GroupPtr group, QObject* parent)
    : QObject(parent), services_(services), account_(std::move(account)), group_(std::move(group)) {}

bool GroupChatActions::usable() const { return groupUsable(*group_); }

bool GroupChatActions::isAdmin() const { return group_->isAdmin(account_->sid()); }

bool GroupChatActions::offersCalls() const { return services_.phone || usable(); }

bool GroupChatActions::senderBlocked(const models::Message& message) const {
  return blockedInGroup(*account_, message);
}

QString GroupChatActions::memberName(const QString& sid) const {
  return services_.state.groupState().memberName(account_, group_, sid);
}

MentionedText GroupChatActions::mentionedText(const models::Message& message) const {
  return mentionSpan(message.text(), message.mentions(),
                     [this](const QString& sid) { return memberName(sid); });
}

// The blocked test comes first, so that neither the text nor the kind of media of such a message
// shows.
QString GroupChatActions::summary(const models::Message& message) const {
  if (senderBlocked(message)) return t(QStringLiteral("已屏蔽的消息"));
  if (!message.media()) return plainText(message);
  return chat::messageSummary(message);
}

QString GroupChatActions::replySender(const models::Message* message) const {
  if (!message) return t(QStringLiteral("未知用户"));
  if (message->out()) return t(QStringLiteral("我"));
  return memberName(message->from());
}

// A null pointer skips the blocked test and goes on to replySummary, which therefore has to accept
// it.
QString GroupChatActions::quoteSummary(const models::Message* quoted) const {
  if (quoted && senderBlocked(*quoted)) return t(QStringLiteral("已屏蔽的消息"));
  return chat::replySummary(quoted);
}

std::optional<models::Thread::ReactionList> GroupChatActions::reactionsOf(
    const models::Message& message) const {
  if (message.recalled() || message.system()) return std::nullopt;
  models::Thread::ReactionList shown;
  // Bound by value, so removeIf trims a copy and the group's own list keeps the blocked members.
  // With A and blocked B under one value, A remains; with B alone the value is dropped.
  for (auto [value, sids] : group_->reactionsOf(message.id())) {
    sids.removeIf([this](const QString& sid) { return account_->isBlocked(sid); });
    if (!sids.isEmpty()) shown.append({value, sids});
  }
  if (shown.isEmpty()) return std::nullopt;
  return shown;
}

QSet<QString> GroupChatActions::myReactions(const models::Message& message) const {
  QSet<QString> mine;
  for (const auto& [value, sids] : group_->reactionsOf(message.id())) {
    if (sids.contains(account_->sid())) mine.insert(value);
  }
  return mine;
}

void GroupChatActions::setReplying(const models::Message& message) {
  // Set before the signal, so that slots already read the new target. A second call replaces the
  // first target.
  replying_ = message;
  emit replyingChanged();
  if (focusInput) focusInput();
}

void GroupChatActions::cancelReply() {
  if (!replying_) return;
  replying_.reset();
  emit replyingChanged();
}

void GroupChatActions::replied(const std::optional<QString>& error) {
  // A failed send keeps the target, so a second try still quotes the same message.
  if (!error) cancelReply();
}

QCoro::Task<std::optional<QString>> GroupChatActions::pickMember() {
  if (!chooseMember) co_return std::nullopt;
  QPointer<GroupChatActions> self(this);
  QList<QString> candidates;
  for (const GroupMember& member : group_->members) {
    if (member.sid != account_->sid()) candidates.append(member.sid);
  }
  const std::optional<QString> chosen = co_await chooseMember(std::move(candidates));
  // The view can close while the chooser is open, so self is tested before memberName and
  // mentionPicks_ are touched.
  if (!chosen || !self) co_return std::nullopt;
  const QString name = memberName(*chosen);
  // Keyed by name: insert replaces an entry with the same name, so the last pick counts.
  mentionPicks_.insert(name, *chosen);
  co_return name + QLatin1Char(' ');
}

void GroupChatActions::snack(const QString& text) { showSnack(services_.ui, text); }

void GroupChatActions::hide() {
  if (hideKeyboard) hideKeyboard();
}

}  // namespace velaro::app

#include "moc_group_chat_actions.cpp"
