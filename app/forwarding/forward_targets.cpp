/*
 * Builds the ordered list of chats a forward can go to, and splits chosen targets into friends and
 * groups for sending. forwardTargets gathers the candidates, dates them from the map
 * lastMessageTimes fills, and sorts. The two meet through ForwardTarget::key, which must give the
 * same SID or gid the map was filled with. A target without a contact is taken for a group, so one
 * of its two pointers has to be set.
 */
#include "forwarding/forward_targets.h"

#include <QHash>
#include <algorithm>
#include <optional>

#include "l10n/localisation.h"

namespace velaro::app {

QString ForwardTarget::key() const { return contact ? contact->sid : group->gid; }

QString ForwardTarget::name() const {
  return contact ? contact->displayName(t(QStringLiteral("未知用户"))) : group->name;
}

TargetsByKind byKind(const QList<ForwardTarget>& targets) {
  TargetsByKind split;
  for (const ForwardTarget& target : targets) {
    if (target.contact) {
      split.friends.append(target.contact);
    } else {
      split.groups.append(target.group);
    }
  }
  return split;
}

namespace {

// The time of the last private message with each friend and of the last
// message of each group, by key.
QHash<QString, models::Time> lastMessageTimes(const models::SubAccount& account) {
  QHash<QString, models::Time> times;
  for (const auto& conversation : account.conversations) {
    const QList<models::Message>& key = conversation->keyMessages();
    // Walks back from the end, so the first message met that is no notice is the last such one. A
    // conversation of notices alone gets no entry and sorts like an empty chat.
    const auto last = std::find_if(key.crbegin(), key.crend(), [](const models::Message& m) { return !m.isNotice(); });
    if (last != key.crend()) times.insert(conversation->peer->sid, last->at());
  }
  for (const auto& group : account.groups) {
    if (const models::Message* last = group->last()) times.insert(group->gid, last->at());
  }
  return times;
}

}  // namespace

QList<ForwardTarget> forwardTargets(const models::SubAccount& account) {
  QList<ForwardTarget> targets;
  for (const auto& contact : account.connectedFriends()) targets.append({.contact = contact, .group = {}});
  for (const auto& group : account.groups) {
    if (group->status == models::GroupStatus::active) targets.append({.contact = {}, .group = group});
  }
  const QHash<QString, models::Time> times = lastMessageTimes(account);
  // Time and lower-cased name are worked out once for each target, not again in every comparison.
  struct Keyed {
    ForwardTarget target;
    std::optional<models::Time> time;
    QString lowerName;
  };
  QList<Keyed> keyed;
  for (ForwardTarget& target : targets) {
    const auto time = times.constFind(target.key());
    keyed.append({.target = target,
                  .time = time == times.cend() ? std::nullopt : std::optional(*time),
                  .lowerName = target.name().toLower()});
  }
  // Chats last written in at 10:00, at 12:00 and never come out as 12:00, 10:00, never. Names
  // decide only between two chats without a time. The sort is stable, so equal entries keep the
  // order they were gathered in, friends before groups.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.time && b.time) return *a.time > *b.time;
    if (a.time || b.time) return a.time.has_value();
    return a.lowerName < b.lowerName;
  });
  QList<ForwardTarget> sorted;
  for (Keyed& entry : keyed) sorted.append(std::move(entry.target));
  return sorted;
}

models::Message linkForwardMessage(const QString& address, models::Time now) {
  return models::Message(models::Message::Fields{.out = true, .at = now, .text = address});
}

}  // namespace velaro::app
