/*
 * Holds the stateless rules and texts for groups, so that different screens judge and word them
 * alike. Each function works from its arguments alone, with no state kept between calls; names are
 * looked up through the application state passed in.
 */
#include "group_actions/group_helpers.h"

#include <QDateTime>

#include "chat/message_summaries.h"
#include "group_actions/mention_tokens.h"
#include "l10n/localisation.h"
#include "network/error_text.h"

namespace velaro::app {

bool groupUsable(const models::Group& group) {
  return !group.dropped && group.status == models::GroupStatus::active;
}

// Own messages and those without a sender are never blocked, whatever the account's block list
// holds.
bool blockedInGroup(const models::SubAccount& account, const models::Message& message) {
  return !message.out() && !message.from().isEmpty() && account.isBlocked(message.from());
}

// Fields not named here stay at their defaults, so a field added to Message is left out of the
// text copy until it is listed.
models::Message groupForwardCopy(const models::Message& message, const QString& plainText) {
  if (message.media() || message.location() || message.card()) return message;
  // No sender, mentions, quote, PIN or burn time travels on with the text.
  return models::Message(models::Message::Fields{
      .id = message.id(), .out = message.out(), .at = message.at(), .text = plainText});
}

std::optional<QString> groupStatusNote(const models::Group& group) {
  // There is no default case, so a compiler can warn when a new status is not handled; the return
  // after the switch covers values outside the enum.
  switch (group.status) {
    case models::GroupStatus::active:
      return std::nullopt;
    case models::GroupStatus::left:
      return t(QStringLiteral("你已退出这个群"));
    case models::GroupStatus::abnormal:
      return t(QStringLiteral("群状态异常"));
    case models::GroupStatus::removed:
      return t(QStringLiteral("你已不在这个群里"));
    case models::GroupStatus::dissolved:
      return t(QStringLiteral("群已解散"));
    case models::GroupStatus::expired:
      return t(QStringLiteral("离线太久，需要重新入群"));
  }
  return std::nullopt;
}

QString groupPreview(const AppState& state, const AccountPtr& account, const GroupPtr& group) {
  const models::Message* last = group->last();
  if (!last) return t(QStringLiteral("还没有消息"));
  // Tested before any name is looked up, so a blocked sender's name stays out of the list as well
  // as the text.
  if (blockedInGroup(*account, *last)) return t(QStringLiteral("已屏蔽的消息"));
  const MemberNames nameOf = [&](const QString& sid) { return state.groupState().memberName(account, group, sid); };
  const QString preview = chat::messagePreview(*last, mentionSpan(last->text(), last->mentions(), nameOf).text);
  // Only a member's incoming message gets a name in front, as in "Ann: hello"; own and system
  // messages stand alone.
  if (last->out() || last->system() || last->from().isEmpty()) return preview;
  return nameOf(last->from()) + QStringLiteral(": ") + preview;
}

QString groupTypeName(bool single) {
  return single ? t(QStringLiteral("单群主群")) : t(QStringLiteral("普通群"));
}

QString groupActionError(const QString& reason) {
  return t(QStringLiteral("操作失败：{p0}"), {{QStringLiteral("p0"), reason}});
}

QString groupActionError(const std::exception_ptr& failure) { return groupActionError(errorText(failure)); }

// Takes seconds, not milliseconds: 86400 shows as "1/2 08:00" where local time is UTC+8. Month and
// day are not padded, hour and minute are.
QString shortDateTime(std::int64_t unixSeconds) {
  return QDateTime::fromSecsSinceEpoch(unixSeconds).toLocalTime().toString(QStringLiteral("M/d HH:mm"));
}

// One group: the filter of the same word means several.
QString groupTagText() { return t(QStringLiteral("群组||标签")); }

chat::AvatarFace groupAvatar(const models::Group& group) { return {.seed = group.gid, .label = group.name}; }

}  // namespace velaro::app
