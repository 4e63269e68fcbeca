#include "screens/chat/broadcast_lines.h"

#include <QStringList>

#include "chat/message_summaries.h"
#include "l10n/localisation.h"
#include "state/conversations/multi_send_rules.h"

namespace velaro::app {
namespace {

QString unknownName() { return t(QStringLiteral("未知用户")); }

}  // namespace

QString friendNameOf(const models::SubAccount& account, const QString& sid) {
  const auto it = std::ranges::find_if(account.friends, [&](const auto& contact) { return contact->sid == sid; });
  return it == account.friends.end() ? unknownName() : (*it)->displayName(unknownName());
}

QString broadcastTitle(const models::SubAccount& account, const models::Broadcast& broadcast) {
  QStringList names;
  for (const QString& sid : broadcast.sids) names << friendNameOf(account, sid);
  return names.join(QStringLiteral("、"));
}

std::optional<BroadcastLast> broadcastLast(const models::SubAccount& account, const models::Broadcast& broadcast) {
  const QList<BroadcastItem> items = broadcastTimeline(account, broadcast);
  if (items.isEmpty()) return std::nullopt;
  const BroadcastItem& last = items.last();
  if (last.job) return BroadcastLast{last.at, chat::messageSummary(multiSendMessage(*last.job))};
  const QString name = last.contact ? last.contact->displayName(unknownName()) : unknownName();
  const QString preview = last.message ? chat::messagePreview(*last.message) : QString();
  return BroadcastLast{last.at, name + QStringLiteral(": ") + preview};
}

models::Message multiSendMessage(const models::MultiSend& job) {
  return models::Message(models::Message::Fields{.id = job.id,
                                                 .out = true,
                                                 .at = job.at,
                                                 .text = job.text,
                                                 .media = job.media,
                                                 .recalled = job.recalled,
                                                 .location = job.loc,
                                                 .link = job.link,
                                                 .card = job.card});
}

}  // namespace velaro::app
