/*
 * Names the people of a broadcast and condenses broadcasts and multi-sends to what lists show.
 * Everything is worked out from the account at each call and nothing is kept. A SID that matches
 * no friend gets the placeholder name. A multi-send is first turned into an ordinary outgoing
 * message, so that the summary code for messages serves it as well.
 */
#include "screens/chat/broadcast_lines.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

#include "chat/message_summaries.h"
#include "chat_actions/message_options.h"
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
  // Taking the last item as the newest leans on broadcastTimeline giving its items oldest first.
  const BroadcastItem& last = items.last();
  if (last.job) return BroadcastLast{last.at, chat::messageSummary(multiSendMessage(*last.job))};
  // An item without a job is a member's message; a missing contact still gets the placeholder
  // name, and a missing message leaves nothing after the colon.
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

models::Thread::ReactionList noticeReactions(const models::SubAccount& account,
                                             const models::MultiSend& job) {
  QHash<QString, QList<QString>> reactors;
  for (const models::MultiSendTarget& target : job.targets) {
    // An empty msg names no message in the recipient's chat, so there are no reactions to look up.
    if (target.msg.isEmpty()) continue;
    const auto chat = std::ranges::find_if(account.conversations, [&](const auto& conversation) {
      return conversation->peer && conversation->peer->sid == target.sid;
    });
    if (chat == account.conversations.end()) continue;
    for (const auto& [value, sids] : (*chat)->reactionsOf(target.msg)) {
      for (const QString& sid : sids) {
        // Reactions from separate chats gather under one value: if two recipients each chose the
        // same emoji, it gets one list with both SIDs.
        if (sid != account.sid() && !account.isBlocked(sid)) reactors[value].append(sid);
      }
    }
  }
  models::Thread::ReactionList list;
  // The hash has no order of its own. Walking the quick reactions gives a fixed one and drops
  // values that are not among them.
  for (const QString& value : quickReactions()) {
    if (reactors.contains(value)) list.append({value, reactors.value(value)});
  }
  return list;
}

}  // namespace velaro::app
